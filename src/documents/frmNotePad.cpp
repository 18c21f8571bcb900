/*
 * Drives one document window of the MDI program: it builds the window's menus, connects them and
 * the editor's signals to handlers, and lets the handlers work on the editor or pass requests to
 * the main window. The constructor makes the editor and the menus; Load() then puts the window
 * into the MDI area and brings it in line with the settings. Changes of the text set Modified in
 * the document's slot, which closing reads: closeEvent() asks through QueryUnload() and gives the
 * slot back through Unload(). Open count, slots, document font and window-state lock are shared
 * through Notepad::state(), the saved preferences through AppSettings().
 */
#include "frmNotePad.h"

#include "app/frmMain.h"
#include "core/FileOpen.h"
#include "core/Notepad.h"
#include "core/RecentFiles.h"
#include "core/Search.h"
#include "core/ViewToggles.h"
#include "dialogs/frmFind.h"
#include "dialogs/frmFindReplace.h"
#include "documents/RichTextBox.h"
#include "platform/ClipboardReader.h"
#include "platform/MenuItems.h"
#include "platform/Prompt.h"
#include "settings/ClipboardModule.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

using namespace MenuItems;

frmNotePad::frmNotePad(QWidget *parent)
    : QMdiSubWindow(parent)
{
    // Closing destroys the window, so a handler that closes it, or runs a dialog during which it
    // may be closed, must hold a QPointer and test it before touching members again.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Untitled:1"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/document.png")));
    RichTextBox1 = new RichTextBox(this);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    setWidget(RichTextBox1);
    // The document menus own these keys; the window's system menu must not.
    if (QMenu *sys = systemMenu())
        for (QAction *a : sys->actions())
            a->setShortcuts({});
    // The menus come first: both connect functions use the action pointers that buildMenus() sets,
    // and the editor made above.
    buildMenus();
    connectCommands();
    connectEditCommands();
}

frmNotePad::~frmNotePad() = default;

