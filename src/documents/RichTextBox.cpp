#include "RichTextBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// Lines wrap at the editor's width, between words where they can.
constexpr QTextOption::WrapMode WordWrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
} // namespace

RichTextBox::RichTextBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setUndoRedoEnabled(true);
    document()->setUndoRedoEnabled(true);
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(WordWrap);
    watchDocument();
}

void RichTextBox::watchDocument()
{
    cachedSize = -1;
    connect(document(), &QTextDocument::contentsChanged, this, [this] { cachedSize = -1; });
}

void RichTextBox::prepareDocument(QTextDocument *doc, const QFont &font)
{
    // Set while the document is empty, so that nothing has to be laid out again.
    doc->setDefaultFont(font);
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(WordWrap);
    doc->setDefaultTextOption(option);
}

void RichTextBox::adoptDocument(std::unique_ptr<QTextDocument> doc)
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

int RichTextBox::selStart() const { return textCursor().selectionStart(); }

int RichTextBox::selLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

QString RichTextBox::selText() const
{
    QString s = textCursor().selectedText();
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return s;
}

void RichTextBox::setSelection(int start, int length)
{
    const int len = this->length();
    start = qBound(0, start, len);
    const int end = qBound(start, start + qMax(0, length), len);
    QTextCursor c(document());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void RichTextBox::setSelText(const QString &text)
{
    QTextCursor c = textCursor();
    c.insertText(text);
    setTextCursor(c);
}

int RichTextBox::length() const
{
    // The document ends with one block separator that is not part of the text.
    return document()->characterCount() - 1;
}

qint64 RichTextBox::sizeCrLf() const
{
    // Reading the length walks the document's tree, touching memory all over
    // a large document; the count is kept until the text changes.
    if (cachedSize < 0)
        cachedSize = qint64(length()) + (document()->blockCount() - 1);
    return cachedSize;
}

QChar RichTextBox::characterAt(int pos) const
{
    if (pos < 0 || pos >= length())
        return QChar();
    const QChar ch = document()->characterAt(pos);
    return ch == QChar::ParagraphSeparator ? QChar(QLatin1Char('\n')) : ch;
}

QString RichTextBox::text() const
{
    // toPlainText() would turn no-break spaces into blanks; keep every character.
    QString s = document()->toRawText();
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return s;
}

int RichTextBox::shiftState(Qt::KeyboardModifiers m)
{
    int s = 0;
    if (m & Qt::ShiftModifier)
        s |= 1;
    if (m & Qt::ControlModifier)
        s |= 2;
    if (m & Qt::AltModifier)
        s |= 4;
    return s;
}

void RichTextBox::keyPressEvent(QKeyEvent *e)
{
    emit KeyDown(e->key(), shiftState(e->modifiers()));
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
        setOverwriteMode(!overwriteMode());
        emit overwriteModeChanged(overwriteMode());
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void RichTextBox::keyReleaseEvent(QKeyEvent *e)
{
    QPlainTextEdit::keyReleaseEvent(e);
    emit KeyUp(e->key(), shiftState(e->modifiers()));
}

namespace {
int buttonNumber(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}
} // namespace

void RichTextBox::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    // The right button opens the program's own menu; it must not move the caret.
    if (e->button() != Qt::RightButton)
        QPlainTextEdit::mousePressEvent(e);
    emit MouseDown(buttonNumber(e->button()), shiftState(e->modifiers()), p.x(), p.y());
}

void RichTextBox::mouseReleaseEvent(QMouseEvent *e)
{
    QPlainTextEdit::mouseReleaseEvent(e);
    const QPoint p = e->position().toPoint();
    emit MouseUp(buttonNumber(e->button()), shiftState(e->modifiers()), p.x(), p.y());
}

void RichTextBox::contextMenuEvent(QContextMenuEvent *e)
{
    // The document window shows its own context menu on MouseDown.
    e->accept();
}
