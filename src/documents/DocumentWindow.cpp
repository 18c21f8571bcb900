/*
 * Holds one document in an MDI subwindow: a text editor, its menus, its file path and format, and
 * optionally a journal. Menu actions call the window's slots, which work on the editor or on the
 * printer, dialogs, clipboard and search that the context lends. Saves and prompts run nested
 * event loops in which the window may be deleted, so several slots keep a QPointer to the window
 * and test it before touching members again. The counter m_changes ties edits to saves and to
 * answers about unsaved changes, which hold only for the count they were taken at.
 */
#include "DocumentWindow.h"

#include "core/BackgroundSave.h"
#include "core/DocumentJournal.h"

#include "core/FilePaths.h"
#include "core/FileSaver.h"
#include "core/TextSource.h"
#include "core/SearchEngine.h"
#include "dialogs/EditorSearch.h"
#include "dialogs/FindDialog.h"
#include "dialogs/FindReplaceDialog.h"
#include "documents/DocumentPrinter.h"
#include "documents/FileDialogs.h"
#include "documents/TextEditor.h"
#include "platform/BusyCursor.h"
#include "platform/ClipboardReader.h"
#include "platform/MenuItems.h"
#include "platform/Prompt.h"
#include "settings/SettingsStore.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>

using namespace MenuItems;

DocumentWindow::DocumentWindow(int slot, DocumentContext *context, QWidget *parent)
    : QMdiSubWindow(parent)
    , m_slot(slot)
    , m_context(context)
{
    // An accepted close deletes the window later from the event loop, so a plain pointer kept
    // across a nested loop can dangle.
    setAttribute(Qt::WA_DeleteOnClose);
    // Runs before the editor and journal exist, so their name and state are set separately further
    // down.
    setUntitled();
    setWindowIcon(QIcon(QStringLiteral(":/icons/document.png")));
    m_editor = new TextEditor(this);
    m_editor->setObjectName(QStringLiteral("RichTextBox1"));
    setWidget(m_editor);
    // A screen reader names the editor by its document.
    m_editor->setAccessibleName(windowTitle());
    connect(this, &QWidget::windowTitleChanged, m_editor, &QWidget::setAccessibleName);
    if (m_context->journals) {
        m_journal = new DocumentJournal(m_context->journals, this);
        m_journal->follow(&m_editor->content());
        // The editor can swap in another document object, and the journal would otherwise keep
        // following the old one.
        connect(m_editor, &TextEditor::documentReplaced, m_journal, [this] { m_journal->follow(&m_editor->content()); });
        updateJournal();
    }
    // The document menus own these keys; the window's system menu must not.
    if (QMenu *sys = systemMenu())
        for (QAction *a : sys->actions())
            a->setShortcuts({});
    buildMenus();
    connectCommands();
}

DocumentWindow::~DocumentWindow()
{
    // The text goes with the window: a save still reading it ends failed.
    if (m_save)
        m_save->stop();
}

