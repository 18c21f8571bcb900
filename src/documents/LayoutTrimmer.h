#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

class QPlainTextEdit;
class QTextBlock;
class QTextDocument;

// Frees the line layouts of the blocks an editor does not show. Qt keeps a
// QTextLayout (some 300 bytes with its engine) for every block it ever laid
// out, and the plain-text layout touches every block on each change of width
// or font: on a large document that is more memory than the text itself. The
// line counts that scrolling and positions rest on live in the document, not
// in the layouts, so a freed block is laid out again, exactly as before, when
// it is shown or measured.
//
// Blocks are visited in slices between events, so a large document never
// holds up the window; the memory given back goes back to the system.
class LayoutTrimmer : public QObject {
    Q_OBJECT
public:
    // Block numbers, both ends included.
    struct Span {
        int first = 0;
        int last = -1;
    };
    // The blocks of a document whose layouts stay: the view and what is
    // about to be shown.
    using KeptSpans = std::function<std::vector<Span>(const QTextDocument *)>;

    LayoutTrimmer(KeptSpans kept, QObject *parent);
    ~LayoutTrimmer() override;

    // The document to trim from now on.
    void follow(QTextDocument *doc);
    // Many layouts were just made (a relayout): trims from the next turn.
    void trimSoon();
    // The view moved: trims once it has been still for a moment.
    void trimWhenSettled();
    // Trims the whole document now, in one go.
    void trimNow();

    // Runs relayout (a change of width, font or document that makes the
    // plain-text layout touch every block) with one empty layout lent to every
    // block that has none and is not kept, so that it makes no layouts for
    // blocks that would only be freed again. No text may change inside.
    void withoutNewLayouts(const std::function<void()> &relayout);

    // Runs attach (the editor's setDocument of doc) for a document no view has
    // laid out: no block holds a layout and each counts one line, which is
    // what the editor's first relayout at its width would leave. So that
    // relayout, a pass over every block, is skipped on a long document; any
    // other document is attached under withoutNewLayouts. Follows doc.
    void attachFresh(QPlainTextEdit *editor, QTextDocument *doc, const std::function<void()> &attach);

    static bool hasLayout(const QTextBlock &block);
    // Blocks of doc that hold a layout.
    static int layoutCount(const QTextDocument *doc);

private:
    void start();
    // One slice of the sweep; false when the sweep is over.
    bool slice(int blocks, qint64 budgetNs);
    void finish();

    KeptSpans m_kept;
    QPointer<QTextDocument> m_doc;
    QTimer m_settle;
    QTimer m_step;
    // Block number the sweep in progress goes on from; -1: none.
    int m_next = -1;
    qsizetype m_freed = 0;
};