void frmNotePad::buildMenus()
{
    mnuFile = addMenu(this, "mnuFile", QStringLiteral("&File"));
    mnuFileNew = addItem(mnuFile, "mnuFileNew", QStringLiteral("&New"), QKeySequence(QStringLiteral("Ctrl+N")));
    mnuFileOpen = addItem(mnuFile, "mnuFileOpen", QStringLiteral("&Open..."), QKeySequence(QStringLiteral("Ctrl+O")));
    mnuFileClose = addItem(mnuFile, "mnuFileClose", QStringLiteral("&Close"), QKeySequence(QStringLiteral("Ctrl+F4")));
    mnuFileCloseAll = addItem(mnuFile, "mnuFileCloseAll", QStringLiteral("Clos&e All"));
    addSeparator(mnuFile, "mnuFSep1");
    mnuFileSave = addItem(mnuFile, "mnuFileSave", QStringLiteral("&Save"), QKeySequence(QStringLiteral("Ctrl+S")));
    mnuFileSave->setEnabled(false);
    mnuFileSaveAs = addItem(mnuFile, "mnuFileSaveAs", QStringLiteral("Save &As..."));
    mnuFileSaveAll = addItem(mnuFile, "mnuFileSaveAll", QStringLiteral("Save Al&l"));
    addSeparator(mnuFile, "mnuFSep2");
    mnuFilePrint = addItem(mnuFile, "mnuFilePrint", QStringLiteral("&Print"), QKeySequence(QStringLiteral("Ctrl+P")));
    // Fills mnuRecentFile, whose entries 1 to 4 connectCommands() connects; it must run before
    // that.
    RecentFiles::createMenuItems(mnuFile, mnuRecentFile);
    addSeparator(mnuFile, "mnuFSep3");
    mnuFileExit = addItem(mnuFile, "mnuFileExit", QStringLiteral("E&xit"));

    mnuEdit = addMenu(this, "mnuEdit", QStringLiteral("&Edit"));
    // No shortcut is set here: QPlainTextEdit handles the undo key itself.
    mnuEditUndo = addItem(mnuEdit, "mnuEditUndo", QStringLiteral("&Undo"));
    addSeparator(mnuEdit, "mnuESep1");
    mnuEditCut = addItem(mnuEdit, "mnuEditCut", QStringLiteral("Cu&t"), QKeySequence(QStringLiteral("Ctrl+X")));
    mnuEditCopy = addItem(mnuEdit, "mnuEditCopy", QStringLiteral("&Copy"), QKeySequence(QStringLiteral("Ctrl+C")));
    mnuEditPaste = addItem(mnuEdit, "mnuEditPaste", QStringLiteral("&Paste"), QKeySequence(QStringLiteral("Ctrl+V")));
    // Stays off until Load() finds text on the clipboard. The state matters beyond the menu:
    // RichTextBox1_KeyDown() reads it to decide whether Ctrl+V is followed by this command.
    mnuEditPaste->setEnabled(false);
    mnuEditDelete = addItem(mnuEdit, "mnuEditDelete", QStringLiteral("De&lete"), QKeySequence(Qt::Key_Delete));
    addSeparator(mnuEdit, "mnuESep2");
    mnuEditSelectAll = addItem(mnuEdit, "mnuEditSelectAll", QStringLiteral("Select &All"), QKeySequence(QStringLiteral("Ctrl+A")));

    mnuInsert = addMenu(this, "mnuInsert", QStringLiteral("&Insert"));
    mnuInsertDateTime = addItem(mnuInsert, "mnuInsertDateTime", QStringLiteral("Date/&Time"));
    mnuInsertFile = addItem(mnuInsert, "mnuInsertFile", QStringLiteral("&Insert File"));

    mnuSearch = addMenu(this, "mnuSearch", QStringLiteral("&Search"));
    mnuSearchFind = addItem(mnuSearch, "mnuSearchFind", QStringLiteral("&Find"), QKeySequence(QStringLiteral("Ctrl+F")));
    mnuSearchFindNext = addItem(mnuSearch, "mnuSearchFindNext", QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3));
    addSeparator(mnuSearch, "mnuSSep1");
    mnuSearchReplace = addItem(mnuSearch, "mnuSearchReplace", QStringLiteral("&Replace"), QKeySequence(QStringLiteral("Ctrl+H")));

    mnuOptions = addMenu(this, "mnuOptions", QStringLiteral("&Options"));
    mnuOptionsToolbar = addItem(mnuOptions, "mnuOptionsToolbar", QStringLiteral("&Toolbar"));
    // A checkable action flips its own mark when clicked; mnuOptions_Click() sets the mark again
    // from the real state each time the menu opens.
    mnuOptionsToolbar->setCheckable(true);
    mnuOptionsStatusBar = addItem(mnuOptions, "mnuOptionsStatusBar", QStringLiteral("Status &Bar"));
    mnuOptionsStatusBar->setCheckable(true);
    mnuOptionsClipGrab = addItem(mnuOptions, "mnuOptionsClipGrab", QStringLiteral("Clip Grab &Enabled"));
    mnuOptionsClipGrab->setCheckable(true);
    mnuOptionsClearClipboard = addItem(mnuOptions, "mnuOptionsClearClipboard", QStringLiteral("&Clear Clipboard"));
    addSeparator(mnuOptions, "optSeparatorOne");
    mnuOptionsFont = addItem(mnuOptions, "mnuOptionsFont", QStringLiteral("Set &Font"));
    mnuSettings = addItem(mnuOptions, "mnuSettings", QStringLiteral("&Settings"));

    mnuWindow = addMenu(this, "mnuWindow", QStringLiteral("&Window"));
    mnuWindowCascade = addItem(mnuWindow, "mnuWindowCascade", QStringLiteral("&Cascade"));
    mnuWindowTileHorizontal = addItem(mnuWindow, "mnuWindowTileHorizontal", QStringLiteral("Tile &Horizontal"));
    mnuWindowTileVertical = addItem(mnuWindow, "mnuWindowTileVertical", QStringLiteral("Tile &Vertical"));
    mnuWindowArrange = addItem(mnuWindow, "mnuWindowArrange", QStringLiteral("&Arrange Icons"));

    mnuHelp = addMenu(this, "mnuHelp", QStringLiteral("&Help"));
    mnuHelpContents = addItem(mnuHelp, "mnuHelpContents", QStringLiteral("&Contents"));
    mnuHelpIndex = addItem(mnuHelp, "mnuHelpIndex", QStringLiteral("&Index"));
    addSeparator(mnuHelp, "mnuHelpSeperator1");
    mnuHelpAbout = addItem(mnuHelp, "mnuHelpAbout", QStringLiteral("&About"));

    // Kept out of menuBarMenus(), as it opens at the mouse on a right click. Its items share their
    // handlers with the Edit menu.
    mnuPopup = addMenu(this, "mnuPopup", QStringLiteral("&Popup"));
    mnuPopupUndo = addItem(mnuPopup, "mnuPopupUndo", QStringLiteral("&Undo"));
    addSeparator(mnuPopup, "mnuPopupSeperator1");
    mnuPopupCut = addItem(mnuPopup, "mnuPopupCut", QStringLiteral("Cu&t"));
    mnuPopupCopy = addItem(mnuPopup, "mnuPopupCopy", QStringLiteral("&Copy"));
    mnuPopupPaste = addItem(mnuPopup, "mnuPopupPaste", QStringLiteral("&Paste"));
    mnuPopupDelete = addItem(mnuPopup, "mnuPopupDelete", QStringLiteral("De&lete"));
    addSeparator(mnuPopup, "mnuPopupSeperator2");
    mnuPopupSelectAll = addItem(mnuPopup, "mnuPopupSelectAll", QStringLiteral("Select &All"));
}

// The order of this list is the order from left to right in which the menus were built; the popup
// menu is left out, so item() has to add it.
QList<QMenu *> frmNotePad::menuBarMenus() const
{
    return {mnuFile, mnuEdit, mnuInsert, mnuSearch, mnuOptions, mnuWindow, mnuHelp};
}

// Finds an action by its object name, compared exactly, among the direct entries of each menu.
// Submenus are not entered, the first match wins, and an unknown name gives null. The entries that
// mnuWindow_Click() adds can be found too, but those pointers last only until the Window menu is
// next opened.
QAction *frmNotePad::item(const QString &name) const
{
    for (QMenu *m : menuBarMenus() + QList<QMenu *>{mnuPopup})
        for (QAction *a : m->actions())
            if (a->objectName() == name)
                return a;
    return nullptr;
}

