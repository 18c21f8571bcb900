#pragma once

#include "core/EditableText.h"
#include "documents/LayoutTrimmer.h"

#include <QPlainTextEdit>
#include <memory>

class DocumentText;

// The document editor: plain text, unlimited undo. Positions are text
// positions (see DocumentText): a line break counts once, the soft breaks of
// very long lines not at all; sizeCrLf() counts a line break as two, as the
// status bar shows. The text goes in and out through content() alone: the
// text API of QPlainTextEdit is not for the rest of the program.
class TextEditor : public QPlainTextEdit, public EditableText {
    Q_OBJECT
public:
    explicit TextEditor(QWidget *parent = nullptr);
    ~TextEditor() override;

    DocumentText &content() override { return *m_content; }
    const DocumentText &content() const { return *m_content; }
    // False only inside adoptDocument(), while one document gives way to the other.
    bool hasContent() const { return m_content != nullptr; }
    TextSelection selection() const override;
    void select(const TextSelection &sel) override;
    void replaceSelection(const QString &text) override;

    int selStart() const;
    int selLength() const;
    QString selText() const;
    // Selects [start, start + length), cut to the text.
    void setSelection(int start, int length);
    // Replaces the selection (or inserts at the caret) with file text; the
    // caret ends after it.
    void setSelText(const QString &text);
    // The same for copied text: CR LF and CR break lines too.
    void pasteText(const QString &text);

    // Number of characters with every line break counted as CR LF. Counted
    // again only after the text changed: an idle status refresh costs nothing.
    qint64 sizeCrLf() const;
    // Number of characters, a line break counted once. Constant time.
    int length() const;
    // The character at position pos of the text, a line break read as '\n'.
    QChar characterAt(int pos) const;
    // The whole text as file text.
    QString text() const;
    // Replaces the whole text (file text), with no undo step, unmodified.
    void setText(const QString &text);

    // Shows doc (prepared, filled, and owned by this thread) in place of the
    // current document; the editor owns it from now on.
    void adoptDocument(std::unique_ptr<QTextDocument> doc);

    void undo();
    void redo();

    // Frees at once the line layouts of the blocks out of view, as the
    // editor does by itself between events after the view changed.
    void trimLayouts();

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
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    // Keyboard copy, paste and drops go through the same door as the
    // program's own commands.
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // The text of the document goes through content(); these stay inside.
    using QPlainTextEdit::appendHtml;
    using QPlainTextEdit::appendPlainText;
    using QPlainTextEdit::clear;
    using QPlainTextEdit::cursorForPosition;
    using QPlainTextEdit::document;
    using QPlainTextEdit::find;
    using QPlainTextEdit::insertPlainText;
    using QPlainTextEdit::setDocument;
    using QPlainTextEdit::setPlainText;
    using QPlainTextEdit::setTextCursor;
    using QPlainTextEdit::textCursor;
    using QPlainTextEdit::toPlainText;

    void follow(QTextDocument *doc);
    // Blocks around the view, the caret and the end keep their layouts.
    static constexpr int KeptMargin = 64;
    std::vector<LayoutTrimmer::Span> keptBlocks(const QTextDocument *doc) const;
    // Moves the caret over soft breaks in the direction a Backspace
    // (backward) or Delete deletes, so that the key takes a character.
    void skipSoftBreaks(bool backward);
    void deleteCharacter(bool backward);
    void replaceWith(const QString &text, int origin);

    std::unique_ptr<DocumentText> m_content;
    LayoutTrimmer *m_trimmer = nullptr;
    // -1: the text changed since it was last counted.
    mutable qint64 m_cachedSize = -1;
};
