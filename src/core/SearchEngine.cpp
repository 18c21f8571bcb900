#include "SearchEngine.h"

#include "core/DocumentText.h"

#include <optional>

namespace {

// The text is read in pieces so that a search near the caret stays cheap in a
// large document: small first, growing while the search goes on.
constexpr int FirstChunk = 256;
constexpr int LargestChunk = 1 << 20;

// Upper case one UTF-16 unit at a time, so that lengths never change.
void toUpperInPlace(QString &s)
{
    QChar *p = s.data();
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i].unicode();
        if (u < 0x80) {
            if (u >= 'a' && u <= 'z')
                p[i] = QChar(char16_t(u - 32));
        } else {
            p[i] = p[i].toUpper();
        }
    }
}

// Only ASCII letters and digits make a match part of a longer word.
bool isWordChar(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

struct Scanner {
    const DocumentText &text;
    int length;       // characters in the text, a line break counted once
    QString pattern;  // upper-cased unless case matters
    bool upper;
    bool wholeWord;

    QString read(int from, int to) const
    {
        QString s = text.searchText(from, to);
        if (upper)
            toUpperInPlace(s);
        return s;
    }

    // chunk holds the match at i; the character after it is in chunk too, or
    // the match ends the text.
    // chunk starts at text position start.
    bool accepted(const QString &chunk, qsizetype i, qint64 start) const
    {
        if (i == 0 && start > 0 && chunk.at(0).isLowSurrogate() && text.at(int(start - 1)).isHighSurrogate())
            return false;
        if (!DocumentText::isSearchMatch(chunk, i))
            return false;
        if (!wholeWord)
            return true;
        const qsizetype after = i + pattern.size();
        return after >= chunk.size() || !isWordChar(chunk.at(after));
    }

    // The first accepted match starting at from or later; -1 when none.
    int down(int from) const
    {
        const int L = int(pattern.size());
        qint64 pos = qMax(0, from);
        int span = qMax(FirstChunk, 2 * L);
        while (pos + L <= length) {
            // Candidates start in [pos, pos + span); the chunk reaches one
            // character past the last of them for the whole-word test.
            const int stop = int(qMin<qint64>(length, pos + span + L));
            const QString chunk = read(int(pos), stop);
            const qsizetype lastStart = stop == length ? chunk.size() - L : span - 1;
            qsizetype i = 0;
            while ((i = chunk.indexOf(pattern, i)) >= 0 && i <= lastStart) {
                if (accepted(chunk, i, pos))
                    return int(pos + i);
                ++i;
            }
            if (stop == length)
                break;
            pos += span;
            span = qMin(span * 2, LargestChunk);
        }
        return -1;
    }

    // The nearest accepted match starting at from or earlier; -1 when none.
    int up(int from) const
    {
        const int L = int(pattern.size());
        int hi = qMin(from, length - L);
        int span = qMax(FirstChunk, 2 * L);
        while (hi >= 0) {
            const int lo = qMax(0, hi - span + 1);
            const int stop = qMin(length, hi + L + 1);
            const QString chunk = read(lo, stop);
            qsizetype i = hi - lo;
            // lastIndexOf reads a negative start as counted from the end.
            while (i >= 0 && (i = chunk.lastIndexOf(pattern, i)) >= 0) {
                if (accepted(chunk, i, lo))
                    return lo + int(i);
                --i;
            }
            hi = lo - 1;
            span = qMin(span * 2, LargestChunk);
        }
        return -1;
    }
};

} // namespace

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
    Scanner scan{text, text.length(), DocumentText::toSearchForm(st.findText), !st.matchCase, st.wholeWord};
    int match = -1;
    if (!scan.pattern.isEmpty()) {
        if (scan.upper)
            toUpperInPlace(scan.pattern);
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
    SearchState &st = m_state;
    st.findPos = sel.start;
    if (st.direction == SearchState::Direction::Up)
        sel = TextSelection{sel.start + sel.length, 0};
    st.fromStart = true;

    // One cursor does every replacement; the caller moves the editor's own
    // selection once at the end, so the view is not scrolled for every match.
    std::optional<DocumentText::EditGroup> group;
    int count = 0;
    const int findLength = int(st.findText.size());
    while (findNext(text, sel)) {
        if (count == 0)
            group.emplace(text);
        QTextCursor edit = text.cursor(sel.start, sel.start + sel.length);
        text.replace(edit, st.replaceText);
        ++count;
        noteReplacement(sel.start, int(st.replaceText.size()));
        sel.length = findLength;
    }
    return count;
}