void frmNotePad::connectCommands()
{
    // The signal comes for text put in by code as well as for typing, so both mark the document as
    // modified once its slot is in use.
    connect(RichTextBox1, &QPlainTextEdit::textChanged, this, &frmNotePad::RichTextBox1_Change);
    // The signal carries the old and the new state; Resize() needs just the new one.
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates, Qt::WindowStates now) { Resize(now); });

    connect(mnuFileNew, &QAction::triggered, this, &frmNotePad::mnuFileNew_Click);
    connect(mnuFileOpen, &QAction::triggered, this, &frmNotePad::mnuFileOpen_Click);
    connect(mnuFileClose, &QAction::triggered, this, &frmNotePad::mnuFileClose_Click);
    connect(mnuFileCloseAll, &QAction::triggered, this, &frmNotePad::mnuFileCloseAll_Click);
    connect(mnuFileSave, &QAction::triggered, this, &frmNotePad::mnuFileSave_Click);
    connect(mnuFileSaveAs, &QAction::triggered, this, &frmNotePad::mnuFileSaveAs_Click);
    connect(mnuFileSaveAll, &QAction::triggered, this, &frmNotePad::mnuFileSaveAll_Click);
    connect(mnuFilePrint, &QAction::triggered, this, &frmNotePad::mnuFilePrint_Click);
    connect(mnuFileExit, &QAction::triggered, this, &frmNotePad::mnuFileExit_Click);
    // The index is captured by value, so each action keeps its own number from 1 to 4.
    for (int i = 1; i <= 4; ++i)
        connect(mnuRecentFile[i], &QAction::triggered, this, [this, i] { mnuRecentFile_Click(i); });
    // Runs just before the menu appears, so its marks are right however the bars were switched in
    // the meantime.
    connect(mnuOptions, &QMenu::aboutToShow, this, &frmNotePad::mnuOptions_Click);
    connect(mnuInsertDateTime, &QAction::triggered, this, &frmNotePad::mnuInsertDateTime_Click);
    connect(mnuInsertFile, &QAction::triggered, this, &frmNotePad::mnuInsertFile_Click);
}

void frmNotePad::Load()
{
    Notepad::State &s = Notepad::state();
    // Showing the window below fires windowStateChanged, which ends in Resize(). The lock keeps
    // those changes made by the program from being saved as the user's preference; it is lifted at
    // the end.
    s.SubWindowStateLocked = true;
    // From here on a close goes through the save question and the bookkeeping in closeEvent().
    loaded = true;
    frmMain *main = MainForm();
    // A window already inside an MDI area is not added a second time.
    if (main && !mdiArea())
        main->mdiArea->addSubWindow(this);

    const qint16 wanted = AppSettings().SubWindowState;
    if (wanted == StateMaximized)
        showMaximized();
    else if (wanted == StateMinimized)
        showMinimized();
    else
        show();
    // Cascading moves the other windows too, so it is done just for a window that came up in its
    // normal size.
    if (!isMinimized() && !isMaximized() && main)
        main->mdiArea->cascadeSubWindows();

    if (main && !main->clipboard->text().isEmpty())
        mnuEditPaste->setEnabled(true);

    // The first window loaded lends its editor's font to the shared state; windows loaded later
    // take the font from there, so documents open with the same one.
    if (!s.DocumentFontSet) {
        s.DocumentFont = RichTextBox1->font();
        s.DocumentFontSet = true;
    }
    RichTextBox1->setFont(s.DocumentFont);

    // Mode 1 stands for off and gives the unchecked "Disabled" label; any other value gives the
    // checked "Enabled" one. mnuOptions_Click() repeats this rule, so change both together.
    const bool grabOff = AppSettings().ClipGrabMode == 1;
    mnuOptionsClipGrab->setText(grabOff ? QStringLiteral("Clip Grab &Disabled") : QStringLiteral("Clip Grab &Enabled"));
    mnuOptionsClipGrab->setChecked(!grabOff);

    // The toolbar is shared between the document windows, so it may still show the state of the
    // one used before; a document just loaded starts with nothing to save, cut or copy.
    if (main) {
        main->setToolbarButtonEnabled(frmMain::BtnSave, false);
        main->setToolbarButtonEnabled(frmMain::BtnCut, false);
        main->setToolbarButtonEnabled(frmMain::BtnCopy, false);
    }
    RichTextBox1->setFocus();
    if (main)
        main->showMenusOf(main->ActiveDocument());
    s.SubWindowStateLocked = false;
}

void frmNotePad::Resize(Qt::WindowStates state)
{
    // The editor fills the window through the sub-window's own layout.
    qint16 now = StateNormal;
    // Minimized is tested first because Qt can report a window as minimized and maximized at once.
    if (state & Qt::WindowMinimized)
        now = StateMinimized;
    else if (state & Qt::WindowMaximized)
        now = StateMaximized;
    SettingsRecord &settings = AppSettings();
    // Saves a changed preference for the next Load(), but not a minimized state. With normal
    // stored, maximizing writes maximized; with normal stored, minimizing and restoring writes
    // nothing, since the first is skipped and the second equals the stored value.
    if (now != settings.SubWindowState && now != StateMinimized && !Notepad::state().SubWindowStateLocked) {
        settings.SubWindowState = now;
        ClipboardModule::SaveSettings();
    }
}

