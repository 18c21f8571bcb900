#include "LayoutTrimmer.h"

#include <QElapsedTimer>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThreadPool>
#include <QtCore/private/qobject_p.h>
#include <QtGui/private/qabstracttextdocumentlayout_p.h>
#include <QtGui/private/qtextdocument_p.h>

#include <malloc.h>

// The layout of a block is reached through Qt's private block data (a field
// that Qt itself deletes and resets when a block goes), and the plain-text
// layout's widest block through a copy of its private fields. Both are to be
// checked again for any other Qt than the one this was written against.
static_assert(QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0),
              "LayoutTrimmer reaches into QTextBlockData and QPlainTextDocumentLayoutPrivate: check both for this Qt version");
static_assert(std::is_same_v<decltype(QTextBlockData::layout), QTextLayout *>,
              "QTextBlockData::layout is no longer a plain QTextLayout pointer");

namespace {

// The fields of QPlainTextDocumentLayout's private part, in its order.
struct PlainLayoutFields : QAbstractTextDocumentLayoutPrivate {
    qreal width;
    qreal maximumWidth;
    int maximumWidthBlockNumber;
    int blockCount;
    void *mainViewPrivate;
    bool blockUpdate;
    bool blockDocumentSizeChanged;
    int cursorWidth;
    int textLayoutFlags;
};

// The plain-text layout remembers its widest block; when that block is laid
// out narrower than the widest width known (as every block is after a
// relayout, which sets that width to the text width), it measures every block
// of the document to find the next widest, making a layout for each. Wrapped
// to the text width, no line is wider than the text, so the search finds
// nothing of use: the layout is told no block is the widest. The fields are
// checked against what the layout says of itself before anything is written.
// The private fields of doc's plain-text layout, once they agree with what
// the layout says of itself; null otherwise.
PlainLayoutFields *fieldsOf(QTextDocument *doc)
{
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(doc->documentLayout());
    if (!layout)
        return nullptr;
    auto *fields = static_cast<PlainLayoutFields *>(QObjectPrivate::get(layout));
    const bool same = fields->document == doc && fields->cursorWidth == layout->cursorWidth()
        && fields->maximumWidth == layout->documentSize().width()
        && qMax(fields->width, fields->maximumWidth) == layout->frameBoundingRect(nullptr).width();
    return same ? fields : nullptr;
}

void forgetWidestBlock(QTextDocument *doc)
{
    PlainLayoutFields *fields = fieldsOf(doc);
    if (fields && fields->width > 0 && fields->maximumWidth <= fields->width)
        fields->maximumWidthBlockNumber = -1;
}

// Blocks visited and time spent in one turn of the event loop.
constexpr int SliceBlocks = 40'000;
constexpr qint64 SliceNs = 6'000'000;
// How long the view stays still before the trim.
constexpr int SettleMs = 300;
// Documents this long are worth lending layouts to.
constexpr int LendFrom = 4096;
// Layouts freed in a sweep (some 300 bytes each) worth handing the memory
// back to the system for.
constexpr qsizetype GiveBackFrom = 20'000;

QTextLayout *&layoutOf(const QTextBlock &block)
{
    return QTextDocumentPrivate::block(block)->layout;
}

bool kept(const std::vector<LayoutTrimmer::Span> &spans, int n)
{
    for (const LayoutTrimmer::Span &s : spans)
        if (n >= s.first && n <= s.last)
            return true;
    return false;
}

} // namespace

LayoutTrimmer::LayoutTrimmer(KeptSpans kept, QObject *parent)
    : QObject(parent)
    , m_kept(std::move(kept))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &LayoutTrimmer::start);
    m_step.setInterval(0);
    connect(&m_step, &QTimer::timeout, this, [this] {
        if (!slice(SliceBlocks, SliceNs))
            finish();
    });
}

LayoutTrimmer::~LayoutTrimmer() = default;

void LayoutTrimmer::follow(QTextDocument *doc)
{
    m_doc = doc;
    m_next = -1;
    m_step.stop();
    m_settle.stop();
}

void LayoutTrimmer::trimSoon()
{
    m_settle.stop();
    start();
}

void LayoutTrimmer::trimWhenSettled() { m_settle.start(); }

