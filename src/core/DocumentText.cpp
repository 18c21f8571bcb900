#include "DocumentText.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QtGui/private/qtextdocument_p.h>
#include <algorithm>

// Reading goes straight through the document's piece table (its private
// fragment map): check it again for any other Qt than this one.
static_assert(QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0),
              "DocumentText reads QTextDocumentPrivate's fragment map: check it for this Qt version");

namespace {

// A document reports its changes only while it has a layout. One that no
// editor shows yet gets this one, which lays out nothing; an editor puts its
// own in place.
class NoLayout : public QAbstractTextDocumentLayout {
public:
    explicit NoLayout(QTextDocument *doc)
        : QAbstractTextDocumentLayout(doc)
    {
    }
    void draw(QPainter *, const PaintContext &) override {}
    int hitTest(const QPointF &, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame *) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock &) const override { return {}; }

protected:
    void documentChanged(int, int, int) override {}
};

// Set on a block whose separator before it is a soft break.
constexpr int ContinuesProperty = QTextFormat::UserProperty + 1;
// Set on a document once it had a soft break: the others skip every scan.
const char *const HadSoftBreaks = "jotwellSoftBreaks";
// A soft break just after a blank looks like the wrapping around it.
constexpr int BlankSearch = 256;

constexpr char16_t Special[] = {u'\u2029', u'\uFDD0', u'\uFDD1', u'\r'};
constexpr char16_t StandIn[] = {u'\xDC00', u'\xDC01', u'\xDC02', u'\xDC03'};
constexpr int Specials = 4;

// Appends the document's characters in [from, to) to out, piece by piece from
// the document's buffer. QTextCursor::selectedText and toRawText read the
// same pieces, but always into a fresh string.
void appendRaw(const QTextDocument *doc, int from, int to, QString &out)
{
    const QTextDocumentPrivate *d = QTextDocumentPrivate::get(doc);
    const QTextDocumentPrivate::FragmentMap &map = d->fragmentMap();
    const QString buffer = d->buffer();
    const QStringView chars(buffer);
    uint node = map.findNode(from);
    int at = node ? int(map.position(node)) : to;
    while (node && at < to) {
        const QTextFragmentData *piece = map.fragment(node);
        const int size = int(piece->size_array[0]);
        const int a = qMax(from, at);
        const int b = qMin(to, at + size);
        out.append(chars.sliced(piece->stringPosition + (a - at), b - a));
        at += size;
        node = map.next(node);
    }
}

int specialIndex(char16_t c)
{
    for (int i = 0; i < Specials; ++i)
        if (c == Special[i])
            return i;
    return -1;
}

bool needsWork(char16_t c)
{
    return c == u'\r' || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 || (c >= 0xD800 && c <= 0xDFFF);
}

bool marked(const QTextBlock &block) { return block.blockFormat().boolProperty(ContinuesProperty); }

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

} // namespace

DocumentText::DocumentText(QTextDocument *doc, Use use, QObject *parent)
    : QObject(parent)
    , m_doc(doc)
{
    // A document being built keeps no layout: the editor's first one keeps
    // the line layouts made with the text, a second one would drop them.
    if (use == Use::Following && !doc->findChild<QAbstractTextDocumentLayout *>(QString(), Qt::FindDirectChildrenOnly))
        doc->setDocumentLayout(new NoLayout(doc));
    rebuild();
    connect(doc, &QTextDocument::contentsChange, this, &DocumentText::onContentsChange);
    connect(doc, &QTextDocument::contentsChanged, this, &DocumentText::onContentsChanged);
}

DocumentText::~DocumentText() = default;

// ---- forms ----

QString DocumentText::fromForeign(QString text)
{
    qsizetype i = text.indexOf(QLatin1Char('\r'));
    if (i < 0)
        return text;
    QChar *d = text.data();
    const qsizetype n = text.size();
    qsizetype out = i;
    for (; i < n; ++i) {
        if (d[i] == u'\r') {
            d[out++] = QLatin1Char('\n');
            if (i + 1 < n && d[i + 1] == u'\n')
                ++i;
        } else {
            d[out++] = d[i];
        }
    }
    text.truncate(out);
    return text;
}

