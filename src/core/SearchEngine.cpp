#include "SearchEngine.h"

#include "core/DocumentText.h"
#include "core/ReplaceAllRun.h"
#include "core/SearchScanner.h"

#include <limits>

void SearchEngine::noteReplacement(int start, int insertedLength)
{
    // The search after a replacement continues from it, even when an option
    // changed meanwhile: a fresh search would find the replacement itself.
    SearchState &st = m_state;
    st.findPos = start;
    st.fromStart = false;
    st.insertedStart = start;
    st.insertedEnd = start + insertedLength;
}

bool SearchEngine::findNext(const DocumentText &text, TextSelection &sel)
{
    SearchState &st = m_state;
    const bool down = st.direction == SearchState::Direction::Down;
    const int S = sel.start;
    const bool continuing = S == st.findPos && !st.fromStart;
    const bool afterReplacement = continuing && st.insertedStart >= 0 && st.insertedStart == S;
    const int c = S + (continuing ? (down ? 1 : -1) : 0);
    SearchScanner scan{text, text.length(), DocumentText::toSearchForm(st.findText), !st.matchCase, st.wholeWord};
    int match = -1;
    if (!scan.pattern.isEmpty()) {
        if (scan.upper)
            SearchScanner::toUpperInPlace(scan.pattern);
        const int L = int(scan.pattern.size());
        if (down)
            match = scan.down(afterReplacement ? st.insertedEnd : c);
        else
            // Candidates are 1-based c, c - 1, ... in the original counting, so
            // the highest 0-based start is c - 1. After a replacement a match
            // must end where the inserted text begins.
            match = scan.up(afterReplacement ? st.insertedStart - L : c - 1);
    }

    if (match >= 0)
        sel = TextSelection{match, int(st.findText.size())};
    st.findPos = sel.start;
    st.fromStart = false;
    // The skipped replacement stays in force while the search is stuck behind it.
    if (match >= 0 || !afterReplacement)
        st.insertedStart = st.insertedEnd = -1;
    return match >= 0;
}

int SearchEngine::replaceAll(DocumentText &text, TextSelection &sel)
{
    // Every match is found first, in one reading of the text, and replaced
    // afterwards in one go: the text is not read again after each replacement.
    ReplaceAllRun run(*this, text, sel, ReplaceAllRun::Limits{SearchScanner::LargestChunk, std::numeric_limits<int>::max()});
    while (!run.step()) {
    }
    sel = run.selection();
    return run.replaced();
}
