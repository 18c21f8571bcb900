#include "frmNotePad.h"

#include "app/frmMain.h"
#include "core/FileOpen.h"
#include "core/Notepad.h"
#include "core/RecentFiles.h"
#include "documents/RichTextBox.h"
#include "platform/ClipboardReader.h"
#include "platform/Prompt.h"
#include "settings/ClipboardModule.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

namespace {

QAction *addItem(QMenu *menu, const char *name, const QString &caption,
                 const QKeySequence &shortcut = QKeySequence())
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

QAction *addSeparator(QMenu *menu, const char *name)
{
    QAction *a = menu->addSeparator();
    a->setObjectName(QLatin1String(name));
    return a;
}

QMenu *addMenu(QWidget *owner, const char *name, const QString &caption)
{
    auto *m = new QMenu(caption, owner);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name));
    return m;
}

} // namespace

frmNotePad::frmNotePad(QWidget *parent)
    : QMdiSubWindow(parent)
{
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
    buildMenus();
    connectCommands();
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
    RecentFiles::createMenuItems(mnuFile, mnuRecentFile);
    addSeparator(mnuFile, "mnuFSep3");
    mnuFileExit = addItem(mnuFile, "mnuFileExit", QStringLiteral("E&xit"));

    mnuEdit = addMenu(this, "mnuEdit", QStringLiteral("&Edit"));
    mnuEditUndo = addItem(mnuEdit, "mnuEditUndo", QStringLiteral("&Undo"));
    addSeparator(mnuEdit, "mnuESep1");
    mnuEditCut = addItem(mnuEdit, "mnuEditCut", QStringLiteral("Cu&t"), QKeySequence(QStringLiteral("Ctrl+X")));
    mnuEditCopy = addItem(mnuEdit, "mnuEditCopy", QStringLiteral("&Copy"), QKeySequence(QStringLiteral("Ctrl+C")));
    mnuEditPaste = addItem(mnuEdit, "mnuEditPaste", QStringLiteral("&Paste"), QKeySequence(QStringLiteral("Ctrl+V")));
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

QList<QMenu *> frmNotePad::menuBarMenus() const
{
    return {mnuFile, mnuEdit, mnuInsert, mnuSearch, mnuOptions, mnuWindow, mnuHelp};
}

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
    connect(RichTextBox1, &QPlainTextEdit::textChanged, this, &frmNotePad::RichTextBox1_Change);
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
    for (int i = 1; i <= 4; ++i)
        connect(mnuRecentFile[i], &QAction::triggered, this, [this, i] { mnuRecentFile_Click(i); });
    connect(mnuOptions, &QMenu::aboutToShow, this, &frmNotePad::mnuOptions_Click);
    connect(mnuInsertDateTime, &QAction::triggered, this, &frmNotePad::mnuInsertDateTime_Click);
    connect(mnuInsertFile, &QAction::triggered, this, &frmNotePad::mnuInsertFile_Click);
}

void frmNotePad::Load()
{
    Notepad::State &s = Notepad::state();
    s.SubWindowStateLocked = true;
    loaded = true;
    frmMain *main = MainForm();
    if (main && !mdiArea())
        main->mdiArea->addSubWindow(this);

    const qint16 wanted = AppSettings().SubWindowState;
    if (wanted == StateMaximized)
        showMaximized();
    else if (wanted == StateMinimized)
        showMinimized();
    else
        show();
    if (!isMinimized() && !isMaximized() && main)
        main->mdiArea->cascadeSubWindows();

    if (main && !main->clipboard->text().isEmpty())
        mnuEditPaste->setEnabled(true);

    if (!s.DocumentFontSet) {
        s.DocumentFont = RichTextBox1->font();
        s.DocumentFontSet = true;
    }
    RichTextBox1->setFont(s.DocumentFont);

    const bool grabOff = AppSettings().ClipGrabMode == 1;
    mnuOptionsClipGrab->setText(grabOff ? QStringLiteral("Clip Grab &Disabled") : QStringLiteral("Clip Grab &Enabled"));
    mnuOptionsClipGrab->setChecked(!grabOff);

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
    if (state & Qt::WindowMinimized)
        now = StateMinimized;
    else if (state & Qt::WindowMaximized)
        now = StateMaximized;
    SettingsRecord &settings = AppSettings();
    if (now != settings.SubWindowState && now != StateMinimized && !Notepad::state().SubWindowStateLocked) {
        settings.SubWindowState = now;
        ClipboardModule::SaveSettings();
    }
}