QString DocumentText::toDocumentForm(QString text, Origin origin)
{
    if (origin == Origin::Foreign)
        text = fromForeign(std::move(text));
    const qsizetype n = text.size();
    const QChar *in = text.constData();
    qsizetype i = 0;
    while (i < n && !needsWork(in[i].unicode()))
        ++i;
    if (i == n)
        return text;
    QChar *d = text.data();
    for (; i < n; ++i) {
        const char16_t c = d[i].unicode();
        if (!needsWork(c))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < n && d[i + 1].isLowSurrogate()) {
            ++i;
        } else if (QChar::isSurrogate(c)) {
            d[i] = QChar(QChar::ReplacementCharacter);
        } else if (const int k = specialIndex(c); k >= 0) {
            d[i] = QChar(StandIn[k]);
        }
    }
    return text;
}

QString DocumentText::toFileForm(QString text)
{
    toFileFormInPlace(text);
    return text;
}

void DocumentText::toFileFormInPlace(QString &text)
{
    const qsizetype n = text.size();
    const QChar *in = text.constData();
    qsizetype i = 0;
    while (i < n && in[i].unicode() != 0x2029 && !(in[i].unicode() >= StandIn[0] && in[i].unicode() <= StandIn[Specials - 1]))
        ++i;
    if (i == n)
        return;
    QChar *d = text.data();
    char16_t before = i > 0 ? d[i - 1].unicode() : 0;
    for (; i < n; ++i) {
        const char16_t c = d[i].unicode();
        if (c == 0x2029)
            d[i] = QLatin1Char('\n');
        else if (c >= StandIn[0] && c <= StandIn[Specials - 1] && !QChar::isHighSurrogate(before))
            d[i] = QChar(Special[c - StandIn[0]]);
        before = c;
    }
}

// ---- positions ----

int DocumentText::length() const { return m_docLength - 1 - int(m_soft.size()); }

int DocumentText::lineBreaks() const { return m_doc->blockCount() - 1 - int(m_soft.size()); }

int DocumentText::toText(int docPos) const
{
    return docPos - int(std::lower_bound(m_soft.begin(), m_soft.end(), docPos) - m_soft.begin());
}

int DocumentText::toDocument(int textPos) const
{
    // Soft break k sits at text position m_soft[k] - k; a text position at a
    // soft break maps past it, where its character is.
    int lo = 0, hi = int(m_soft.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (m_soft[mid] - mid <= textPos)
            lo = mid + 1;
        else
            hi = mid;
    }
    return textPos + lo;
}

bool DocumentText::softAt(int sepPos) const { return std::binary_search(m_soft.begin(), m_soft.end(), sepPos); }

bool DocumentText::continuesLine(const QTextBlock &block) const
{
    return block.isValid() && block.position() > 0 && softAt(block.position() - 1);
}

QList<int> DocumentText::softBreaks() const
{
    QList<int> out;
    out.reserve(qsizetype(m_soft.size()));
    for (size_t k = 0; k < m_soft.size(); ++k)
        out.append(m_soft[k] - int(k));
    return out;
}

bool DocumentText::mayHaveSoftBreaks() const { return m_doc->property(HadSoftBreaks).toBool(); }

bool DocumentText::marksAgree() const
{
    if (marked(m_doc->firstBlock()))
        return false;
    std::vector<int> marks;
    for (QTextBlock b = m_doc->firstBlock().next(); b.isValid(); b = b.next())
        if (marked(b))
            marks.push_back(b.position() - 1);
    return marks == m_soft && m_docLength == m_doc->characterCount();
}

int DocumentText::softIn(int from, int to) const
{
    return int(std::lower_bound(m_soft.begin(), m_soft.end(), to) - std::lower_bound(m_soft.begin(), m_soft.end(), from));
}

DocumentText::Range DocumentText::range(const QTextCursor &cursor) const
{
    return Range{toText(cursor.selectionStart()), toText(cursor.selectionEnd())};
}

QTextCursor DocumentText::cursor(int from, int to) const
{
    const int len = length();
    auto clamp = [&](int pos, bool back) {
        pos = qBound(0, pos, len);
        if (pos > 0 && pos < len && at(pos).isLowSurrogate() && at(pos - 1).isHighSurrogate())
            pos += back ? -1 : 1;
        return pos;
    };
    const int a = clamp(from, from <= to);
    const int p = clamp(to, to < from);
    QTextCursor c(m_doc);
    c.setPosition(toDocument(a));
    c.setPosition(toDocument(p), QTextCursor::KeepAnchor);
    return c;
}

// ---- reading ----

QString DocumentText::text() const { return text(0, length()); }

