/*
 * Keeps a table of document windows and fills it in three ways: an empty page, a file from disk,
 * or text recovered from a journal. All three go through createWindow(), which picks a slot, wires
 * the window's signals and shows it. A file is loaded before its window is made, so a failed or
 * cancelled load leaves the table unchanged. The table holds guarded pointers, so a deleted window
 * reads as a free slot. Counting, busy checks, font changes and journal flushing all walk the list
 * that documents() builds from it. Settings are read afresh at each use.
 */
#include "DocumentManager.h"

#include "core/DocumentText.h"
#include "core/FilePaths.h"
#include "core/JournalWriter.h"
#include "core/DocumentJournal.h"
#include "core/StateFolder.h"
#include "core/RecentFileStore.h"
#include "documents/DocumentLoader.h"
#include "documents/TextEditor.h"
#include "platform/BusyCursor.h"
#include "platform/Prompt.h"
#include "settings/SettingsStore.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QTextDocument>
#include <QTimer>

DocumentManager::DocumentManager(QMdiArea *area, ClipboardReader *clipboard, RecentFileStore *recentFiles,
                                 QObject *parent)
    : QObject(parent)
    , m_area(area)
    , m_recentFiles(recentFiles)
    , m_fileDialogs([this](const QString &path) { return isFileOpen(path); })
    , m_journalWriter(std::make_unique<JournalWriter>())
{
    // The context carries bare pointers into this manager, so it is usable only while the manager
    // lives.
    m_context.fileDialogs = &m_fileDialogs;
    m_context.search = &m_search;
    m_context.clipboard = clipboard;
    m_context.journals = m_journalWriter.get();
    // The handler touches no document itself. It queues the call, so onJournalFailed() runs from
    // this object's event loop whichever thread reports the failure. The strings are captured by
    // value because the handler has returned by then.
    m_journalWriter->setFailureHandler([this](const QString &file, const QString &reason) {
        QMetaObject::invokeMethod(this, [this, file, reason] { onJournalFailed(file, reason); }, Qt::QueuedConnection);
    });
    // Looked up at each call, so the answer follows the activation; it is null when no document is
    // open.
    m_context.activeEditor = [this]() -> EditableText * {
        DocumentWindow *doc = activeDocument();
        return doc ? doc->editor() : nullptr;
    };
    connect(m_area, &QMdiArea::subWindowActivated, this, &DocumentManager::onActivated);
}

DocumentManager::~DocumentManager() = default;

// The assertion disappears in release builds, so the range is the caller's duty; isInUse() is the
// test that accepts any number.
DocumentWindow *DocumentManager::window(int slot) const
{
    Q_ASSERT(slot >= 1 && slot <= slotCount());
    return m_slots.at(slot).data();
}

bool DocumentManager::isInUse(int slot) const { return slot >= 1 && slot <= slotCount() && m_slots.at(slot); }

// The result is a snapshot of plain pointers: it does not follow windows opened or closed
// afterwards.
QList<DocumentWindow *> DocumentManager::documents() const
{
    QList<DocumentWindow *> out;
    for (int i = 1; i <= slotCount(); ++i)
        if (DocumentWindow *w = m_slots.at(i))
            out.append(w);
    return out;
}

bool DocumentManager::anyBusy() const
{
    for (DocumentWindow *w : documents())
        if (w->editor()->content().isBusy())
            return true;
    return false;
}

int DocumentManager::openCount() const { return int(documents().size()); }

// Three tries in order: the window remembered by onActivated(), the MDI area's current one, then
// the activation history walked from its latest entry backwards. Each candidate must pass
// isOpen(), because a closed window can still exist as an object.
DocumentWindow *DocumentManager::activeDocument() const
{
    if (m_active && m_active->isOpen())
        return m_active;
    if (auto *w = qobject_cast<DocumentWindow *>(m_area->currentSubWindow()); w && w->isOpen())
        return w;
    const QList<QMdiSubWindow *> list = m_area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if (auto *w = qobject_cast<DocumentWindow *>(*it); w && w->isOpen())
            return w;
    return nullptr;
}