void frmNotePad::closeEvent(QCloseEvent *e)
{
    if (!loaded) {
        QMdiSubWindow::closeEvent(e);
        return;
    }
    bool cancel = false;
    QueryUnload(cancel);
    if (cancel) {
        e->ignore();
        return;
    }
    Unload();
    QMdiSubWindow::closeEvent(e);
}

void frmNotePad::QueryUnload(bool &cancel)
{
    Notepad::state().SubWindowStateLocked = true;
    const int s = slot();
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
    if (path.isEmpty()) {
        cancel = true;
        return;
    }
    RecentFiles::RememberRecentFile(path);
    if (!FileOpen::BackupFile(path, s))
        cancel = true;
}

void frmNotePad::Unload()
{
    Notepad::State &st = Notepad::state();
    const int s = slot();
    if (s >= 1 && s <= Notepad::slotCount()) {
        st.DocStates[s].Free = true;
        st.DocStates[s].Modified = false;
    }
    --st.OpenDocCount;
    loaded = false;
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
    if (!Notepad::isInUse(s))
        return;
    Notepad::docState(s).Modified = true;
    if (frmMain *m = MainForm())
        m->setToolbarButtonEnabled(frmMain::BtnSave, true);
}

void frmNotePad::mnuFileNew_Click()
{
    if (Notepad::state().OpenDocCount < AppSettings().MaxOpenFiles) {
        Notepad::NewDocument();
        RecentFiles::RefreshRecentMenus();
    } else {
        Prompt::message(QStringLiteral("Maximum number of files open!"), Prompt::Icon::Warning);
    }
    if (frmMain *m = MainForm())
        m->Timer1_Timer();
}

void frmNotePad::mnuFileOpen_Click()
{
    if (Notepad::state().OpenDocCount < AppSettings().MaxOpenFiles) {
        FileOpen::OpenFileCommand();
        RecentFiles::RefreshRecentMenus();
    } else {
        Prompt::message(QStringLiteral("Maximum number of files open!"), Prompt::Icon::Warning);
    }
    if (frmMain *m = MainForm())
        m->Timer1_Timer();
}

void frmNotePad::mnuFileClose_Click()
{
    // The window may be gone once close() returns.
    QPointer<frmMain> m = MainForm();
    close();
    if (m)
        m->Timer1_Timer();
}

void frmNotePad::mnuFileCloseAll_Click()
{
    if (frmMain *m = MainForm())
        m->CloseAllPending = true;
}

void frmNotePad::mnuFileSaveAll_Click()
{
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
    QPointer<frmNotePad> self(this);
    QPointer<frmMain> m = MainForm();
    const QString path = Notepad::isUntitled(caption()) ? FileOpen::AskSaveFileName(QStringLiteral("Untitled.txt"))
                                                        : caption();
    if (self && !path.isEmpty()) {
        FileOpen::BackupFile(path, slot());
        RecentFiles::RememberRecentFile(path);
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
    RecentFiles::RefreshRecentMenus();
}

void frmNotePad::mnuInsertDateTime_Click()
{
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
    // The Find dialog arrives with the search support.
}

void frmNotePad::mnuOptions_Click()
{
    frmMain *m = MainForm();
    if (m) {
        mnuOptionsStatusBar->setChecked(m->StatusBar1->isVisible());
        mnuOptionsToolbar->setChecked(m->Toolbar1->isVisible());
    }
    const bool grabOff = AppSettings().ClipGrabMode == 1;
    mnuOptionsClipGrab->setText(grabOff ? QStringLiteral("Clip Grab &Disabled") : QStringLiteral("Clip Grab &Enabled"));
    mnuOptionsClipGrab->setChecked(!grabOff);
}