void frmNotePad::closeEvent(QCloseEvent *e)
{
    // Without a completed registration there is nothing to ask or to count down. Unload() clears
    // the flag as well, so a second close event cannot lower the open count twice.
    if (!loaded) {
        QMdiSubWindow::closeEvent(e);
        return;
    }
    bool cancel = false;
    QueryUnload(cancel);
    if (cancel) {
        // An ignored close event leaves the window open with its slot and counts untouched.
        e->ignore();
        return;
    }
    // The bookkeeping comes before the base class accepts the event, because acceptance leads to
    // the window's deletion.
    Unload();
    QMdiSubWindow::closeEvent(e);
}

// Decides whether the window may close. It sets cancel to true on Cancel, on a save dialog left
// without a name and on a failed write, and does not touch it otherwise, so the caller must pass
// it in as false.
void frmNotePad::QueryUnload(bool &cancel)
{
    Notepad::state().SubWindowStateLocked = true;
    const int s = slot();
    // An unchanged document closes without a question.
    if (!Notepad::docState(s).Modified)
        return;
    const Prompt::Answer a = Prompt::message(QStringLiteral("Save the changes to ") + caption() + QStringLiteral(" ?"),
                                             Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel);
    RichTextBox1->setFocus();
    if (a == Prompt::Answer::Cancel) {
        cancel = true;
        return;
    }
    if (a == Prompt::Answer::No)
        return;
    // Yes: the window closes only when its text has been written.
    const QString path = Notepad::isUntitled(caption()) ? FileOpen::AskSaveFileName(QStringLiteral("untitled.txt"))
                                                        : caption();
    // Giving up the file dialog counts as Cancel: the user asked for the text to be saved, so the
    // window must not close without it.
    if (path.isEmpty()) {
        cancel = true;
        return;
    }
    RecentFiles::RememberRecentFile(path);
    // The slot tells which document to write. A failed write keeps the window open, as the text
    // exists nowhere else.
    if (!FileOpen::BackupFile(path, s))
        cancel = true;
}

void frmNotePad::Unload()
{
    Notepad::State &st = Notepad::state();
    const int s = slot();
    // Slots count from 1; a number outside the range has no entry to release. Modified is cleared
    // along with the release, so that the slot carries no stale mark.
    if (s >= 1 && s <= Notepad::slotCount()) {
        st.DocStates[s].Free = true;
        st.DocStates[s].Modified = false;
    }
    // Lowers the number that openIfRoom() and mnuRecentFile_Click() compare with the limit, making
    // room for another document.
    --st.OpenDocCount;
    loaded = false;
    // With the last document gone, the toolbar buttons that need one are hidden and the
    // recent-file menus are rebuilt.
    if (!Notepad::AnyDocumentOpen()) {
        if (frmMain *m = MainForm())
            m->setDocumentButtonsVisible(false);
        st.NoDocumentOpen = true;
        RecentFiles::RefreshRecentMenus();
    }
    st.SubWindowStateLocked = true;
}

void frmNotePad::RichTextBox1_Change()
{
    const int s = slot();
    // Text can change while the window holds no slot in use; there is then no entry to mark, and
    // the Save button is left alone.
    if (!Notepad::isInUse(s))
        return;
    Notepad::docState(s).Modified = true;
    if (frmMain *m = MainForm())
        m->setToolbarButtonEnabled(frmMain::BtnSave, true);
}

namespace {

// New and Open of a document window: refused at the limit, then a tick.
void openIfRoom(void (*open)())
{
    // With a limit of 10, a count of 9 still lets the tenth document open, and a count of 10 is
    // refused with the message.
    if (Notepad::state().OpenDocCount < AppSettings().MaxOpenFiles) {
        open();
        RecentFiles::RefreshRecentMenus();
    } else {
        Prompt::message(QStringLiteral("Maximum number of files open!"), Prompt::Icon::Warning);
    }
    if (frmMain *m = MainForm())
        m->Timer1_Timer();
}

} // namespace

void frmNotePad::mnuFileNew_Click() { openIfRoom(&Notepad::NewDocument); }

void frmNotePad::mnuFileOpen_Click() { openIfRoom(&FileOpen::OpenFileCommand); }

void frmNotePad::mnuFileClose_Click()
{
    // The window may be gone once close() returns.
    QPointer<frmMain> m = MainForm();
    // Goes through closeEvent(), so it may ask about saving and be refused. The tick below follows
    // in either case and uses nothing of this window.
    close();
    if (m)
        m->Timer1_Timer();
}

void frmNotePad::mnuFileCloseAll_Click()
{
    // Leaves a request with the main window; no window is closed inside this handler, whose own
    // window would be among them.
    if (frmMain *m = MainForm())
        m->CloseAllPending = true;
}

void frmNotePad::mnuFileSaveAll_Click()
{
    // Left as a request for the main window, in the same way as Close All.
    if (frmMain *m = MainForm())
        m->SaveAllPending = true;
}

void frmNotePad::mnuFileExit_Click()
{
    if (frmMain *m = MainForm())
        m->close();
}

