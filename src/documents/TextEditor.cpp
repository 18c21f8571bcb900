#include "TextEditor.h"

#include "core/DocumentReader.h"
#include "core/DocumentText.h"
#include "documents/LayoutTrimmer.h"

#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextDocumentLayout>
#include <QResizeEvent>
#include <QScrollBar>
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
    m_trimmer = new LayoutTrimmer([this](const QTextDocument *doc) { return keptBlocks(doc); }, this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_trimmer, &LayoutTrimmer::trimWhenSettled);
    follow(document());
}

TextEditor::~TextEditor() = default;

void TextEditor::follow(QTextDocument *doc)
{
    m_cachedSize = -1;
    m_content = std::make_unique<DocumentText>(doc);
    connect(m_content.get(), &DocumentText::changed, this, [this] { m_cachedSize = -1; });
    m_trimmer->follow(doc);
    // A relayout, and every change of the text, lays out the blocks it touches
    // (Replace All: every block with a match).
    connect(doc->documentLayout(), &QAbstractTextDocumentLayout::update, m_trimmer, &LayoutTrimmer::trimWhenSettled);
    connect(doc, &QTextDocument::contentsChange, m_trimmer, &LayoutTrimmer::trimWhenSettled);
    m_trimmer->trimSoon();
}

std::vector<LayoutTrimmer::Span> TextEditor::keptBlocks(const QTextDocument *doc) const
{
    // What a page up or down shows next is kept too, the last page, which the
    // scroll bar measures whenever the document's size changes, and the
    // first, which a document about to be shown opens at.
    const int lines = viewport()->height() / qMax(1, fontMetrics().lineSpacing()) + 2;
    const int last = doc->blockCount() - 1;
    std::vector<LayoutTrimmer::Span> spans{{0, 2 * lines + KeptMargin}, {last - lines - KeptMargin, last}};
    if (doc != document())
        return spans;
    const int top = firstVisibleBlock().blockNumber();
    const QTextCursor c = textCursor();
    const int caret = c.blockNumber();
    const int anchor = doc->findBlock(c.anchor()).blockNumber();
    spans.push_back({top - lines - KeptMargin, top + 2 * lines + KeptMargin});
    spans.push_back({caret - 1, caret + 1});
    spans.push_back({anchor, anchor});
    return spans;
}

void TextEditor::trimLayouts() { m_trimmer->trimNow(); }

void TextEditor::resizeEvent(QResizeEvent *e)
{
    // A new width lays out every block again.
    if (e->size().width() != e->oldSize().width())
        m_trimmer->withoutNewLayouts([this, e] { QPlainTextEdit::resizeEvent(e); });
    else
        QPlainTextEdit::resizeEvent(e);
}

void TextEditor::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange)
        m_trimmer->withoutNewLayouts([this, e] { QPlainTextEdit::changeEvent(e); });
    else
        QPlainTextEdit::changeEvent(e);
}

void TextEditor::adoptDocument(std::unique_ptr<QTextDocument> doc)
{
    // A document read on a worker comes with its plain-text layout, made
    // there; it measures text for the editor's own view from now on.
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(doc->documentLayout());
    if (!layout) {
        layout = new QPlainTextDocumentLayout(doc.get());
        doc->setDocumentLayout(layout);
    }
    layout->setPaintDevice(viewport());
    if (doc->defaultFont() != font())
        doc->setDefaultFont(font());
    m_content.reset();
    // The first document belongs to the editor's internals, which delete it on
    // the switch; a document adopted earlier is ours to delete.
    std::unique_ptr<QTextDocument> previous(document()->parent() == this ? document() : nullptr);
    doc->setParent(this);
    // A long document needs the vertical scroll bar; shown first, it does not
    // narrow the view after the switch and cost a second pass over every line.
    const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_trimmer->attachFresh(this, doc.get(), [this, &doc] { setDocument(doc.get()); });
    follow(doc.release());
    setVerticalScrollBarPolicy(policy);
    emit documentReplaced();
}

TextSelection TextEditor::selection() const
{
    const DocumentText::Range r = m_content->range(textCursor());
    return TextSelection{r.start, r.length()};
}

void TextEditor::select(const TextSelection &sel) { setSelection(sel.start, sel.length); }

void TextEditor::replaceSelection(const QString &text) { setSelText(text); }

int TextEditor::selStart() const { return m_content->range(textCursor()).start; }

int TextEditor::selLength() const { return m_content->range(textCursor()).length(); }

QString TextEditor::selText() const
{
    const DocumentText::Range r = m_content->range(textCursor());
    return m_content->text(r.start, r.end);
}

void TextEditor::setSelection(int start, int length)
{
    start = qBound(0, start, this->length());
    setTextCursor(m_content->cursor(start, start + qMax(0, length)));
}

void TextEditor::replaceWith(const QString &text, int origin)
{
    QTextCursor c = textCursor();
    m_content->replace(c, text, DocumentText::Origin(origin));
    setTextCursor(c);
}

void TextEditor::setSelText(const QString &text) { replaceWith(text, int(DocumentText::Origin::File)); }