QString DocumentText::text(int from, int to) const
{
    QString out;
    readText(from, to, out);
    return out;
}

void DocumentText::readText(int from, int to, QString &out) const
{
    readSearchText(from, to, out);
    toFileFormInPlace(out);
}

QString DocumentText::searchText(int from, int to) const
{
    QString out;
    readSearchText(from, to, out);
    return out;
}

void DocumentText::readSearchText(int from, int to, QString &out) const
{
    out.resize(0);
    const int len = length();
    from = qBound(0, from, len);
    to = qBound(from, to, len);
    if (from == to)
        return;
    const int docFrom = toDocument(from);
    const int docTo = toDocument(to);
    out.reserve(docTo - docFrom);
    appendRaw(m_doc, docFrom, docTo, out);
    // Soft breaks out.
    auto it = std::lower_bound(m_soft.begin(), m_soft.end(), docFrom);
    if (it != m_soft.end() && *it < docTo) {
        QChar *d = out.data();
        qsizetype kept = *it - docFrom;
        qsizetype in = kept;
        for (; it != m_soft.end() && *it < docTo; ++it) {
            const qsizetype sep = *it - docFrom;
            std::copy(d + in, d + sep, d + kept);
            kept += sep - in;
            in = sep + 1;
        }
        std::copy(d + in, d + out.size(), d + kept);
        kept += out.size() - in;
        out.truncate(kept);
    }
}

QString DocumentText::toSearchForm(const QString &pattern)
{
    QString s = toDocumentForm(pattern, Origin::File);
    s.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
    return s;
}

bool DocumentText::isSearchMatch(QStringView text, qsizetype at)
{
    // A pattern that starts with a stand-in never starts inside a pair.
    return !(at > 0 && text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate());
}

int DocumentText::partEnd(int from, int maxLength) const
{
    const int len = length();
    int end = qMin(len, from + maxLength);
    if (end < len && at(end - 1).isHighSurrogate())
        ++end;
    return end;
}

QChar DocumentText::at(int pos) const
{
    if (pos < 0 || pos >= length())
        return QChar();
    const int docPos = toDocument(pos);
    const QChar ch = m_doc->characterAt(docPos);
    if (ch.unicode() == 0x2029)
        return QLatin1Char('\n');
    if (ch.unicode() >= StandIn[0] && ch.unicode() <= StandIn[Specials - 1]
        && !(docPos > 0 && m_doc->characterAt(docPos - 1).isHighSurrogate()))
        return QChar(Special[ch.unicode() - StandIn[0]]);
    return ch;
}

// ---- the list of soft breaks ----

void DocumentText::rebuild()
{
    m_soft.clear();
    m_repairs.clear();
    m_docLength = m_doc->characterCount();
    if (!m_doc->property(HadSoftBreaks).toBool())
        return;
    readMarks(0, m_docLength);
}

void DocumentText::removeAndShift(int from, int to, int delta)
{
    const auto first = std::lower_bound(m_soft.begin(), m_soft.end(), from);
    const auto last = std::lower_bound(first, m_soft.end(), to);
    const auto rest = m_soft.erase(first, last);
    if (delta != 0)
        for (auto it = rest; it != m_soft.end(); ++it)
            *it += delta;
}

void DocumentText::readMarks(int from, int to)
{
    if (!m_doc->property(HadSoftBreaks).toBool())
        return;
    QTextBlock b = m_doc->findBlock(from);
    if (!b.isValid())
        return;
    const int sepFrom = b.position() - 1;
    // Blocks share a handful of formats: each is looked at once.
    std::vector<signed char> known;
    std::vector<int> found;
    for (; b.isValid() && b.position() <= to; b = b.next()) {
        if (b.position() == 0)
            continue;
        const int index = b.blockFormatIndex();
        if (index < 0)
            continue;
        if (size_t(index) >= known.size())
            known.resize(index + 1, -1);
        if (known[index] < 0)
            known[index] = marked(b) ? 1 : 0;
        if (known[index])
            found.push_back(b.position() - 1);
    }
    const int sepTo = b.isValid() ? b.position() - 1 : m_docLength;
    const auto first = std::lower_bound(m_soft.begin(), m_soft.end(), sepFrom);
    const auto last = std::lower_bound(first, m_soft.end(), sepTo);
    const auto at = m_soft.erase(first, last);
    m_soft.insert(at, found.begin(), found.end());
}

// ---- changes made elsewhere ----