void frmNotePad::mnuFileSave_Click()
{
    // The file dialog runs its own event loop, during which this window or the main one can go
    // away; both pointers then turn null.
    QPointer<frmNotePad> self(this);
    QPointer<frmMain> m = MainForm();
    // An untitled document has no path yet and must ask for one; otherwise the caption is the path
    // written to.
    const QString path = Notepad::isUntitled(caption()) ? FileOpen::AskSaveFileName(QStringLiteral("Untitled.txt"))
                                                        : caption();
    if (self && !path.isEmpty()) {
        FileOpen::BackupFile(path, slot());
        RecentFiles::RememberRecentFile(path);
        // close() passes through closeEvent(), so a document still marked as modified would ask
        // before it goes. The pointer is tested again because the calls above may have let the
        // window be closed.
        if (self && AppSettings().AutoClose)
            close();
    }
    if (m)
        m->Timer1_Timer();
}

void frmNotePad::mnuFileSaveAs_Click()
{
    QPointer<frmNotePad> self(this);
    QPointer<frmMain> m = MainForm();
    QString suggestion = QStringLiteral("Untitled.txt");
    // A document that has a file offers its own file name, with its folder made the current one
    // first; an untitled one offers the fixed name.
    if (!Notepad::isUntitled(caption())) {
        FileOpen::setCurrentDirToFolderOf(caption());
        suggestion = FileOpen::FileNameOf(caption());
    }
    const QString path = FileOpen::AskSaveFileName(suggestion);
    if (self && !path.isEmpty()) {
        FileOpen::BackupFile(path, slot());
        RecentFiles::RememberRecentFile(path);
        if (self && AppSettings().AutoClose)
            close();
    }
    if (m)
        m->Timer1_Timer();
}

// Opens an entry of the recent list. The tests run in a fixed order, each with its own message: a
// missing file is also dropped from the list, then comes the limit, then a file already open. The
// last condition does the opening itself, so the entry moves to the top just when that succeeded.
void frmNotePad::mnuRecentFile_Click(int index)
{
    const QString name = RecentFiles::pathOf(mnuRecentFile[index]);
    if (!FileOpen::FileExists(name)) {
        Prompt::message(name + QStringLiteral(" not found!"), Prompt::Icon::Warning);
        RecentFiles::RemoveRecentFile(index);
    } else if (Notepad::state().OpenDocCount >= AppSettings().MaxOpenFiles) {
        Prompt::message(QStringLiteral("Maximum number of files open!"), Prompt::Icon::Warning);
    } else if (Notepad::IsFileOpen(name)) {
        Prompt::message(name + QStringLiteral(" is already open."), Prompt::Icon::Warning);
    } else if (Notepad::OpenFileInNewWindow(name)) {
        FileOpen::setCurrentDirToFolderOf(name);
        RecentFiles::MoveRecentFileToTop(index);
    }
    // Done after each outcome, since the list may have lost an entry or changed its order.
    RecentFiles::RefreshRecentMenus();
}

void frmNotePad::mnuInsertDateTime_Click()
{
    // Goes in at the caret, or in place of the selection if there is one.
    RichTextBox1->setSelText(FileOpen::dateTimeText(QDateTime::currentDateTime()));
}

void frmNotePad::mnuInsertFile_Click()
{
    const QString name = FileOpen::AskInsertFileName();
    if (name.isEmpty())
        return;
    QString text;
    TextFormat format;
    QString error;
    // A file that cannot be read inserts nothing.
    if (TextFile::read(name, &text, &format, &error))
        RichTextBox1->setSelText(text);
}

void frmNotePad::mnuFilePrint_Click()
{
    // Printing arrives with the print support.
}

void frmNotePad::mnuSearchFind_Click()
{
    // Centred over the main window.
    frmMain *m = MainForm();
    frmFind dlg(m ? static_cast<QWidget *>(m) : this);
    // The selected text is handed over before exec() blocks; with nothing selected it is an empty
    // string.
    dlg.prepare(RichTextBox1->selText());
    dlg.exec();
}

void frmNotePad::mnuOptions_Click()
{
    frmMain *m = MainForm();
    if (m) {
        // Read from the bars themselves, because they belong to the main window and can be
        // switched from elsewhere. setChecked() does not emit triggered, so setting the marks does
        // not run the toggle commands.
        mnuOptionsStatusBar->setChecked(m->StatusBar1->isVisible());
        mnuOptionsToolbar->setChecked(m->Toolbar1->isVisible());
    }
    const bool grabOff = AppSettings().ClipGrabMode == 1;
    mnuOptionsClipGrab->setText(grabOff ? QStringLiteral("Clip Grab &Disabled") : QStringLiteral("Clip Grab &Enabled"));
    mnuOptionsClipGrab->setChecked(!grabOff);
}

// ---- Edit, Search, Options, Window and Help commands; the editor's events ----

