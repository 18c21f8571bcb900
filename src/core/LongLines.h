#pragma once

#include <QString>
#include <QTextFormat>
#include <vector>

class QTextBlock;
class QTextCursor;
class QTextDocument;

// Laying out a line costs time in proportion to its length at every change,
// so a line of megabytes would freeze the window at each key. A document
// therefore holds a line longer than MaxBlock as several blocks; the block
// separators between them are soft breaks, which belong to no text: every
// reader of a document's text skips them, and positions outside the document
// (text positions) do not count them.
namespace LongLines {

constexpr int MaxBlock = 4096;
// Set on a block that continues the line of the block before it.
constexpr int ContinuesProperty = QTextFormat::UserProperty + 1;

bool continues(const QTextBlock &block);
// True once a soft break was ever made in doc: documents without one skip
// every mapping.
bool mayHaveSoftBreaks(const QTextDocument *doc);

// Inserts text (in document form, see DocumentText::toDocument) at cursor,
// replacing its selection, as one step to undo. Line breaks become blocks that
// never continue a line, lines that would grow past MaxBlock are split with
// soft breaks. The cursor ends after the text.
void insert(QTextCursor &cursor, const QString &text);

// Stands for a soft break in marked text.
constexpr char16_t SoftBreakMark = 0xDC03;
// The document's characters in [from, to) as they are held, the block
// separators included (U+2029), soft ones as SoftBreakMark; positions from
// characterCount() - 1 on read as the separator that ends every document.
QString markedText(const QTextDocument *doc, int from, int to);
// Marked text of a whole document as the file's text: the final separator
// and the soft breaks out (see DocumentText::fromDocument for the rest).
QString unmarked(QString marked);

// raw is the document's text from position offset on, with its block
// separators; returns it without the soft ones at document positions breaks.
QString withoutSoftBreaks(QString raw, const std::vector<int> &breaks, int offset = 0);

} // namespace LongLines

// Where the soft breaks of a document are, to turn text positions into
// document positions and back. Made in one pass over the blocks, and only
// for a document that has had soft breaks; valid until the document changes.
class LineMap {
public:
    LineMap() = default;
    explicit LineMap(const QTextDocument *doc);

    bool isEmpty() const { return m_breaks.empty(); }
    int softBreaks() const { return int(m_breaks.size()); }
    // Document positions of the soft separators, in order.
    const std::vector<int> &breaks() const { return m_breaks; }

    // A text position at a soft break maps to the start of the block after
    // it, where the character at that position is.
    int toDocument(int textPos) const;
    int toText(int docPos) const;
    // Characters of the text in document range [from, to).
    int textLength(int docFrom, int docTo) const { return toText(docTo) - toText(docFrom); }
    // The text in text range [from, to), in document form (block separators
    // for line breaks), soft breaks left out.
    QString text(const QTextDocument *doc, int from, int to) const;

    // The document's range [docStart, docStart + removed) was replaced by
    // added characters that hold no soft break.
    void replaced(int docStart, int removed, int added);

private:
    std::vector<int> m_breaks;
};
