#include "TextEditor.h"

#include "core/DocumentReader.h"
#include "core/DocumentText.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TextEditor::TextEditor(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setUndoRedoEnabled(true);
    document()->setUndoRedoEnabled(true);
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(DocumentReader::WrapMode);
    watchDocument();
}

void TextEditor::watchDocument()
{
    m_cachedSize = -1;
    connect(document(), &QTextDocument::contentsChanged, this, [this] { m_cachedSize = -1; });
}

void TextEditor::adoptDocument(std::unique_ptr<QTextDocument> doc)
{
    // The plain-text layout belongs to the widgets, so it is made here, on the
    // editor's thread; it measures text for the editor's own view.
    auto *layout = new QPlainTextDocumentLayout(doc.get());
    layout->setPaintDevice(viewport());
    doc->setDocumentLayout(layout);
    if (doc->defaultFont() != font())
        doc->setDefaultFont(font());
    // The first document belongs to the editor's internals, which delete it on
    // the switch; a document adopted earlier is ours to delete.
    std::unique_ptr<QTextDocument> previous(document()->parent() == this ? document() : nullptr);
    doc->setParent(this);
    // A long document needs the vertical scroll bar; shown first, it does not
    // narrow the view after the switch and cost a second pass over every line.
    const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setDocument(doc.release());
    setVerticalScrollBarPolicy(policy);
    watchDocument();
}

int TextEditor::selStart() const { return textCursor().selectionStart(); }

int TextEditor::selLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

QString TextEditor::selText() const
{
    return DocumentText::fromDocument(textCursor().selectedText());
}

void TextEditor::setSelection(int start, int length)
{
    const int len = this->length();
    start = qBound(0, start, len);
    const int end = qBound(start, start + qMax(0, length), len);
    QTextCursor c(document());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void TextEditor::setSelText(const QString &text)
{
    QTextCursor c = textCursor();
    c.insertText(DocumentText::toDocument(text));
    setTextCursor(c);
}

void TextEditor::setText(const QString &text) { setPlainText(DocumentText::toDocument(text)); }

QString TextEditor::rawText() const { return document()->toRawText(); }

QMimeData *TextEditor::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(selText());
    return data;
}

void TextEditor::insertFromMimeData(const QMimeData *source)
{
    if (source && source->hasText())
        setSelText(source->text());
}

int TextEditor::length() const
{
    // The document ends with one block separator that is not part of the text.
    return document()->characterCount() - 1;
}

qint64 TextEditor::sizeCrLf() const
{
    // Reading the length walks the document's tree, touching memory all over
    // a large document; the count is kept until the text changes.
    if (m_cachedSize < 0)
        m_cachedSize = qint64(length()) + (document()->blockCount() - 1);
    return m_cachedSize;
}

QChar TextEditor::characterAt(int pos) const
{
    if (pos < 0 || pos >= length())
        return QChar();
    return DocumentText::fromDocument(document()->characterAt(pos), pos > 0 ? document()->characterAt(pos - 1) : QChar());
}

QString TextEditor::text() const
{
    // toPlainText() would turn no-break spaces into blanks; keep every character.
    return DocumentText::fromDocument(document()->toRawText());
}

void TextEditor::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_V && e->modifiers() == Qt::ControlModifier)
        emit pasteKeyPressed();
    emit selectionSettled();
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
        setOverwriteMode(!overwriteMode());
        emit overwriteModeChanged(overwriteMode());
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TextEditor::mousePressEvent(QMouseEvent *e)
{
    // The right button opens the program's own menu; it must not move the caret.
    if (e->button() == Qt::RightButton) {
        e->accept();
        emit contextMenuRequested(viewport()->mapToGlobal(e->position().toPoint()));
        return;
    }
    QPlainTextEdit::mousePressEvent(e);
}

void TextEditor::keyReleaseEvent(QKeyEvent *e)
{
    QPlainTextEdit::keyReleaseEvent(e);
    emit selectionSettled();
}

void TextEditor::mouseReleaseEvent(QMouseEvent *e)
{
    QPlainTextEdit::mouseReleaseEvent(e);
    emit selectionSettled();
}

void TextEditor::contextMenuEvent(QContextMenuEvent *e)
{
    // The document window shows its own menu when the right button goes down.
    e->accept();
}