namespace {

// Visible document windows that are not minimized, the active one first.
QList<QMdiSubWindow *> tiledWindows(QMdiArea *area)
{
    QList<QMdiSubWindow *> out;
    const QList<QMdiSubWindow *> list = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    // Qt lists the windows in the order they were activated, the latest at the end, so walking
    // backwards puts the active one first.
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if ((*it)->isVisible() && !(*it)->isMinimized())
            out.append(*it);
    return out;
}

QList<QMdiSubWindow *> minimizedWindows(QMdiArea *area)
{
    QList<QMdiSubWindow *> out;
    // Creation order does not change with activation, so the icons keep their sequence from one
    // arrangement to the next.
    for (QMdiSubWindow *w : area->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && w->isMinimized())
            out.append(w);
    return out;
}

// Lines minimized windows up along the bottom, left to right, row above row;
// returns the height their rows take.
int arrangeIcons(QMdiArea *area)
{
    // Example: in a 500 by 600 viewport, three icons of 200 by 30 go to (0, 570), (200, 570) and,
    // since 400 + 200 exceeds 500, to (0, 540) in a new row. The result is 600 - 570 + 30 = 60;
    // without icons it is 0.
    const QRect r = area->viewport()->rect();
    int x = 0;
    // QRect::bottom() is the last pixel row inside the rectangle, so one is added to get the edge
    // the icons stand on.
    int bottom = r.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow *w : minimizedWindows(area)) {
        const QSize size = w->size();
        // The test for x > 0 lets an icon wider than the viewport stay in the row it starts, where
        // wrapping would just leave an empty row below it.
        if (x > 0 && x + size.width() > r.width()) {
            x = 0;
            bottom -= rowHeight;
            rowHeight = 0;
        }
        // Icons in a row may differ in height; the tallest decides how far up the next row begins.
        rowHeight = qMax(rowHeight, size.height());
        w->move(x, bottom - size.height());
        x += size.width();
    }
    return r.bottom() + 1 - bottom + rowHeight;
}

// Stacks the windows top to bottom (horizontal) or side by side (vertical),
// sharing the room the minimized windows leave.
void tile(QMdiArea *area, bool horizontal)
{
    const QList<QMdiSubWindow *> windows = tiledWindows(area);
    // A maximized window must be restored before it can take its share of the area. For a document
    // window this reaches Resize(), so tiling also stores the normal state as the preference
    // unless the lock is held.
    for (QMdiSubWindow *w : windows)
        if (w->isMaximized())
            w->showNormal();
    // Must come before the room is divided, as the height of the icon rows is taken off the
    // bottom.
    const int icons = arrangeIcons(area);
    QRect r = area->viewport()->rect();
    r.setBottom(r.bottom() - icons);
    const int n = int(windows.size());
    // With no windows to tile, n is 0 and the loop body, which divides by n, does not run.
    for (int i = 0; i < n; ++i) {
        if (horizontal) {
            // Both edges are computed from the full height, so rounding leaves no gap: 100 pixels
            // for three windows give edges 0, 33, 66 and 100, hence heights 33, 33 and 34. The
            // 64-bit product cannot overflow before the division.
            const int top = r.top() + int(qint64(r.height()) * i / n);
            const int next = r.top() + int(qint64(r.height()) * (i + 1) / n);
            windows[i]->setGeometry(r.left(), top, r.width(), next - top);
        } else {
            // The same division across the width: each window ends exactly where its neighbour
            // begins.
            const int left = r.left() + int(qint64(r.width()) * i / n);
            const int next = r.left() + int(qint64(r.width()) * (i + 1) / n);
            windows[i]->setGeometry(left, r.top(), next - left, r.height());
        }
    }
}

} // namespace

void frmNotePad::connectEditCommands()
{
    connect(mnuEditUndo, &QAction::triggered, this, &frmNotePad::mnuEditUndo_Click);
    connect(mnuPopupUndo, &QAction::triggered, this, &frmNotePad::mnuEditUndo_Click);
    connect(mnuEditCut, &QAction::triggered, this, &frmNotePad::mnuEditCut_Click);
    connect(mnuPopupCut, &QAction::triggered, this, &frmNotePad::mnuEditCut_Click);
    connect(mnuEditCopy, &QAction::triggered, this, &frmNotePad::mnuEditCopy_Click);
    connect(mnuPopupCopy, &QAction::triggered, this, &frmNotePad::mnuEditCopy_Click);
    connect(mnuEditPaste, &QAction::triggered, this, &frmNotePad::mnuEditPaste_Click);
    connect(mnuPopupPaste, &QAction::triggered, this, &frmNotePad::mnuEditPaste_Click);
    connect(mnuEditDelete, &QAction::triggered, this, &frmNotePad::mnuEditDelete_Click);
    connect(mnuPopupDelete, &QAction::triggered, this, &frmNotePad::mnuEditDelete_Click);
    connect(mnuEditSelectAll, &QAction::triggered, this, &frmNotePad::mnuEditSelectAll_Click);
    connect(mnuPopupSelectAll, &QAction::triggered, this, &frmNotePad::mnuEditSelectAll_Click);

    // The editor emits KeyDown before it handles the key, but KeyUp and MouseUp after it has
    // handled the event; the handlers rely on this order.
    connect(RichTextBox1, &RichTextBox::KeyDown, this, &frmNotePad::RichTextBox1_KeyDown);
    connect(RichTextBox1, &RichTextBox::KeyUp, this, &frmNotePad::RichTextBox1_KeyUp);
    connect(RichTextBox1, &RichTextBox::MouseDown, this, &frmNotePad::RichTextBox1_MouseDown);
    connect(RichTextBox1, &RichTextBox::MouseUp, this, &frmNotePad::RichTextBox1_MouseUp);

    connect(mnuSearchFind, &QAction::triggered, this, &frmNotePad::mnuSearchFind_Click);
    connect(mnuSearchFindNext, &QAction::triggered, this, &frmNotePad::mnuSearchFindNext_Click);
    connect(mnuSearchReplace, &QAction::triggered, this, &frmNotePad::mnuSearchReplace_Click);

    // triggered comes from the user's choice and not from setChecked(), so the refresh in
    // mnuOptions_Click() cannot start a toggle.
    connect(mnuOptionsToolbar, &QAction::triggered, this, [this] { Notepad::ToggleToolbar(this); });
    connect(mnuOptionsStatusBar, &QAction::triggered, this, [this] { Notepad::ToggleStatusBar(this); });
    connect(mnuOptionsClipGrab, &QAction::triggered, this, [this] { Notepad::ToggleClipGrab(this); });
    connect(mnuOptionsClearClipboard, &QAction::triggered, this, &frmNotePad::mnuOptionsClearClipboard_Click);

    connect(mnuWindowCascade, &QAction::triggered, this, &frmNotePad::mnuWindowCascade_Click);
    connect(mnuWindowTileHorizontal, &QAction::triggered, this, &frmNotePad::mnuWindowTileHorizontal_Click);
    connect(mnuWindowTileVertical, &QAction::triggered, this, &frmNotePad::mnuWindowTileVertical_Click);
    connect(mnuWindowArrange, &QAction::triggered, this, &frmNotePad::mnuWindowArrange_Click);
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmNotePad::mnuWindow_Click);

    connect(mnuHelpContents, &QAction::triggered, this, &frmNotePad::mnuHelpContents_Click);
    connect(mnuHelpIndex, &QAction::triggered, this, &frmNotePad::mnuHelpIndex_Click);
}