void DocumentWindow::buildMenus()
{
    // Mirrored entries stand for actions the context supplies; those made by addItem() belong to
    // this window and are connected in connectCommands().
    const FileCommands &c = m_context->fileCommands;
    m_fileMenu = addMenu(this, "mnuFile", tr("&File"));
    addMirror(m_fileMenu, c.newFile);
    addMirror(m_fileMenu, c.open);
    m_closeAction = addItem(m_fileMenu, "mnuFileClose", tr("&Close"), QKeySequence(QStringLiteral("Ctrl+F4")));
    addMirror(m_fileMenu, c.closeAll);
    addSeparator(m_fileMenu, "mnuFSep1");
    m_saveAction = addItem(m_fileMenu, "mnuFileSave", tr("&Save"), QKeySequence(QStringLiteral("Ctrl+S")));
    m_saveAction->setEnabled(false);
    m_saveAsAction = addItem(m_fileMenu, "mnuFileSaveAs", tr("Save &As..."));
    addMirror(m_fileMenu, c.saveAll);
    addSeparator(m_fileMenu, "mnuFSep2");
    m_printAction = addItem(m_fileMenu, "mnuFilePrint", tr("&Print"), QKeySequence(QStringLiteral("Ctrl+P")));
    for (QAction *a : c.recentFiles)
        addMirror(m_fileMenu, a);
    addSeparator(m_fileMenu, "mnuFSep3");
    addMirror(m_fileMenu, c.exit);

    m_editMenu = addMenu(this, "mnuEdit", tr("&Edit"));
    m_undoAction = addItem(m_editMenu, "mnuEditUndo", tr("&Undo"));
    addSeparator(m_editMenu, "mnuESep1");
    m_cutAction = addItem(m_editMenu, "mnuEditCut", tr("Cu&t"), QKeySequence(QStringLiteral("Ctrl+X")));
    m_copyAction = addItem(m_editMenu, "mnuEditCopy", tr("&Copy"), QKeySequence(QStringLiteral("Ctrl+C")));
    m_pasteAction = addItem(m_editMenu, "mnuEditPaste", tr("&Paste"), QKeySequence(QStringLiteral("Ctrl+V")));
    // Enabled once, when the window opens with text on the clipboard.
    m_pasteAction->setEnabled(m_context->clipboard && !m_context->clipboard->text().isEmpty());
    m_deleteAction = addItem(m_editMenu, "mnuEditDelete", tr("De&lete"), QKeySequence(Qt::Key_Delete));
    addSeparator(m_editMenu, "mnuESep2");
    m_selectAllAction = addItem(m_editMenu, "mnuEditSelectAll", tr("Select &All"), QKeySequence(QStringLiteral("Ctrl+A")));

    m_insertMenu = addMenu(this, "mnuInsert", tr("&Insert"));
    m_dateTimeAction = addItem(m_insertMenu, "mnuInsertDateTime", tr("Date/&Time"));
    m_insertFileAction = addItem(m_insertMenu, "mnuInsertFile", tr("&Insert File"));

    m_searchMenu = addMenu(this, "mnuSearch", tr("&Search"));
    m_findAction = addItem(m_searchMenu, "mnuSearchFind", tr("&Find"), QKeySequence(QStringLiteral("Ctrl+F")));
    m_findNextAction = addItem(m_searchMenu, "mnuSearchFindNext", tr("Find &Next"), QKeySequence(Qt::Key_F3));
    addSeparator(m_searchMenu, "mnuSSep1");
    m_replaceAction = addItem(m_searchMenu, "mnuSearchReplace", tr("&Replace"), QKeySequence(QStringLiteral("Ctrl+H")));

    m_popupMenu = addMenu(this, "mnuPopup", tr("&Popup"));
    m_popupUndoAction = addItem(m_popupMenu, "mnuPopupUndo", tr("&Undo"));
    addSeparator(m_popupMenu, "mnuPopupSeperator1");
    m_popupCutAction = addItem(m_popupMenu, "mnuPopupCut", tr("Cu&t"));
    m_popupCopyAction = addItem(m_popupMenu, "mnuPopupCopy", tr("&Copy"));
    m_popupPasteAction = addItem(m_popupMenu, "mnuPopupPaste", tr("&Paste"));
    m_popupDeleteAction = addItem(m_popupMenu, "mnuPopupDelete", tr("De&lete"));
    addSeparator(m_popupMenu, "mnuPopupSeperator2");
    m_popupSelectAllAction = addItem(m_popupMenu, "mnuPopupSelectAll", tr("Select &All"));
}

QList<QMenu *> DocumentWindow::menuBarMenus() const
{
    // The pop-up menu is left out; the context's trailing menus come after the window's own.
    return QList<QMenu *>{m_fileMenu, m_editMenu, m_insertMenu, m_searchMenu} + m_context->trailingMenus;
}