void DocumentText::onContentsChange(int from, int removed, int added)
{
    if (m_own > 0)
        return;
    const int oldLength = length();
    const int newDocLength = m_doc->characterCount();
    // The separator that ends every document may be counted in; it is no
    // text and never changes.
    if (from + removed > m_docLength - 1) {
        const int over = from + removed - (m_docLength - 1);
        removed -= over;
        added -= over;
    }
    if (newDocLength - m_docLength != added - removed || from < 0 || removed < 0 || added < 0) {
        // Reported other than it happened: read everything again.
        rebuild();
        emit changed(0, oldLength, length());
        return;
    }
    const int textFrom = toText(from);
    const int textRemoved = removed - softIn(from, from + removed);
    // Qt also reports a change of format alone (an Enter in an empty line
    // gives one) as characters replaced by as many: separators still in
    // their places keep their kind.
    std::vector<int> kept;
    if (!m_replaying && removed == added && newDocLength == m_docLength) {
        for (auto it = std::lower_bound(m_soft.begin(), m_soft.end(), from); it != m_soft.end() && *it < from + removed; ++it)
            if (m_doc->characterAt(*it) == QChar::ParagraphSeparator)
                kept.push_back(*it);
    }
    removeAndShift(from, from + removed, added - removed);
    if (!kept.empty())
        m_soft.insert(std::lower_bound(m_soft.begin(), m_soft.end(), from), kept.begin(), kept.end());
    m_docLength = newDocLength;
    if (m_replaying) {
        // Undo and redo bring back the marks as they were.
        readMarks(from, from + added);
    } else if (!m_soft.empty() || m_doc->property(HadSoftBreaks).toBool()) {
        // The editor's own editing: the separator before the block at from
        // keeps its kind, separators it made are line breaks.
        QTextBlock b = m_doc->findBlock(from);
        if (b.isValid()) {
            const bool want = b.position() > 0 && softAt(b.position() - 1);
            if (marked(b) != want)
                m_repairs.emplace_back(b.position(), want);
        }
        for (b = b.next(); b.isValid() && b.position() <= from + added; b = b.next()) {
            const bool want = std::binary_search(kept.begin(), kept.end(), b.position() - 1);
            if (marked(b) != want)
                m_repairs.emplace_back(b.position(), want);
        }
    }
    emit changed(textFrom, textRemoved, added - softIn(from, from + added));
}

void DocumentText::onContentsChanged()
{
    if (m_own > 0 || m_repairs.empty())
        return;
    const auto repairs = std::move(m_repairs);
    m_repairs.clear();
    ++m_own;
    QTextCursor c(m_doc);
    c.joinPreviousEditBlock();
    for (const auto &[pos, want] : repairs) {
        const QTextBlock b = m_doc->findBlock(pos);
        if (b.position() != pos)
            continue;
        c.setPosition(pos);
        setMark(c, want);
    }
    c.endEditBlock();
    --m_own;
}

void DocumentText::setMark(QTextCursor &at, bool continues)
{
    if (marked(at.block()) == continues)
        return;
    QTextBlockFormat f = at.blockFormat();
    if (continues)
        f.setProperty(ContinuesProperty, true);
    else
        f.clearProperty(ContinuesProperty);
    at.setBlockFormat(f);
}

void DocumentText::undo()
{
    m_replaying = true;
    m_doc->undo();
    m_replaying = false;
}

void DocumentText::redo()
{
    m_replaying = true;
    m_doc->redo();
    m_replaying = false;
}

// ---- changes made here ----

DocumentText::EditGroup::EditGroup(DocumentText &text, bool joinPrevious)
    : m_text(text)
    , m_cursor(text.m_doc)
{
    ++m_text.m_own;
    if (joinPrevious)
        m_cursor.joinPreviousEditBlock();
    else
        m_cursor.beginEditBlock();
}

DocumentText::EditGroup::~EditGroup()
{
    m_cursor.endEditBlock();
    --m_text.m_own;
}

void DocumentText::replace(QTextCursor &cursor, const QString &text, Origin origin)
{
    const int textFrom = toText(cursor.selectionStart());
    const int textRemoved = toText(cursor.selectionEnd()) - textFrom;
    // Told inside the edit, before the document's own signals: whoever hears
    // those has heard of the change already.
    EditGroup group(*this);
    replaceQuietly(cursor, toDocumentForm(text, origin));
    emit changed(textFrom, textRemoved, toText(cursor.position()) - textFrom);
}

