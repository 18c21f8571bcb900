#include "TextEditor.h"

#include "core/DocumentReader.h"
#include "core/DocumentText.h"
#include "core/LongLines.h"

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
    m_lineMap.reset();
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        m_cachedSize = -1;
        m_lineMap.reset();
    });
}

const LineMap &TextEditor::lineMap() const
{
    if (!m_lineMap)
        m_lineMap.emplace(document());
    return *m_lineMap;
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
    emit documentReplaced();
}

int TextEditor::selStart() const { return lineMap().toText(textCursor().selectionStart()); }

int TextEditor::selLength() const
{
    const QTextCursor c = textCursor();
    return lineMap().textLength(c.selectionStart(), c.selectionEnd());
}

QString TextEditor::selText() const
{
    const QTextCursor c = textCursor();
    return DocumentText::fromDocument(
        LongLines::withoutSoftBreaks(c.selectedText(), lineMap().breaks(), c.selectionStart()));
}

void TextEditor::setSelection(int start, int length)
{
    const int len = this->length();
    start = qBound(0, start, len);
    const int end = qBound(start, start + qMax(0, length), len);
    const LineMap &map = lineMap();
    QTextCursor c(document());
    c.setPosition(map.toDocument(start));
    c.setPosition(map.toDocument(end), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void TextEditor::setSelText(const QString &text)
{
    QTextCursor c = textCursor();
    LongLines::insert(c, DocumentText::toDocument(text));
    setTextCursor(c);
}

void TextEditor::setText(const QString &text)
{
    // Clears the undo history and the modified flag, as a new text should.
    setPlainText(QString());
    if (text.isEmpty())
        return;
    document()->setUndoRedoEnabled(false);
    QTextCursor c(document());
    LongLines::insert(c, DocumentText::toDocument(text));
    document()->setUndoRedoEnabled(true);
    document()->setModified(false);
    moveCursor(QTextCursor::Start);
}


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
    return document()->characterCount() - 1 - lineMap().softBreaks();
}

qint64 TextEditor::sizeCrLf() const
{
    // Reading the length walks the document's tree, touching memory all over
    // a large document; the count is kept until the text changes.
    if (m_cachedSize < 0)
        m_cachedSize = qint64(length()) + (document()->blockCount() - 1 - lineMap().softBreaks());
    return m_cachedSize;
}

QChar TextEditor::characterAt(int pos) const
{
    if (pos < 0 || pos >= length())
        return QChar();
    const LineMap &map = lineMap();
    const int at = map.toDocument(pos);
    return DocumentText::fromDocument(document()->characterAt(at), pos > 0 ? document()->characterAt(map.toDocument(pos - 1)) : QChar());
}

QString TextEditor::text() const
{
    // toPlainText() would turn no-break spaces into blanks; keep every character.
    return DocumentText::fromDocument(LongLines::withoutSoftBreaks(document()->toRawText(), lineMap().breaks()));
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
    if (!isReadOnly() && LongLines::mayHaveSoftBreaks(document())) {
        const bool plainKey = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && plainKey
            && LongLines::continues(textCursor().block())) {
            // The new block would take the format that marks a continued line.
            QTextCursor c = textCursor();
            LongLines::insert(c, QStringLiteral("\n"));
            setTextCursor(c);
            ensureCursorVisible();
            e->accept();
            return;
        }
        if (e->matches(QKeySequence::Backspace) || e->key() == Qt::Key_Backspace)
            skipSoftBreaks(true);
        else if (e->matches(QKeySequence::Delete))
            skipSoftBreaks(false);
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TextEditor::skipSoftBreaks(bool backward)
{
    QTextCursor c = textCursor();
    if (c.hasSelection())
        return;
    bool moved = false;
    if (backward) {
        while (c.atBlockStart() && LongLines::continues(c.block()) && c.movePosition(QTextCursor::PreviousCharacter))
            moved = true;
    } else {
        while (c.atBlockEnd() && LongLines::continues(c.block().next()) && c.movePosition(QTextCursor::NextCharacter))
            moved = true;
    }
    if (moved)
        setTextCursor(c);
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
