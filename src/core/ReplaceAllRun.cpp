#include "ReplaceAllRun.h"

#include "core/DocumentText.h"
#include "core/SearchScanner.h"

#include <vector>

namespace {

// Every match Replace All takes, read once from the text as it stands and
// judged as the search would judge it after each replacement before it: the
// search goes on after the text put in (down) or before it (up), so no match
// overlaps another, and only the neighbour a replacement touches differs from
// the text read. Down reads left to right, up right to left.
struct Collector {
    Collector(const SearchScanner &scan, const QString &put, int span) : scan(scan), put(put), span(span) {}

    const SearchScanner &scan;
    QString put;        // the replacement in search form, upper-cased like the pattern
    // Candidates start in [pos, pos + span); the chunk reaches one character
    // past the last of them for the whole-word test.
    int span;
    bool have = false;  // a match was taken
    int lastStart = 0;  // the last match taken, in positions of the text read
    int lastEnd = 0;
    QChar edge;         // down: the character before lastEnd once replaced; up: after lastStart
    bool edgeIsEnd = false; // up: nothing follows lastStart once replaced

    // Where the next part is read from: down the first candidate start, up
    // the last one.
    qint64 next = 0;
    bool finished = false;
    // The part read last: its room is used again for the next.
    QString chunk;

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
        scan.readInto(int(pos), stop, chunk);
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
        scan.readInto(lo, stop, chunk);
        qsizetype i = hi - lo;
        while (i >= 0 && (i = chunk.lastIndexOf(scan.pattern, i)) >= 0) {
            const int p = lo + int(i);
            bool afterIsEnd = false;
            const QChar after = afterUp(chunk, i, p, &afterIsEnd);
            const bool wordAfter = !afterIsEnd && SearchScanner::isWordChar(after);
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
        return after >= chunk.size() || !SearchScanner::isWordChar(chunk.at(after));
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

struct ReplaceAllRun::Parts {
    Parts(const SearchState &st, const DocumentText &text, int span)
        : scan{text, text.length(), DocumentText::toSearchForm(st.findText), !st.matchCase, st.wholeWord}
        , collect{scan, DocumentText::toSearchForm(st.replaceText), span}
    {
        if (scan.upper) {
            SearchScanner::toUpperInPlace(scan.pattern);
            SearchScanner::toUpperInPlace(collect.put);
        }
    }
    SearchScanner scan;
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
