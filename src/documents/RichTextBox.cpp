#include "RichTextBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

RichTextBox::RichTextBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setUndoRedoEnabled(true);
    document()->setUndoRedoEnabled(true);
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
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
    return qint64(length()) + (document()->blockCount() - 1);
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