// Finds an item by object name, the pop-up menu included, or gives null. The parent test passes
// over actions that a menu shows but does not own, so a shared action is not mistaken for this
// window's item.
QAction *DocumentWindow::item(const QString &name) const
{
    for (QMenu *m : {m_fileMenu, m_editMenu, m_insertMenu, m_searchMenu, m_popupMenu})
        for (QAction *a : m->actions())
            if (a->objectName() == name && a->parent() == m)
                return a;
    return nullptr;
}

void DocumentWindow::connectCommands()
{
    connect(m_editor, &QPlainTextEdit::textChanged, this, &DocumentWindow::onTextChanged);
    connect(m_editor, &TextEditor::selectionSettled, this,
            [this] { emit selectionChanged(m_editor->selLength() > 0); });
    connect(m_editor, &TextEditor::overwriteModeChanged, this, &DocumentWindow::overwriteModeChanged);
    connect(m_editor, &TextEditor::pasteKeyPressed, this, &DocumentWindow::onPasteKey);
    connect(m_editor, &TextEditor::contextMenuRequested, m_popupMenu, [this](const QPoint &at) { m_popupMenu->popup(at); });
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
        WindowState state = WindowState::Normal;
        // A maximized window that is then minimized can carry both flags, so Minimized has to be
        // tested first.
        if (now & Qt::WindowMinimized)
            state = WindowState::Minimized;
        else if (now & Qt::WindowMaximized)
            state = WindowState::Maximized;
        emit windowStateChangedByUser(state);
    });

    connect(m_closeAction, &QAction::triggered, this, &DocumentWindow::closeDocument);
    connect(m_saveAction, &QAction::triggered, this, &DocumentWindow::save);
    connect(m_saveAsAction, &QAction::triggered, this, &DocumentWindow::saveAs);
    connect(m_printAction, &QAction::triggered, this, &DocumentWindow::print);
    connect(m_dateTimeAction, &QAction::triggered, this, &DocumentWindow::insertDateTime);
    connect(m_insertFileAction, &QAction::triggered, this, &DocumentWindow::insertFile);
    connect(m_findAction, &QAction::triggered, this, &DocumentWindow::find);
    connect(m_findNextAction, &QAction::triggered, this, &DocumentWindow::findNext);
    connect(m_replaceAction, &QAction::triggered, this, &DocumentWindow::replace);
    // The Edit menu and the pop-up menu give the same commands.
    const std::pair<QAction *, void (DocumentWindow::*)()> edits[] = {
        {m_undoAction, &DocumentWindow::undo},           {m_popupUndoAction, &DocumentWindow::undo},
        {m_cutAction, &DocumentWindow::cut},             {m_popupCutAction, &DocumentWindow::cut},
        {m_copyAction, &DocumentWindow::copy},           {m_popupCopyAction, &DocumentWindow::copy},
        {m_pasteAction, &DocumentWindow::paste},         {m_popupPasteAction, &DocumentWindow::paste},
        {m_deleteAction, &DocumentWindow::deleteSelection}, {m_popupDeleteAction, &DocumentWindow::deleteSelection},
        {m_selectAllAction, &DocumentWindow::selectAll}, {m_popupSelectAllAction, &DocumentWindow::selectAll},
    };
    for (const auto &[action, command] : edits)
        connect(action, &QAction::triggered, this, command);
}

void DocumentWindow::showAsConfigured()
{
    const WindowState wanted = settings().values().subWindowState;
    if (wanted == WindowState::Maximized)
        showMaximized();
    else if (wanted == WindowState::Minimized)
        showMinimized();
    else
        show();
    // Cascading rearranges the area's subwindows, so it is done only when this one ended up
    // neither minimized nor maximized.
    if (!isMinimized() && !isMaximized())
        if (QMdiArea *area = mdiArea())
            area->cascadeSubWindows();
    m_editor->setFocus();
}

void DocumentWindow::setFilePath(const QString &path)
{
    m_filePath = path;
    setWindowTitle(path);
    updateJournal();
}