RichTextBox *frmNotePad::editTarget() const
{
    RichTextBox *e = Notepad::activeEditor();
    // The active editor may belong to another document window; this window's own editor serves
    // when there is none.
    return e ? e : RichTextBox1;
}

void frmNotePad::mnuEditUndo_Click() { editTarget()->undo(); }

void frmNotePad::mnuEditCut_Click() { Notepad::CutSelection(); }

void frmNotePad::mnuEditCopy_Click() { Notepad::CopySelection(); }

void frmNotePad::mnuEditPaste_Click()
{
    Notepad::State &s = Notepad::state();
    // Right after Ctrl+V the editor has pasted by itself.
    if (!s.KeyPastePending)
        Notepad::PasteClipboard();
    // The flag excuses one paste. Left set, it would make the next Paste chosen from a menu do
    // nothing.
    s.KeyPastePending = false;
}

void frmNotePad::mnuEditDelete_Click()
{
    RichTextBox *e = editTarget();
    // Without a selection the character after the caret is selected first, so both cases end in
    // the same removal below. A line break counts as one character here.
    if (e->selLength() == 0) {
        const int at = e->selStart();
        // At the end of the text there is nothing to delete.
        if (at >= e->length())
            return;
        // Both halves of a character outside the basic plane go together.
        const bool pair = e->characterAt(at).isHighSurrogate() && e->characterAt(at + 1).isLowSurrogate();
        // Example: for "a" followed by an emoji, with the caret at 1, positions 1 and 2 hold the
        // two surrogates, so two units are selected. If a high surrogate ends the text,
        // characterAt() gives a null character for the next position and just one unit goes.
        e->setSelection(at, pair ? 2 : 1);
    }
    e->setSelText(QString());
}

void frmNotePad::mnuEditSelectAll_Click()
{
    RichTextBox *e = editTarget();
    e->setSelection(0, e->length());
}

void frmNotePad::RichTextBox1_KeyDown(int keyCode, int shift)
{
    // 2 is Ctrl alone in shiftState(); Ctrl+Shift+V gives 3 and is not taken for a paste.
    if (keyCode == Qt::Key_V && shift == 2) {
        // Set before the editor pastes, as KeyDown comes first. The queued call below runs once
        // the key event is done, finds the flag, skips a second paste and clears it.
        Notepad::state().KeyPastePending = true;
        // The editor claims Ctrl+V before the menu shortcut can fire. Run the
        // command the shortcut stands for once the editor has pasted; a
        // disabled Paste item has no working shortcut, so the flag then stays.
        if (mnuEditPaste->isEnabled())
            QMetaObject::invokeMethod(this, [this] { mnuEditPaste_Click(); }, Qt::QueuedConnection);
    }
    // This still sees the selection from before the key takes effect; the release of the key
    // brings the buttons up to date.
    showSelectionButtons();
}

void frmNotePad::RichTextBox1_KeyUp(int, int) { showSelectionButtons(); }

void frmNotePad::RichTextBox1_MouseDown(int button, int, int x, int y)
{
    // The editor keeps right clicks from its base class, so caret and selection stay as they were
    // for the menu's commands. The coordinates are relative to the viewport and are mapped from
    // there.
    if (button == 2)
        mnuPopup->popup(RichTextBox1->viewport()->mapToGlobal(QPoint(x, y)));
}

void frmNotePad::RichTextBox1_MouseUp(int, int, int, int) { showSelectionButtons(); }

void frmNotePad::showSelectionButtons()
{
    frmMain *m = MainForm();
    if (!m)
        return;
    // Looks at this window's editor, not at editTarget(), since the signals that lead here come
    // from it.
    const bool selection = RichTextBox1->selLength() > 0;
    m->setToolbarButtonEnabled(frmMain::BtnCut, selection);
    m->setToolbarButtonEnabled(frmMain::BtnCopy, selection);
}