void DocumentText::replaceQuietly(QTextCursor &cursor, const QString &docText)
{
    const int docFrom = cursor.selectionStart();
    const int docTo = cursor.selectionEnd();
    const int before = m_doc->characterCount();

    ++m_own;
    cursor.beginEditBlock();
    // A removal from the start of a block leaves the last block's mark;
    // insertRaw() sets the mark of the block it starts in from the list.
    cursor.removeSelectedText();
    // Text within a line of a document that never had a soft break (the
    // common case, and each step of a Replace All) has no marks to keep.
    const bool plain = !docText.contains(QLatin1Char('\n')) && !mayHaveSoftBreaks()
        && cursor.block().length() - 1 + docText.size() <= MaxBlock;
    int end = -1;
    if (plain)
        cursor.insertText(docText);
    else
        end = insertRaw(cursor, docText);
    removeAndShift(docFrom, docTo, m_doc->characterCount() - before);
    m_docLength = m_doc->characterCount();
    if (!plain)
        readMarks(docFrom, end);
    cursor.endEditBlock();
    --m_own;
}

void DocumentText::setText(const QString &text, Origin origin)
{
    const int oldLength = length();
    const bool undo = m_doc->isUndoRedoEnabled();
    // No way back to the text before: a new text starts its own history.
    m_doc->setUndoRedoEnabled(false);
    {
        EditGroup group(*this);
        QTextCursor c(m_doc);
        c.setPosition(m_docLength - 1, QTextCursor::KeepAnchor);
        // The old text's marks count until it is gone: its last block's mark
        // is left on the first.
        replaceQuietly(c, toDocumentForm(text, origin));
        m_doc->setProperty(HadSoftBreaks, !m_soft.empty());
        emit changed(0, oldLength, length());
    }
    m_doc->setUndoRedoEnabled(undo);
    m_doc->setModified(false);
}

int DocumentText::insertRaw(QTextCursor &cursor, const QString &text)
{
    QTextBlockFormat plain = cursor.blockFormat();
    plain.clearProperty(ContinuesProperty);
    QTextBlockFormat soft = plain;
    soft.setProperty(ContinuesProperty, true);
    auto markSoft = [this] { m_doc->setProperty(HadSoftBreaks, true); };

    // A block that continues a line may not take line breaks in one call:
    // the new blocks would copy its mark. The block's own mark may be wrong
    // (taken over in a merge, or by the first block): it is set first.
    bool inContinuation = cursor.block().position() > 0 && softAt(cursor.block().position() - 1);
    setMark(cursor, inContinuation);
    qsizetype blockLength = cursor.positionInBlock();
    qsizetype runStart = 0;
    auto flush = [&](qsizetype end) {
        if (end > runStart)
            cursor.insertText(text.mid(runStart, end - runStart));
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i <= n) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), i);
        if (lineEnd < 0)
            lineEnd = n;
        while (blockLength + (lineEnd - i) > MaxBlock) {
            const qsizetype cut = cutAt(text, i, i + qMax<qsizetype>(0, MaxBlock - blockLength));
            flush(cut);
            cursor.insertBlock(soft);
            markSoft();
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
    // What followed the cursor now ends the last block; cut it when too long.
    QTextBlock last = cursor.block();
    while (last.length() - 1 > MaxBlock) {
        QTextCursor at(m_doc);
        at.setPosition(last.position() + int(cutAt(last.text(), 0, MaxBlock)));
        at.insertBlock(soft);
        markSoft();
        last = at.block();
    }
    return last.position() + last.length() - 1;
}

// ---- text in parts ----

DocumentText::Inserter::Inserter(DocumentText &text, const QTextCursor &at, Origin origin)
    : m_text(text)
    , m_cursor(at)
    , m_origin(origin)
{
}

void DocumentText::Inserter::add(QStringView part, bool last)
{
    QString s = m_held.isEmpty() ? part.toString() : m_held + part.toString();
    m_held.clear();
    if (!last && !s.isEmpty()) {
        // A CR may start a CR LF; a high surrogate waits for its other half.
        const QChar back = s.back();
        if ((back == u'\r' && m_origin == Origin::Foreign) || back.isHighSurrogate()) {
            m_held = back;
            s.chop(1);
        }
    }
    if (!s.isEmpty() || m_cursor.hasSelection())
        m_text.replace(m_cursor, s, m_origin);
}
