#include "LongLines.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace LongLines {

namespace {

const char *const FlagName = "jotwellSoftBreaks";
// A soft break just after a blank looks like the wrapping around it.
constexpr int BlankSearch = 256;

// Where to end a block that may take text [from, limit): after a blank near
// the limit, else at the limit, never inside a surrogate pair.
qsizetype cutAt(const QString &text, qsizetype from, qsizetype limit)
{
    for (qsizetype k = limit; k > from && k > limit - BlankSearch; --k)
        if (text.at(k - 1) == QLatin1Char(' '))
            return k;
    if (limit > from && limit < text.size() && text.at(limit).isLowSurrogate() && text.at(limit - 1).isHighSurrogate())
        --limit;
    return limit;
}

// The next character QTextCursor::insertText() turns into a block separator
// ('\n' or '\r': the others never reach a document), or text.size().
class BreakFinder {
public:
    explicit BreakFinder(const QString &text)
        : m_text(text)
        , m_nextCr(text.contains(QLatin1Char('\r')) ? -1 : text.size())
    {
    }
    qsizetype next(qsizetype from)
    {
        if (m_nextCr < from)
            m_nextCr = found(m_text.indexOf(QLatin1Char('\r'), from));
        return std::min(found(m_text.indexOf(QLatin1Char('\n'), from)), m_nextCr);
    }

private:
    qsizetype found(qsizetype i) const { return i < 0 ? m_text.size() : i; }
    const QString &m_text;
    qsizetype m_nextCr;
};

} // namespace

bool continues(const QTextBlock &block) { return block.blockFormat().boolProperty(ContinuesProperty); }

bool mayHaveSoftBreaks(const QTextDocument *doc) { return doc->property(FlagName).toBool(); }

void insert(QTextCursor &cursor, const QString &text)
{
    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    QTextBlockFormat plain = cursor.blockFormat();
    plain.clearProperty(ContinuesProperty);
    QTextBlockFormat soft = plain;
    soft.setProperty(ContinuesProperty, true);

    bool inContinuation = continues(cursor.block());
    qsizetype blockLength = cursor.positionInBlock();

    // Text goes in as runs, in one call each; a run ends where a break of
    // either kind has to be made by hand. New blocks of a run take the format
    // of the block the cursor is in, so a run may hold line breaks only while
    // that block does not continue a line.
    qsizetype runStart = 0;
    auto flush = [&](qsizetype end) {
        if (end > runStart)
            cursor.insertText(text.mid(runStart, end - runStart));
    };
    BreakFinder breaks(text);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i <= n) {
        const qsizetype lineEnd = breaks.next(i);
        while (blockLength + (lineEnd - i) > MaxBlock) {
            const qsizetype cut = cutAt(text, i, i + qMax<qsizetype>(0, MaxBlock - blockLength));
            flush(cut);
            cursor.insertBlock(soft);
            cursor.document()->setProperty(FlagName, true);
            runStart = i = cut;
            blockLength = 0;
            inContinuation = true;
        }
        blockLength += lineEnd - i;
        if (lineEnd == n)
            break;
        if (inContinuation) {
            flush(lineEnd);
            cursor.insertBlock(plain);
            runStart = lineEnd + 1;
            inContinuation = false;
        }
        blockLength = 0;
        i = lineEnd + 1;
    }
    flush(n);
    // What followed the cursor, or followed the selection's end, now ends the
    // last block; the blocks before it were cut above.
    QTextBlock last = cursor.block();
    while (last.length() - 1 > MaxBlock) {
        QTextCursor at(cursor.document());
        at.setPosition(last.position() + int(cutAt(last.text(), 0, MaxBlock)));
        at.insertBlock(soft);
        cursor.document()->setProperty(FlagName, true);
        last = at.block();
    }
    cursor.endEditBlock();
}

QString markedText(const QTextDocument *doc, int from, int to)
{
    const int last = doc->characterCount() - 1;
    QString s;
    if (from < last) {
        QTextCursor c(const_cast<QTextDocument *>(doc));
        c.setPosition(from);
        c.setPosition(qMin(to, last), QTextCursor::KeepAnchor);
        s = c.selectedText();
    }
    if (to > last && from <= last)
        s += QChar::ParagraphSeparator;
    if (s.isEmpty() || !mayHaveSoftBreaks(doc))
        return s;
    for (QTextBlock b = doc->findBlock(from).next(); b.isValid() && b.position() - 1 < to; b = b.next())
        if (b.position() - 1 >= from && continues(b))
            s[b.position() - 1 - from] = QChar(SoftBreakMark);
    return s;
}

QString unmarked(QString marked)
{
    if (!marked.isEmpty())
        marked.chop(1);
    if (marked.contains(QChar(SoftBreakMark)))
        marked.remove(QChar(SoftBreakMark));
    return marked;
}

QString withoutSoftBreaks(QString raw, const std::vector<int> &breaks, int offset)
{
    auto it = std::lower_bound(breaks.begin(), breaks.end(), offset);
    const qsizetype end = offset + raw.size();
    if (it == breaks.end() || *it >= end)
        return raw;
    QChar *d = raw.data();
    qsizetype out = *it - offset;
    qsizetype in = out;
    for (; it != breaks.end() && *it < end; ++it) {
        const qsizetype at = *it - offset;
        if (at > in) {
            std::copy(d + in, d + at, d + out);
            out += at - in;
        }
        in = at + 1;
    }
    std::copy(d + in, d + raw.size(), d + out);
    out += raw.size() - in;
    raw.truncate(out);
    return raw;
}

} // namespace LongLines

LineMap::LineMap(const QTextDocument *doc)
{
    if (!LongLines::mayHaveSoftBreaks(doc))
        return;
    // Blocks share a handful of formats: each is looked at once.
    std::vector<signed char> known;
    for (QTextBlock b = doc->firstBlock().next(); b.isValid(); b = b.next()) {
        const int index = b.blockFormatIndex();
        if (index < 0)
            continue;
        if (size_t(index) >= known.size())
            known.resize(index + 1, -1);
        if (known[index] < 0)
            known[index] = LongLines::continues(b) ? 1 : 0;
        if (known[index])
            m_breaks.push_back(b.position() - 1);
    }
}

int LineMap::toDocument(int textPos) const
{
    // Break k sits at text position m_breaks[k] - k; count those up to textPos.
    int lo = 0, hi = int(m_breaks.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (m_breaks[mid] - mid <= textPos)
            lo = mid + 1;
        else
            hi = mid;
    }
    return textPos + lo;
}

int LineMap::toText(int docPos) const
{
    return docPos - int(std::lower_bound(m_breaks.begin(), m_breaks.end(), docPos) - m_breaks.begin());
}

QString LineMap::text(const QTextDocument *doc, int from, int to) const
{
    const int docFrom = toDocument(from);
    QTextCursor c(const_cast<QTextDocument *>(doc));
    c.setPosition(docFrom);
    c.setPosition(toDocument(to), QTextCursor::KeepAnchor);
    return LongLines::withoutSoftBreaks(c.selectedText(), m_breaks, docFrom);
}

void LineMap::replaced(int docStart, int removed, int added)
{
    const auto first = std::lower_bound(m_breaks.begin(), m_breaks.end(), docStart);
    const auto last = std::lower_bound(first, m_breaks.end(), docStart + removed);
    const auto rest = m_breaks.erase(first, last);
    for (auto it = rest; it != m_breaks.end(); ++it)
        *it += added - removed;
}