void frmNotePad::mnuSearchFindNext_Click()
{
    Notepad::SearchState &st = Notepad::searchState();
    // Nothing has been searched for yet, so the Find dialog opens in place of a search.
    if (st.FindText.isEmpty()) {
        mnuSearchFind_Click();
        return;
    }
    // Without a selection there is no marked match to continue from, so the search is told to
    // begin at the start.
    if (RichTextBox1->selLength() == 0)
        st.FindFromStart = true;
    // The search and the message box may let this window be closed, so the focus is set just if it
    // is still there.
    QPointer<frmNotePad> self(this);
    if (!Notepad::FindNextMatch())
        Prompt::message(QStringLiteral("Cannot find \"") + st.FindText + QStringLiteral("\""));
    if (self)
        RichTextBox1->setFocus();
}

void frmNotePad::mnuSearchReplace_Click()
{
    QPointer<frmNotePad> self(this);
    frmMain *m = MainForm();
    frmFindReplace dlg(m ? static_cast<QWidget *>(m) : this);
    dlg.prepare(RichTextBox1->selText());
    // Offers the replacement kept in the shared search state, so it carries over from one document
    // window to another.
    dlg.Text2->setText(Notepad::searchState().ReplaceText);
    dlg.exec();
    // A grab may have closed this window while the dialog was open.
    if (self)
        RichTextBox1->viewport()->update();
}

void frmNotePad::mnuOptionsClearClipboard_Click()
{
    // Any answer other than Yes leaves the clipboard alone; the focus returns to the editor in
    // either case.
    if (Prompt::message(QStringLiteral("Are you sure?"), Prompt::Icon::None, Prompt::Buttons::YesNo)
        == Prompt::Answer::Yes)
        ClipboardReader::clear();
    RichTextBox1->setFocus();
}

void frmNotePad::mnuWindowCascade_Click()
{
    // mdiArea() is null while the window is not inside an MDI area; the command then does nothing,
    // as do the tile and arrange commands below.
    if (QMdiArea *area = mdiArea())
        area->cascadeSubWindows();
}

void frmNotePad::mnuWindowTileHorizontal_Click()
{
    if (QMdiArea *area = mdiArea())
        tile(area, true);
}

void frmNotePad::mnuWindowTileVertical_Click()
{
    if (QMdiArea *area = mdiArea())
        tile(area, false);
}

void frmNotePad::mnuWindowArrange_Click()
{
    // Moves just the minimized windows; the height returned matters to tile() alone.
    if (QMdiArea *area = mdiArea())
        arrangeIcons(area);
}

void frmNotePad::mnuWindow_Click()
{
    // The list of open documents below the four items, built afresh each time.
    for (QAction *a : std::as_const(windowListItems)) {
        // Taken out of the menu and deleted here, since these entries are made anew at each
        // opening.
        mnuWindow->removeAction(a);
        delete a;
    }
    // Emptied before the early returns below, so that the list cannot keep pointers to deleted
    // actions.
    windowListItems.clear();
    QMdiArea *area = mdiArea();
    frmMain *m = MainForm();
    if (!area)
        return;
    frmNotePad *active = m ? m->ActiveDocument() : nullptr;
    QList<frmNotePad *> docs;
    for (QMdiSubWindow *w : area->subWindowList(QMdiArea::CreationOrder))
        if (auto *doc = qobject_cast<frmNotePad *>(w); doc && doc->isLoaded())
            docs.append(doc);
    if (docs.isEmpty())
        return;
    QAction *sep = mnuWindow->addSeparator();
    sep->setObjectName(QStringLiteral("mnuWindowListSeparator"));
    windowListItems.append(sep);
    for (int i = 0; i < docs.size(); ++i) {
        frmNotePad *doc = docs[i];
        QString caption = doc->caption();
        // Qt menus read a single ampersand as a mnemonic mark; doubled, "R&D.txt" shows as
        // written.
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        const QString number = QString::number(i + 1);
        // The first nine entries get their digit as mnemonic, such as "&1 "; from the tenth on the
        // number is plain, because a mnemonic is a single key and 1 is already taken.
        QAction *a = mnuWindow->addAction(i < 9 ? QLatin1Char('&') + number + QLatin1Char(' ') + caption
                                                : number + QLatin1Char(' ') + caption);
        a->setObjectName(QStringLiteral("mnuWindowList") + number);
        a->setCheckable(true);
        a->setChecked(doc == active);
        // The entry stays in the menu until the next rebuild and may outlive its document; the
        // pointer is then null and the click does nothing.
        QPointer<frmNotePad> target(doc);
        connect(a, &QAction::triggered, this, [target] {
            if (target && target->mdiArea()) {
                target->mdiArea()->setActiveSubWindow(target);
                // Sets the focus on the editor explicitly, so that typing goes into the text of
                // the chosen document.
                target->RichTextBox1->setFocus();
            }
        });
        windowListItems.append(a);
    }
}

void frmNotePad::mnuHelpContents_Click() { Prompt::current().help(15, 0); }

void frmNotePad::mnuHelpIndex_Click() { Prompt::current().help(257, 0); }