// The area also reports null when no subwindow is active. The cast then yields null and the
// remembered document stays.
void DocumentManager::onActivated(QMdiSubWindow *w)
{
    if (auto *doc = qobject_cast<DocumentWindow *>(w); doc && doc->isOpen())
        m_active = doc;
}

bool DocumentManager::isFileOpen(const QString &path) const
{
    for (DocumentWindow *w : documents())
        if (w->filePath() == path)
            return true;
    return false;
}

QFont DocumentManager::documentFont() const { return m_font.value_or(QFont()); }

void DocumentManager::setDocumentFont(const QFont &font)
{
    m_font = font;
    for (DocumentWindow *w : documents())
        w->editor()->setFont(font);
}

// Entry 0 makes the table start with slotCount() 0, so the first call appends entry 1 and returns
// 1. With slots 1 and 3 taken it returns 2. Nothing is reserved: the caller must store its window
// before asking again.
int DocumentManager::takeFreeSlot()
{
    for (int i = 1; i <= slotCount(); ++i)
        if (!m_slots.at(i))
            return i;
    m_slots.append(nullptr);
    return slotCount();
}

DocumentWindow *DocumentManager::createWindow()
{
    // Showing a window changes its state; the lock keeps onWindowState() from storing that as the
    // user's choice.
    m_stateLocked = true;
    const int slot = takeFreeSlot();
    auto *doc = new DocumentWindow(slot, &m_context);
    // Filled before the window is shown, so whoever reacts to its activation already finds it in
    // documents().
    m_slots[slot] = doc;
    wire(doc);
    m_area->addSubWindow(doc);
    doc->showAsConfigured();
    // The first editor gives every document its font.
    if (!m_font)
        m_font = doc->editor()->font();
    doc->editor()->setFont(*m_font);
    emit documentCreated(doc);
    m_stateLocked = false;
    return doc;
}

void DocumentManager::wire(DocumentWindow *doc)
{
    connect(doc, &DocumentWindow::modificationChanged, this, [this, doc](bool m) { emit modificationChanged(doc, m); });
    connect(doc, &DocumentWindow::selectionChanged, this, [this, doc](bool s) { emit selectionChanged(doc, s); });
    connect(doc, &DocumentWindow::overwriteModeChanged, this, &DocumentManager::overwriteModeChanged);
    connect(doc, &DocumentWindow::recentFileUsed, m_recentFiles, &RecentFileStore::remember);
    connect(doc, &DocumentWindow::commandFinished, this, &DocumentManager::commandFinished);
    connect(doc, &DocumentWindow::windowStateChangedByUser, this, &DocumentManager::onWindowState);
    connect(doc, &DocumentWindow::closeRequested, this, [this] { m_stateLocked = true; });
    connect(doc, &DocumentWindow::closed, this, [this, doc] { onClosed(doc); });
    // A document may have no journal, so every use of journal() in this class tests it first.
    if (doc->journal())
        connect(doc->journal(), &DocumentJournal::failed, this, [this](const QString &reason) {
            emit journalWriteFailed(
                tr("Unsaved text cannot be kept safe in %1: %2").arg(StateFolder::location(), reason));
        });
}

// The writer names a file, not a document, so the report is offered to each open journal together
// with that name.
void DocumentManager::onJournalFailed(const QString &file, const QString &reason)
{
    for (DocumentWindow *doc : documents())
        if (doc->journal())
            doc->journal()->writeFailed(file, reason);
}

// Minimising leaves the stored state as it was, so it does not become the configured state for
// later windows.
void DocumentManager::onWindowState(WindowState state)
{
    if (m_stateLocked || state == WindowState::Minimized)
        return;
    settings().update([state](Settings &s) { s.subWindowState = state; });
}

void DocumentManager::onClosed(DocumentWindow *doc)
{
    // The slot is cleared only while it still holds this window. That happens before the signal,
    // so receivers of documentClosed() see the reduced count.
    const int slot = doc->slot();
    if (slot >= 1 && slot <= slotCount() && m_slots.at(slot) == doc)
        m_slots[slot] = nullptr;
    emit documentClosed();
}