void DocumentWindow::setUntitled()
{
    m_filePath.clear();
    setWindowTitle(FilePaths::untitledCaption(m_slot));
    updateJournal();
}

void DocumentWindow::setFormat(const TextFormat &format)
{
    m_format = format;
    updateJournal();
}

void DocumentWindow::updateJournal()
{
    if (!m_journal)
        return;
    m_journal->setCaption(caption());
    // An untitled text has no file to be written back to.
    m_journal->setFormat(isUntitled() ? std::nullopt : std::optional<TextFormat>(m_format));
    m_journal->setModified(m_modified && m_open);
}

void DocumentWindow::setModified(bool modified)
{
    // An unchanged flag sends no signal, unlike onTextChanged(), which emits for each edit while
    // the document is open.
    if (m_modified == modified)
        return;
    m_modified = modified;
    updateJournal();
    emit modificationChanged(modified);
}

void DocumentWindow::onTextChanged()
{
    // Once closeEvent() has let the window go, edits no longer count and cannot mark it modified
    // again.
    if (!m_open)
        return;
    // Every change counts, also one that is undone again.
    ++m_changes;
    // Set directly: setModified() would return early from the second edit on and send no signal.
    m_modified = true;
    if (m_journal)
        m_journal->setModified(true);
    emit modificationChanged(true);
}

void DocumentWindow::updateSaveItem() { m_saveAction->setEnabled(m_modified); }

void DocumentWindow::updatePopupItems(bool canPaste)
{
    const bool selection = m_editor->selLength() > 0;
    m_popupCutAction->setEnabled(selection);
    m_popupCopyAction->setEnabled(selection);
    m_popupPasteAction->setEnabled(canPaste);
}

// Starts a background save and turns the event loop until it is done, so the user can go on typing
// while this call waits. True means the file was written, not that the text is still unmodified.
bool DocumentWindow::saveTo(const QString &path)
{
    // One save at a time: a second one waits for the first.
    if (!waitForSave())
        return false;
    QPointer<DocumentWindow> self(this);
    SaveResult result;
    {
        BusyCursor busy;
        const Settings &s = settings().values();
        BackgroundSave job(&m_editor->content(), path, m_format, BackupPolicy{s.backupMode, s.defaultBackupDir});
        // Points at a local object: the finished handler clears it, and the destructor uses it to
        // stop a running save.
        m_save = &job;
        // Compared when the save ends: started at 7 changes with one more typed meanwhile, the
        // count is 8, so the window stays modified.
        m_changesAtSave = m_changes;
        connect(m_editor, &TextEditor::documentReplaced, &job, [this, &job] { job.follow(&m_editor->content()); });
        // Told at once, not when this call returns: a close asked for meanwhile
        // sees the window as the save left it.
        connect(&job, &BackgroundSave::finished, this, [this, &job, path] {
            // Cleared first, on failure too, since waitForSave() loops until it is null. A failed
            // write then leaves the old path and the modified flag in place.
            m_save = nullptr;
            if (!job.result().ok)
                return;
            setFilePath(path);
            setModified(m_changes != m_changesAtSave);
        });
        while (self && !job.isDone())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The loop ends with the job unfinished only if the window is gone, so no member may be
        // used on this path.
        if (!job.isDone())
            return false;
        // Copied out because the job ends with this block, as does the busy cursor, before the
        // warning is shown.
        result = job.result();
    }
    if (!result.ok) {
        Prompt::message(path + QStringLiteral("\r") + result.error, Prompt::Icon::Warning);
        return false;
    }
    return true;
}

// False means the window was deleted while waiting, and the caller must return without using it.
// The loop tests self before m_save because m_save is a member and cannot be read once the window
// is gone.
bool DocumentWindow::waitForSave()
{
    QPointer<DocumentWindow> self(this);
    while (self && m_save)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return bool(self);
}

