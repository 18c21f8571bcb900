#include "SearchEngine.h"

#include "core/DocumentText.h"

#include <limits>
#include <vector>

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

// Every match Replace All takes, read once from the text as it stands and
// judged as the search would judge it after each replacement before it: the
// search goes on after the text put in (down) or before it (up), so no match
// overlaps another, and only the neighbour a replacement touches differs from
// the text read. Down reads left to right, up right to left.
struct Collector {
    Collector(const Scanner &scan, const QString &put, int span) : scan(scan), put(put), span(span) {}

    const Scanner &scan;
    QString put;        // the replacement in search form, upper-cased like the pattern
    // Candidates start in [pos, pos + span); the chunk reaches one character
    // past the last of them for the whole-word test.
    int span;        // the replacement in search form, upper-cased like the pattern
    bool have = false;  // a match was taken
    int lastStart = 0;  // the last match taken, in positions of the text read
    int lastEnd = 0;
    QChar edge;         // down: the character before lastEnd once replaced; up: after lastStart
    bool edgeIsEnd = false; // up: nothing follows lastStart once replaced

    // Where the next part is read from: down the first candidate start, up
    // the last one.
    qint64 next = 0;
    bool finished = false;

    void startDown(int from) { next = qMax(0, from); }
    void startUp(int from) { next = qMin(from, scan.length - int(scan.pattern.size())); }

    // One part of at most span candidates; true once the text is read through.
    bool downPart(std::vector<int> &out)
    {
        const int L = int(scan.pattern.size());
        const int length = scan.length;
        const qint64 pos = next;
        if (finished || pos + L > length)
            return finished = true;
        const int stop = int(qMin<qint64>(length, pos + span + L));
        const QString chunk = scan.read(int(pos), stop);
        const qsizetype lastCandidate = stop == length ? chunk.size() - L : span - 1;
        qsizetype i = 0;
        while ((i = chunk.indexOf(scan.pattern, i)) >= 0 && i <= lastCandidate) {
            const int p = int(pos + i);
            if (!acceptedDown(chunk, i, p)) {
                ++i;
                continue;
            }
            const QChar before = beforeDown(chunk, i, p);
            out.push_back(p);
            have = true;
            lastStart = p;
            lastEnd = p + L;
            edge = put.isEmpty() ? before : put.back();
            i += L;
        }
        if (stop == length)
            return finished = true;
        next = qMax<qint64>(pos + span, have ? lastEnd : 0);
        return false;
    }

    bool upPart(std::vector<int> &out)
    {
        const int L = int(scan.pattern.size());
        const int length = scan.length;
        const int hi = int(next);
        if (finished || hi < 0)
            return finished = true;
        const int lo = qMax(0, hi - span + 1);
        const int stop = qMin(length, hi + L + 1);
        const QString chunk = scan.read(lo, stop);
        qsizetype i = hi - lo;
        while (i >= 0 && (i = chunk.lastIndexOf(scan.pattern, i)) >= 0) {
            const int p = lo + int(i);
            bool afterIsEnd = false;
            const QChar after = afterUp(chunk, i, p, &afterIsEnd);
            const bool wordAfter = !afterIsEnd && isWordChar(after);
            if (!DocumentText::isSearchMatch(chunk, i) || (scan.wholeWord && wordAfter)
                || (i == 0 && p > 0 && chunk.at(0).isLowSurrogate() && scan.text.at(p - 1).isHighSurrogate())) {
                --i;
                continue;
            }
            out.push_back(p);
            have = true;
            lastStart = p;
            lastEnd = p + L;
            if (put.isEmpty()) {
                edge = after;
                edgeIsEnd = afterIsEnd;
            } else {
                edge = put.front();
                edgeIsEnd = false;
            }
            i -= L;
        }
        next = qMin(lo - 1, have ? lastStart - L : lo - 1);
        return finished = next < 0;
    }

private:
    // The character before p once the matches before it are replaced; null at the start.
    QChar beforeDown(const QString &chunk, qsizetype i, int p) const
    {
        if (have && p == lastEnd)
            return edge;
        if (i > 0)
            return chunk.at(i - 1);
        return p > 0 ? scan.text.at(p - 1) : QChar();
    }