void DocumentManager::newDocument()
{
    if (openCount() >= settings().values().maxOpenFiles) {
        Prompt::message(tr("Maximum number of files open!"), Prompt::Icon::Warning);
        return;
    }
    // The window exists before the name is asked for. It is held by QPointer because it may be
    // closed while the dialog is open.
    QPointer<DocumentWindow> doc = createWindow();
    QString name;
    if (settings().values().askFileName)
        name = m_fileDialogs.askSaveFileName(tr("Untitled.txt"));
    // Without a name it keeps the untitled caption of its slot.
    if (!name.isEmpty() && doc)
        doc->setFilePath(name);
}

// Checks neither the open-file limit nor whether the path is already open; callers do that first.
bool DocumentManager::openFile(const QString &path)
{
    DocumentLoader::Loaded loaded;
    // Preset so that a path that does not exist skips the loader and still counts as loaded, with
    // empty text.
    loaded.outcome = DocumentLoader::Loaded::Done;
    {
        // The inner scope ends the busy cursor before a failure message can appear.
        BusyCursor busy;
        // A name that does not exist yet opens as an empty document of that name;
        // a link to nothing is a file that is gone.
        const QFileInfo info(path);
        // exists() follows links and is false for a dangling one; isSymLink() sends that case to
        // the loader.
        if (info.exists() || info.isSymLink())
            loaded = DocumentLoader::load(path, documentFont(), m_area->window());
    }
    if (loaded.outcome == DocumentLoader::Loaded::Cancelled)
        return false;
    if (loaded.outcome == DocumentLoader::Loaded::Failed) {
        // Nothing is opened: no half-loaded window is left behind.
        Prompt::message(tr("Cannot open %1").arg(path) + QStringLiteral("\r") + loaded.error, Prompt::Icon::Warning);
        return false;
    }
    BusyCursor busy;
    DocumentWindow *doc = createWindow();
    doc->setFilePath(path);
    doc->setFormat(loaded.format);
    if (loaded.document)
        doc->editor()->adoptDocument(std::move(loaded.document));
    else
        doc->editor()->setText(loaded.text);
    // Loading raised the editor's change notification.
    doc->setModified(false);
    m_area->setActiveSubWindow(doc);
    return true;
}

void DocumentManager::openFileCommand()
{
    const QString name = m_fileDialogs.askOpenFileName();
    if (!name.isEmpty())
        openPath(name);
}

// The open-file limit is not tested here. The path enters the recent list only after a successful
// open, so a refused or failed file leaves the list alone.
bool DocumentManager::openPath(const QString &name)
{
    if (isFileOpen(name)) {
        Prompt::message(tr("%1 is already open!").arg(name), Prompt::Icon::Warning);
        return false;
    }
    if (!openFile(name))
        return false;
    m_recentFiles->remember(name);
    return true;
}

// The order matters: the journals first hand their text to the writer, then the writer is flushed.
// The other way round, the newest text could still be waiting.
void DocumentManager::flushJournals()
{
    for (DocumentWindow *doc : documents())
        if (doc->journal())
            doc->journal()->flush();
    m_journalWriter->flush();
}

QString DocumentManager::journalOf(DocumentWindow *doc) const
{
    return doc && doc->journal() ? doc->journal()->file() : QString();
}

DocumentWindow *DocumentManager::restoreDocument(const JournalEntry &entry)
{
    DocumentWindow *doc = createWindow();
    // An untitled text takes the name of the slot it comes back in: the
    // one it had may be taken.
    if (entry.format)
        doc->setFilePath(entry.caption);
    if (entry.format)
        doc->setFormat(*entry.format);
    doc->editor()->setText(entry.text);
    // An entry that already has a file keeps it. Otherwise a copy is written under a new name, and
    // if that fails the name handed to adopt() stays empty.
    QString kept = entry.file;
    if (kept.isEmpty()) {
        // Whatever this text came from may go once this returns: it is on disk first.
        JournalEntry copy = entry;
        copy.file = Journal::newFileName();
        if (!copy.file.isEmpty() && Journal::write(copy))
            kept = copy.file;
    }
    if (doc->journal())
        doc->journal()->adopt(kept);
    // Set after the text is in, since a recovered text counts as unsaved however it got there.
    doc->setModified(true);
    m_area->setActiveSubWindow(doc);
    return doc;
}
