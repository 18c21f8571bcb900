#pragma once

#include <QPlainTextEdit>
#include <memory>

// The document editor: plain text, unlimited undo. Positions count a line
// break as one character; sizeCrLf() counts it as two, as the status bar shows.
class RichTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget *parent = nullptr);

    int selStart() const;
    int selLength() const;
    QString selText() const;
    // Selects [start, start + length), cut to the text.
    void setSelection(int start, int length);
    // Replaces the selection (or inserts at the caret); the caret ends after it.
    void setSelText(const QString &text);

    // Number of characters with every line break counted as CR LF. Counted
    // again only after the text changed: an idle status refresh costs nothing.
    qint64 sizeCrLf() const;
    // Number of characters, a line break counted once. Constant time.
    int length() const;
    // The character at position pos of the text, a line break read as '\n'.
    QChar characterAt(int pos) const;
    // The whole text with '\n' line breaks, every other character kept as it is.
    QString text() const;

    // Gives a document the font and wrapping this editor gives its own. Callable
    // on any thread, for a document that thread owns.
    static void prepareDocument(QTextDocument *doc, const QFont &font);
    // Shows doc (prepared, filled, and owned by this thread) in place of the
    // current document; the editor owns it from now on.
    void adoptDocument(std::unique_ptr<QTextDocument> doc);

    // Shift state as the program's events see it: 1 Shift, 2 Ctrl, 4 Alt.
    static int shiftState(Qt::KeyboardModifiers m);

signals:
    void KeyDown(int keyCode, int shift);
    void KeyUp(int keyCode, int shift);
    // Button 1 left, 2 right, 4 middle.
    void MouseDown(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void overwriteModeChanged(bool overwrite);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void watchDocument();

    // -1: the text changed since it was last counted.
    mutable qint64 cachedSize = -1;
};