    bool acceptedDown(const QString &chunk, qsizetype i, int p) const
    {
        if (chunk.at(i).isLowSurrogate() && beforeDown(chunk, i, p).isHighSurrogate())
            return false;
        if (!scan.wholeWord)
            return true;
        const qsizetype after = i + scan.pattern.size();
        return after >= chunk.size() || !isWordChar(chunk.at(after));
    }

    // The character after the match at p once the matches after it are replaced.
    QChar afterUp(const QString &chunk, qsizetype i, int p, bool *isEnd) const
    {
        const qsizetype a = i + scan.pattern.size();
        if (have && p + scan.pattern.size() == lastStart) {
            *isEnd = edgeIsEnd;
            return edge;
        }
        *isEnd = a >= chunk.size();
        return *isEnd ? QChar() : chunk.at(a);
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
    // Every match is found first, in one reading of the text, and replaced
    // afterwards in one go: the text is not read again after each replacement.
    ReplaceAllRun run(*this, text, sel, ReplaceAllRun::Limits{LargestChunk, std::numeric_limits<int>::max()});
    while (!run.step()) {
    }
    sel = run.selection();
    return run.replaced();
}

struct ReplaceAllRun::Parts {
    Parts(const SearchState &st, const DocumentText &text, int span)
        : scan{text, text.length(), DocumentText::toSearchForm(st.findText), !st.matchCase, st.wholeWord}
        , collect{scan, DocumentText::toSearchForm(st.replaceText), span}
    {
        if (scan.upper) {
            toUpperInPlace(scan.pattern);
            toUpperInPlace(collect.put);
        }
    }
    Scanner scan;
    Collector collect;
    std::vector<int> matches;
};

ReplaceAllRun::ReplaceAllRun(SearchEngine &engine, DocumentText &text, TextSelection sel, Limits limits)
    : m_engine(engine)
    , m_text(text)
    , m_findText(engine.state().findText)
    , m_replaceText(engine.state().replaceText)
    , m_down(engine.state().direction == SearchState::Direction::Down)
    , m_limits{qMax(1, limits.readSpan), qMax(1, limits.replacementsPerStep)}
    , m_sel(sel)
{
    if (!m_down)
        m_sel = TextSelection{sel.start + sel.length, 0};
    m_parts = std::make_unique<Parts>(engine.state(), text, m_limits.readSpan);
    if (m_parts->scan.pattern.isEmpty())
        m_parts->collect.finished = true;
    else if (m_down)
        m_parts->collect.startDown(m_sel.start);
    else
        m_parts->collect.startUp(m_sel.start - 1);
}

ReplaceAllRun::~ReplaceAllRun() = default;

bool ReplaceAllRun::step()
{
    if (m_done)
        return true;
    Collector &collect = m_parts->collect;
    std::vector<int> &matches = m_parts->matches;
    if (!collect.finished) {
        if (m_down)
            collect.downPart(matches);
        else
            collect.upPart(matches);
        if (!collect.finished || !matches.empty())
            return false;
    }
    if (m_applied < matches.size()) {
        // In the order the search found them, each where the replacements
        // before it moved it; every part after the first joins the first's
        // undo step.
        const int findLength = int(m_findText.size());
        const int put = int(m_replaceText.size());
        const int shift = m_down ? put - findLength : 0;
        const size_t end = qMin(matches.size(), m_applied + size_t(m_limits.replacementsPerStep));
        DocumentText::EditGroup group(m_text, m_applied > 0);
        for (; m_applied < end; ++m_applied) {
            m_last = matches[m_applied] + int(m_applied) * shift;
            QTextCursor edit = m_text.cursor(m_last, m_last + findLength);
            m_text.replace(edit, m_replaceText);
        }
        if (m_applied < matches.size())
            return false;
    }
    finish();
    return true;
}

void ReplaceAllRun::finish()
{
    SearchState &st = m_engine.state();
    st.findPos = m_sel.start;
    st.fromStart = false;
    st.insertedStart = st.insertedEnd = -1;
    if (m_applied > 0) {
        m_engine.noteReplacement(m_last, int(m_replaceText.size()));
        m_sel = TextSelection{m_last, int(m_findText.size())};
    }
    m_done = true;
    m_parts.reset();
}