void DocumentWindow::saveAfterAsking(const QString &path)
{
    // The window may be gone once a dialog returns (a grab can close it).
    QPointer<DocumentWindow> self(this);
    // An empty path means no name was chosen: nothing is written or listed, but commandFinished is
    // still sent.
    if (!path.isEmpty()) {
        saveTo(path);
        // Listed first even when the write failed.
        emit recentFileUsed(path);
        // This goes through closeEvent(), so text left modified by a failed write or by typing
        // during the save still brings up the question.
        if (self && settings().values().autoClose)
            close();
    }
    if (self)
        emit commandFinished();
}

void DocumentWindow::save()
{
    QPointer<DocumentWindow> self(this);
    const QString path = isUntitled() ? m_context->fileDialogs->askSaveFileName(tr("Untitled.txt")) : m_filePath;
    if (self)
        saveAfterAsking(path);
}

void DocumentWindow::saveAs()
{
    QPointer<DocumentWindow> self(this);
    QString suggestion = tr("Untitled.txt");
    if (!isUntitled()) {
        FilePaths::setCurrentDirToFolderOf(m_filePath);
        suggestion = FilePaths::fileNameOf(m_filePath);
    }
    const QString path = m_context->fileDialogs->askSaveFileName(suggestion);
    if (self)
        saveAfterAsking(path);
}

void DocumentWindow::closeDocument()
{
    // The display is brought up to date whether or not the window closed; a
    // closed window is deleted later, so it can still say so.
    close();
    emit commandFinished();
}

void DocumentWindow::closeEvent(QCloseEvent *e)
{
    if (!m_open) {
        QMdiSubWindow::closeEvent(e);
        return;
    }
    // The question about changes waits for a running save's outcome.
    if (!waitForSave())
        return;
    // Tested again because a second close may have gone through while events were being handled.
    if (!m_open) {
        QMdiSubWindow::closeEvent(e);
        return;
    }
    emit closeRequested();
    // An answer given through maybeSave() holds only for its change count: answered at 12, one
    // more edit makes 13, and the question comes again.
    const bool answered = m_closeAnswered && m_answeredAt == m_changes;
    m_closeAnswered = false;
    if (!answered && !maybeSave()) {
        e->ignore();
        return;
    }
    // From here onTextChanged() ignores edits and a repeated close passes straight through. The
    // modified flag is dropped without a modificationChanged signal.
    m_open = false;
    m_modified = false;
    // Closed without saving (or saved): the journal has served.
    updateJournal();
    emit closed();
    QMdiSubWindow::closeEvent(e);
}

void DocumentWindow::closeAnswered()
{
    // Lets closeEvent() rely on the answer maybeSave() recorded, so the user is not asked twice;
    // edits made since then bring the question back.
    m_closeAnswered = true;
    close();
}

bool DocumentWindow::maybeSave()
{
    // kept is true when the window must stay open: the user cancelled, or the save failed. The
    // recorded answer is then emptied, and an empty optional equals no count, so closeAnswered()
    // cannot skip the question.
    const bool kept = !askToSave();
    m_answeredAt = kept ? std::nullopt : std::optional<quint64>(m_changes);
    return !kept;
}

// True lets the window close: nothing to save, No, or Yes with a successful write. Cancelling the
// question or the file name, or a failed write, gives false.
bool DocumentWindow::askToSave()
{
    if (!m_modified)
        return true;
    const Prompt::Answer a = Prompt::message(tr("Save the changes to %1 ?").arg(caption()),
                                             Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel);
    m_editor->setFocus();
    if (a == Prompt::Answer::Cancel)
        return false;
    if (a == Prompt::Answer::No)
        return true;
    // Yes: the window closes only when its text has been written.
    const QString path = isUntitled() ? m_context->fileDialogs->askSaveFileName(tr("untitled.txt")) : m_filePath;
    if (path.isEmpty())
        return false;
    emit recentFileUsed(path);
    return saveTo(path);
}

void DocumentWindow::print()
{
    // Both texts go along because the print dialog decides between them; choosing Selection with
    // nothing selected prints nothing.
    m_context->printer->print(m_editor->text(), m_editor->selText(), m_editor->font());
}