void TextEditor::pasteText(const QString &text) { replaceWith(text, int(DocumentText::Origin::Foreign)); }

void TextEditor::setText(const QString &text)
{
    m_content->setText(text);
    moveCursor(QTextCursor::Start);
}

void TextEditor::undo()
{
    m_content->undo();
    ensureCursorVisible();
}

void TextEditor::redo()
{
    m_content->redo();
    ensureCursorVisible();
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
        pasteText(source->text());
}

void TextEditor::dropEvent(QDropEvent *e)
{
    if (isReadOnly() || !e->mimeData() || !e->mimeData()->hasText()) {
        e->ignore();
        return;
    }
    // The drop caret goes away as it would on leaving.
    QDragLeaveEvent leave;
    QPlainTextEdit::dragLeaveEvent(&leave);
    const QString text = e->mimeData()->text();
    int at = m_content->toText(cursorForPosition(e->position().toPoint()).position());
    const DocumentText::Range moved = m_content->range(textCursor());
    const bool move = e->dropAction() == Qt::MoveAction && (e->source() == this || e->source() == viewport());
    if (move && at >= moved.start && at <= moved.end) {
        // Dropped onto itself: nothing moves.
        e->acceptProposedAction();
        return;
    }
    {
        // A move is one step to undo: out of its place and into the new one.
        DocumentText::EditGroup group(*m_content);
        if (move) {
            QTextCursor out = m_content->cursor(moved.start, moved.end);
            m_content->replace(out, QString());
            if (at > moved.end)
                at -= moved.length();
        }
        QTextCursor in = m_content->cursor(at, at);
        m_content->replace(in, text, DocumentText::Origin::Foreign);
        const int end = m_content->range(in).end;
        setTextCursor(m_content->cursor(at, end));
    }
    e->acceptProposedAction();
    setFocus();
}

int TextEditor::length() const { return m_content->length(); }

qint64 TextEditor::sizeCrLf() const
{
    // Reading the length walks the document's tree, touching memory all over
    // a large document; the count is kept until the text changes.
    if (m_cachedSize < 0)
        m_cachedSize = qint64(length()) + m_content->lineBreaks();
    return m_cachedSize;
}

QChar TextEditor::characterAt(int pos) const { return m_content->at(pos); }

QString TextEditor::text() const { return m_content->text(); }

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
    if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) {
        // Undo and redo bring back the marks of soft breaks: the door must know.
        if (!isReadOnly())
            e->matches(QKeySequence::Undo) ? undo() : redo();
        e->accept();
        return;
    }
    if (!isReadOnly()) {
        const bool plainKey = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        const bool edits = !e->text().isEmpty() || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter
            || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete;
        if (edits && textCursor().hasSelection() && selLength() == 0) {
            // A selection of soft breaks alone selects no text: the key acts
            // at the caret.
            QTextCursor c = textCursor();
            c.clearSelection();
            setTextCursor(c);
        }
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && plainKey
            && m_content->continuesLine(textCursor().block())) {
            // Typed into a continued line, the break is made as any other text is.
            QTextCursor c = textCursor();
            m_content->replace(c, QStringLiteral("\n"));
            setTextCursor(c);
            ensureCursorVisible();
            e->accept();
            return;
        }
        const bool backspace = e->matches(QKeySequence::Backspace) || (e->key() == Qt::Key_Backspace && plainKey);
        const bool del = e->matches(QKeySequence::Delete);
        if ((backspace || del) && !textCursor().hasSelection() && m_content->mayHaveSoftBreaks()) {
            // Next to soft breaks the key must take a character, and its
            // repair of the marks must undo with it: Qt's own single-key
            // deletion is a step of its own that nothing can join.
            skipSoftBreaks(backspace);
            deleteCharacter(backspace);
            e->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TextEditor::deleteCharacter(bool backward)
{
    QTextCursor c = textCursor();
    const QTextDocument *doc = document();
    if (backward) {
        if (c.atStart())
            return;
        // One code point, as Qt's Backspace takes: an accent goes alone.
        const int p = c.position();
        const bool pair = p >= 2 && doc->characterAt(p - 1).isLowSurrogate() && doc->characterAt(p - 2).isHighSurrogate();
        c.setPosition(p - (pair ? 2 : 1), QTextCursor::KeepAnchor);
    } else {
        if (c.atEnd())
            return;
        // A whole character, as Qt's Delete takes.
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    }
    m_content->replace(c, QString());
    setTextCursor(c);
    ensureCursorVisible();
}

void TextEditor::skipSoftBreaks(bool backward)
{
    QTextCursor c = textCursor();
    if (c.hasSelection())
        return;
    bool moved = false;
    if (backward) {
        while (c.atBlockStart() && m_content->continuesLine(c.block()) && c.movePosition(QTextCursor::PreviousCharacter))
            moved = true;
    } else {
        while (c.atBlockEnd() && m_content->continuesLine(c.block().next()) && c.movePosition(QTextCursor::NextCharacter))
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
