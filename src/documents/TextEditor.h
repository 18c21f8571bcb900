#pragma once

#include "core/LongLines.h"

#include <QPlainTextEdit>
#include <memory>
#include <optional>

// The document editor: plain text, unlimited undo. Positions count a line
// break as one character; sizeCrLf() counts it as two, as the status bar shows.
// Positions are text positions: the soft breaks of very long lines (see
// LongLines) are not counted.
class TextEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextEditor(QWidget *parent = nullptr);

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
    // Replaces the whole text (as a file's text: any character it may hold).
    void setText(const QString &text);

    // Shows doc (prepared, filled, and owned by this thread) in place of the
    // current document; the editor owns it from now on.
    void adoptDocument(std::unique_ptr<QTextDocument> doc);

signals:
    // adoptDocument() put another document in place of the one shown.
    void documentReplaced();
    // Ctrl+V was pressed; the editor pastes by itself.
    void pasteKeyPressed();
    // The right button went down at globalPos; the caret has not moved.
    void contextMenuRequested(const QPoint &globalPos);
    void overwriteModeChanged(bool overwrite);
    // A key went down or up, or a mouse button was released: the moments the
    // toolbar's Cut and Copy look at the selection (not during a drag).
    void selectionSettled();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    // Keyboard copy, paste and drops go through the same translation as the
    // program's own commands.
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void watchDocument();
    const LineMap &lineMap() const;
    // Moves the caret over soft breaks in the direction a Backspace
    // (backward) or Delete deletes, so that the key takes a character.
    void skipSoftBreaks(bool backward);

    // -1: the text changed since it was last counted.
    mutable qint64 m_cachedSize = -1;
    // Made when first needed after a change.
    mutable std::optional<LineMap> m_lineMap;
};