void DocumentWindow::insertDateTime() { m_editor->setSelText(FilePaths::dateTimeText(QDateTime::currentDateTime())); }

void DocumentWindow::insertFile()
{
    const QString name = m_context->fileDialogs->askInsertFileName();
    if (name.isEmpty())
        return;
    QString text;
    // Filled by the read but not used afterwards: the document keeps its own format.
    TextFormat format;
    QString error;
    // A file that cannot be read inserts nothing.
    if (TextFile::read(name, &text, &format, &error))
        m_editor->setSelText(text);
}

void DocumentWindow::undo() { m_editor->undo(); }

void DocumentWindow::cut()
{
    if (m_editor->selLength() > 0) {
        ClipboardReader::setText(m_editor->selText());
        m_editor->setSelText(QString());
    }
}

void DocumentWindow::copy()
{
    if (m_editor->selLength() > 0)
        ClipboardReader::setText(m_editor->selText());
}

void DocumentWindow::pasteClipboard() { m_editor->pasteText(m_context->clipboard->text()); }

void DocumentWindow::paste()
{
    // Right after Ctrl+V the editor has pasted by itself.
    if (!m_context->keyPastePending)
        pasteClipboard();
    // Each call uses the flag up: after Ctrl+V the queued call skips its own paste, and the next
    // one, from a menu, pastes again.
    m_context->keyPastePending = false;
}

void DocumentWindow::onPasteKey()
{
    // Set before paste() is queued, which is how that call knows not to insert the text a second
    // time.
    m_context->keyPastePending = true;
    // The editor claims Ctrl+V before the menu shortcut can fire. Run the
    // command the shortcut stands for once the editor has pasted; a disabled
    // Paste item has no working shortcut, so the flag then stays.
    if (m_pasteAction->isEnabled())
        QMetaObject::invokeMethod(this, &DocumentWindow::paste, Qt::QueuedConnection);
}

void DocumentWindow::deleteSelection()
{
    TextEditor *e = m_editor;
    // With no selection, the character after the caret is selected first; at the end of the text
    // nothing happens.
    if (e->selLength() == 0) {
        const int at = e->selStart();
        if (at >= e->length())
            return;
        // Both halves of a character outside the basic plane go together.
        const bool pair = e->characterAt(at).isHighSurrogate() && e->characterAt(at + 1).isLowSurrogate();
        // An emoji such as U+1F600 takes two UTF-16 units; deleting one would leave half a
        // character behind.
        e->setSelection(at, pair ? 2 : 1);
    }
    e->setSelText(QString());
}

void DocumentWindow::selectAll() { m_editor->setSelection(0, m_editor->length()); }

void DocumentWindow::find()
{
    // Centred over the main window.
    FindDialog dialog(m_context->search, m_context->activeEditor, window());
    // The dialog is given a way to reach the active editor; this window only passes in its
    // selected text.
    dialog.prepare(m_editor->selText());
    dialog.exec();
}

void DocumentWindow::findNext()
{
    SearchState &st = m_context->search->state();
    if (st.findText.isEmpty()) {
        find();
        return;
    }
    // Without a selection there is no previous match to go on from, so the search is told to start
    // over.
    if (m_editor->selLength() == 0)
        st.fromStart = true;
    QPointer<DocumentWindow> self(this);
    if (!EditorSearch::findNext(*m_context->search, m_context->activeEditor()))
        Prompt::message(tr("Cannot find \"%1\"").arg(st.findText));
    if (self)
        m_editor->setFocus();
}

void DocumentWindow::replace()
{
    QPointer<DocumentWindow> self(this);
    FindReplaceDialog dialog(m_context->search, m_context->activeEditor, window());
    dialog.prepare(m_editor->selText());
    // Brings back the last replacement from the shared search state.
    dialog.setReplaceText(m_context->search->state().replaceText);
    dialog.exec();
    // A grab may have closed this window while the dialog was open.
    if (self)
        m_editor->viewport()->update();
}