void LayoutTrimmer::trimNow()
{
    m_settle.stop();
    m_step.stop();
    m_next = 0;
    while (slice(INT_MAX, std::numeric_limits<qint64>::max())) {
    }
    finish();
}

void LayoutTrimmer::start()
{
    if (!m_doc)
        return;
    // A sweep in progress starts over: what it passed may have been laid out again.
    m_next = 0;
    forgetWidestBlock(m_doc);
    m_step.start();
}

bool LayoutTrimmer::slice(int blocks, qint64 budgetNs)
{
    if (!m_doc || m_next < 0)
        return false;
    // Read each slice anew: the view may have moved since the last.
    const std::vector<Span> spans = m_kept(m_doc);
    QElapsedTimer t;
    t.start();
    QTextBlock b = m_doc->findBlockByNumber(m_next);
    int n = m_next;
    for (int i = 0; b.isValid() && i < blocks; ++i, ++n, b = b.next()) {
        if ((i & 0x3FF) == 0x3FF && t.nsecsElapsed() > budgetNs)
            break;
        QTextLayout *&layout = layoutOf(b);
        // A layout with text being composed by an input method holds that text.
        if (!layout || kept(spans, n) || !layout->preeditAreaText().isEmpty())
            continue;
        delete layout;
        layout = nullptr;
        ++m_freed;
    }
    m_next = b.isValid() ? n : -1;
    return m_next >= 0;
}

void LayoutTrimmer::finish()
{
    m_step.stop();
    m_next = -1;
    if (m_freed < GiveBackFrom)
        return;
    m_freed = 0;
    // The freed layouts lie among blocks that stay; without this the memory
    // would stay with the process. Off the GUI thread: it walks the whole heap.
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
}

void LayoutTrimmer::withoutNewLayouts(const std::function<void()> &relayout)
{
    if (!m_doc || m_doc->blockCount() < LendFrom) {
        relayout();
        return;
    }
    const std::vector<Span> spans = m_kept(m_doc);
    QTextLayout lent;
    int n = 0;
    for (QTextBlock b = m_doc->firstBlock(); b.isValid(); b = b.next(), ++n) {
        QTextLayout *&layout = layoutOf(b);
        if (!layout && !kept(spans, n))
            layout = &lent;
    }
    const QPointer<QTextDocument> doc = m_doc;
    relayout();
    if (!doc)
        return;
    forgetWidestBlock(doc);
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
        QTextLayout *&layout = layoutOf(b);
        if (layout == &lent)
            layout = nullptr;
    }
    // A block out of the kept ones was measured with the empty layout: it
    // counts one line, as every block not laid out does after a relayout,
    // but what the view worked out from it meanwhile is worked out again.
    if (lent.lineCount() > 0) {
        QAbstractTextDocumentLayout *layout = doc->documentLayout();
        emit layout->documentSizeChanged(layout->documentSize());
        emit layout->update();
    }
    trimSoon();
}

void LayoutTrimmer::attachFresh(QPlainTextEdit *editor, QTextDocument *doc, const std::function<void()> &attach)
{
    follow(doc);
    PlainLayoutFields *fields = doc->blockCount() >= LendFrom ? fieldsOf(doc) : nullptr;
    // Each block counts at least one line, so equal totals mean one line each.
    if (!fields || doc->lineCount() != doc->blockCount() || fields->mainViewPrivate) {
        withoutNewLayouts(attach);
        return;
    }
    // The editor relays out a layout that is its own, or narrower than its
    // view. Marked as another view's, already at this width, the layout is
    // left as it is; then it is made the editor's, as Qt would have made it.
    static const char anotherView = 0;
    fields->width = fields->maximumWidth = editor->viewport()->width();
    fields->mainViewPrivate = const_cast<char *>(&anotherView);
    // Before the editor lays out its first lines: the first block is taken
    // for the widest until told otherwise.
    forgetWidestBlock(doc);
    attach();
    if (fieldsOf(doc) == fields && fields->mainViewPrivate == &anotherView)
        fields->mainViewPrivate = QObjectPrivate::get(editor);
    editor->viewport()->update();
    trimSoon();
}

bool LayoutTrimmer::hasLayout(const QTextBlock &block) { return block.isValid() && layoutOf(block); }

int LayoutTrimmer::layoutCount(const QTextDocument *doc)
{
    int n = 0;
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next())
        n += hasLayout(b);
    return n;
}
