/*
 * Builds the main window and drives the program from a cycle that runs again 100 ms after the last
 * one ends. The constructor only assembles the parts; Load() must follow it to claim the single
 * instance, read the settings, open the first document and run the first cycle, which starts the
 * timer. A cycle refreshes menus and panels, carries out pending Close All and Save All requests,
 * then pastes new clipboard text into a document. Document windows and their states live in the
 * table behind Notepad::state(), indexed by slots from 1. Closing passes through closeEvent(),
 * which closes the documents first, and then Unload(), which emits shutDown().
 */
#include "frmMain.h"

#include "core/FileOpen.h"
#include "core/Notepad.h"
#include "core/RecentFiles.h"
#include "core/ViewToggles.h"
#include "documents/RichTextBox.h"
#include "documents/frmNotePad.h"
#include "platform/AppInfo.h"
#include "platform/ClipboardReader.h"
#include "platform/KeyboardState.h"
#include "platform/MenuItems.h"
#include "platform/Prompt.h"
#include "platform/SingleInstance.h"
#include "settings/ClipboardModule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <new>

using namespace MenuItems;

namespace {

// Set by the constructor and cleared by the destructor, so MainForm() returns null before and
// after the window's life.
frmMain *theMainForm = nullptr;

// A step of the cycle that fails is skipped; the next one still runs.
template<typename F>
void skipOnFailure(F &&step)
{
    // Both handlers are empty, so a failure goes unreported and the rest of that step is dropped.
    // A pending flag that the step clears at its end then stays set, and the request is tried
    // again in the next cycle.
    try {
        step();
    } catch (const std::bad_alloc &) {
    } catch (const std::exception &) {
    }
}

QIcon themed(const char *themeName, const char *resource)
{
    // The resource icon is the fallback for a desktop theme, or a platform without themes, that
    // lacks the named icon.
    return QIcon::fromTheme(QLatin1String(themeName), QIcon(QLatin1String(resource)));
}

} // namespace

frmMain *MainForm() { return theMainForm; }

frmMain::frmMain()
{
    // Set before any part is built, so that code reached from the build methods already gets this
    // window from MainForm().
    theMainForm = this;
    AppInfo::setMainWidget(this);
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(AppInfo::title());
    setWindowIcon(QIcon(QStringLiteral(":/icons/jotwell.png")));

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);
    // QMainWindow would otherwise offer its own pop-up for hiding toolbars, which would bypass
    // Notepad::ToggleToolbar().
    setContextMenuPolicy(Qt::PreventContextMenu);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &frmMain::subWindowActivated);

    clipboard = new ClipboardReader(this);

    // The tray icon is left to Load(), as it needs both the menu built here and the tip text set
    // there.
    buildMenus();
    buildToolbar();
    buildStatusBar();

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setTimerType(Qt::CoarseTimer);
    // The timer is only connected here. Its first start comes at the end of the first
    // Timer1_Timer() call in Load(), once the document table is set up.
    connect(&Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);

    // Filtering on the application object lets key releases update the lock panels whichever
    // widget has the focus.
    qApp->installEventFilter(this);
}

frmMain::~frmMain()
{
    // Events sent during teardown must not reach eventFilter(), which uses the panels and the
    // active document.
    qApp->removeEventFilter(this);
    Timer1.stop();
    // The check leaves the pointer alone if another window has registered itself since.
    if (theMainForm == this)
        theMainForm = nullptr;
}

void frmMain::buildMenus()
{
    mnuFile = addMenu(this, "mnuFile", QStringLiteral("&File"));
    mnuFileNew = addItem(mnuFile, "mnuFileNew", QStringLiteral("&New"), QKeySequence(QStringLiteral("Ctrl+N")));
    mnuFileOpen = addItem(mnuFile, "mnuFileOpen", QStringLiteral("&Open"), QKeySequence(QStringLiteral("Ctrl+O")));
    // Has to come before the connections below, which use entries 1 to 4 of mnuRecentFile. Entry 0
    // stays unused so that the index matches the position in the list.
    RecentFiles::createMenuItems(mnuFile, mnuRecentFile);
    addSeparator(mnuFile, "FileSeparator");
    mnuFileExit = addItem(mnuFile, "mnuFileExit", QStringLiteral("E&xit"));

    mnuOptions = addMenu(this, "mnuOptions", QStringLiteral("&Options"));
    mnuOptionsToolbar = addItem(mnuOptions, "mnuOptionsToolbar", QStringLiteral("&Toolbar"));
    mnuOptionsToolbar->setCheckable(true);
    mnuOptionsStatusBar = addItem(mnuOptions, "mnuOptionsStatusBar", QStringLiteral("Status &Bar"));
    mnuOptionsStatusBar->setCheckable(true);
    mnuOptionsClipGrab = addItem(mnuOptions, "mnuOptionsClipGrab", QStringLiteral("Clip Grab &Enabled"));
    mnuOptionsClipGrab->setCheckable(true);
    mnuOptionsClearClipboard = addItem(mnuOptions, "mnuOptionsClearClipboard", QStringLiteral("&Clear Clipboard"));
    addSeparator(mnuOptions, "optSeparator");
    mnuOptionsSettings = addItem(mnuOptions, "mnuOptionsSettings", QStringLiteral("&Settings"));

    mnuHelp = addMenu(this, "mnuHelp", QStringLiteral("&Help"));
    mnuHelpContents = addItem(mnuHelp, "mnuHelpContents", QStringLiteral("&Contents"));
    mnuHelpIndex = addItem(mnuHelp, "mnuHelpIndex", QStringLiteral("&Index"));
    addSeparator(mnuHelp, "mnuHelpSeperator1");
    mnuHelpAbout = addItem(mnuHelp, "mnuHelpAbout", QStringLiteral("&About"));

    // The tray's pop-up menu; never part of the menu bar.
    mnuSystray = addMenu(this, "mnuSystray", QStringLiteral("&Systray"));
    mnuSysTrayShowJotwell = addItem(mnuSystray, "mnuSysTrayShowJotwell", QStringLiteral("&Show Jotwell"));
    QFont bold = mnuSysTrayShowJotwell->font();
    bold.setBold(true);
    mnuSysTrayShowJotwell->setFont(bold);
    mnuSystray->setDefaultAction(mnuSysTrayShowJotwell);
    addSeparator(mnuSystray, "mnuSystraySeparator1");
    mnuSysTrayEnableDisable = addItem(mnuSystray, "mnuSysTrayEnableDisable", QStringLiteral("&Enable Clip Grab"));
    mnuSystraySettings = addItem(mnuSystray, "mnuSystraySettings", QStringLiteral("&Settings"));
    addSeparator(mnuSystray, "mnuSystraySeparator2");
    mnuSystrayAbout = addItem(mnuSystray, "mnuSystrayAbout", QStringLiteral("&About"));
    addSeparator(mnuSystray, "mnuSystraySeparator3");
    mnuSystrayExit = addItem(mnuSystray, "mnuSystrayExit", QStringLiteral("E&xit"));

    connect(mnuFileNew, &QAction::triggered, this, &frmMain::mnuFileNew_Click);
    connect(mnuFileOpen, &QAction::triggered, this, &frmMain::mnuFileOpen_Click);
    for (int i = 1; i <= 4; ++i)
        connect(mnuRecentFile[i], &QAction::triggered, this, [this, i] { mnuRecentFile_Click(i); });
    // Exit is an ordinary close, so it runs through closeEvent() and a document can still refuse
    // it.
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);
    // Captions and check marks are set just before the menu opens, because the bars and the grab
    // mode can also change by other routes, such as the tray menu.
    connect(mnuOptions, &QMenu::aboutToShow, this, &frmMain::mnuOptions_Click);
    connect(mnuOptionsToolbar, &QAction::triggered, this, [this] { Notepad::ToggleToolbar(this); });
    connect(mnuOptionsStatusBar, &QAction::triggered, this, [this] { Notepad::ToggleStatusBar(this); });
    connect(mnuOptionsClipGrab, &QAction::triggered, this, [this] { Notepad::ToggleClipGrab(this); });
    connect(mnuOptionsClearClipboard, &QAction::triggered, this, &frmMain::mnuOptionsClearClipboard_Click);
    connect(mnuSysTrayShowJotwell, &QAction::triggered, this, [this] {
        if (isMinimized() || !isVisible())
            showNormal();
        raise();
        activateWindow();
    });
    connect(mnuSysTrayEnableDisable, &QAction::triggered, this, [this] { Notepad::ToggleClipGrab(this); });
    connect(mnuSystrayExit, &QAction::triggered, this, &QWidget::close);

    // With no document yet, the bar gets exactly File, Options and Help, whatever it held before.
    showMenusOf(nullptr);
}

void frmMain::buildToolbar()
{
    Toolbar1 = addToolBar(QStringLiteral("Toolbar"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    // The toolbar's built-in show/hide action is switched off, leaving the Options item as the way
    // to toggle it.
    Toolbar1->toggleViewAction()->setEnabled(false);
    Toolbar1->setIconSize(QSize(20, 20));
    struct Button {
        const char *key;
        const char *tip;
        const char *theme;
        const char *resource;
    };
    // The order must match the ToolbarButton enum, since entry i - 1 becomes button i: BtnSave is
    // 3 and takes buttons[2], while BtnSep1 is 4 and takes the null entry buttons[3]. A null key
    // makes a separator. Adding a button also means changing the enum, the bound 11 here and in
    // setToolbarButtonEnabled(), and the size of toolbarButtons.
    const Button buttons[] = {
        {"BtnNew", "New File", "document-new", ":/icons/new.png"},
        {"BtnOpen", "Open File", "document-open", ":/icons/open.png"},
        {"BtnSave", "Save File", "document-save", ":/icons/save.png"},
        {nullptr, nullptr, nullptr, nullptr},
        {"BtnPrint", "Print Current Document", "document-print", ":/icons/print.png"},
        {nullptr, nullptr, nullptr, nullptr},
        {"BtnCut", "Cut", "edit-cut", ":/icons/cut.png"},
        {"BtnCopy", "Copy", "edit-copy", ":/icons/copy.png"},
        {"BtnPaste", "Paste", "edit-paste", ":/icons/paste.png"},
        {nullptr, nullptr, nullptr, nullptr},
        {"BtnFind", "Find", "edit-find", ":/icons/find.png"},
    };
    for (int i = 1; i <= 11; ++i) {
        const Button &b = buttons[i - 1];
        QAction *a = nullptr;
        if (b.key) {
            a = Toolbar1->addAction(themed(b.theme, b.resource), QLatin1String(b.tip));
            a->setObjectName(QLatin1String(b.key));
            a->setToolTip(QLatin1String(b.tip));
            // The lambda captures the index and not b, because the local table is gone by the time
            // a click arrives.
            connect(a, &QAction::triggered, this, [this, i] { Toolbar1_ButtonClick(i); });
        } else {
            a = Toolbar1->addSeparator();
        }
        toolbarButtons[i] = a;
    }
    // Stays disabled until refreshStatus() finds the active document modified.
    toolbarButtons[BtnSave]->setEnabled(false);
}

void frmMain::buildStatusBar()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    const char *tips[] = {"Clipboard grabbing mode", "Number of open documents", "Is current document saved",
                          "Numlock state", "Capslock state", "Insert or Overtype mode", "Document size"};
    // Panels 1 to 3 start empty and get their text from setPanelText(). Panels 4 to 6 keep theirs
    // for good and show their state by being enabled or greyed.
    const char *texts[] = {"", "", "", "NUM", "CAPS", "INS", "0"};
    for (int i = 1; i <= 7; ++i) {
        auto *label = new QLabel(QLatin1String(texts[i - 1]), StatusBar1);
        label->setObjectName(QStringLiteral("Panel") + QString::number(i));
        label->setToolTip(QLatin1String(tips[i - 1]));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        if (i >= 4 && i <= 6)
            label->setAlignment(Qt::AlignCenter);
        if (i == 7)
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        panels[i] = label;
    }
    StatusBar1->addWidget(panels[1]);
    StatusBar1->addWidget(panels[2]);
    // The stretch factor gives this panel the free width, which keeps the permanent ones at the
    // right edge.
    StatusBar1->addWidget(panels[3], 1);
    for (int i = 4; i <= 6; ++i) {
        // All three are measured by the same word, so they come out equally wide. Permanent
        // widgets also stay visible while the status bar shows a temporary message.
        panels[i]->setMinimumWidth(panels[i]->fontMetrics().horizontalAdvance(QStringLiteral("CAPS")) + 12);
        StatusBar1->addPermanentWidget(panels[i]);
    }
    // Room for nine digits, so the panel does not jump in width as a document grows.
    panels[7]->setMinimumWidth(panels[7]->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 12);
    StatusBar1->addPermanentWidget(panels[7]);
}

// Resize() relies on this before hiding the window, since without a visible icon there would be no
// way to bring it back.
bool frmMain::trayAvailable() const { return trayIcon && trayIcon->isVisible(); }

void frmMain::buildTray()
{
    // trayIcon stays null on a desktop without a tray, so every use elsewhere tests it first.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    trayIcon = new QSystemTrayIcon(windowIcon(), this);
    trayIcon->setObjectName(QStringLiteral("TrayIcon"));
    trayIcon->setToolTip(trayTip);
    trayIcon->setContextMenu(mnuSystray);
    connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r != QSystemTrayIcon::DoubleClick)
            return;
        // showNormal() both restores and shows, so the visibility test after it matters only for a
        // window that was hidden without being minimized.
        if (isMinimized())
            showNormal();
        if (!isVisible())
            show();
        raise();
        activateWindow();
    });
    trayIcon->show();
}

bool frmMain::Load()
{
    AlreadyRunning = false;
    instance = std::make_unique<SingleInstance>();
    // The flag has to be set before Unload(), which picks its branch by it: it shows the refusal
    // and emits shutDown() without touching the timer, the tray or the documents.
    if (!instance->tryAcquire()) {
        AlreadyRunning = true;
        Unload();
        return false;
    }

    // Looked up by ClipGrabMode - 1, so mode 1 is off, 2 pastes into the current document and 3
    // into a new one. The order must stay in step with these values.
    GrabModeNames = {QStringLiteral("Off"), QStringLiteral("Paste Current Document"),
                     QStringLiteral("Paste New Document")};

    // Shown normal and centred at the design size (592 x 287 at 96 dpi with the
    // 8-point design font, 13 pixels a line), grown in step with a larger desktop font.
    const qreal scale = qMax<qreal>(1.0, fontMetrics().height() / 13.0);
    // A font height of 26 pixels gives a scale of 2 and a window of 1184 x 574. A height below 13
    // still gives 1, so the window never starts smaller than the design size.
    resize(qRound(592 * scale), qRound(287 * scale));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();

    ClipboardModule::LoadSettings();
    const SettingsRecord &settings = AppSettings();
    StatusBar1->setVisible(settings.StatusBarVisible);
    Toolbar1->setVisible(settings.ToolBarVisible);
    // The state applied here equals the stored one, so the resulting Resize() call finds no
    // difference and writes no settings.
    if (settings.MainWindowState == StateMaximized)
        showMaximized();
    else if (settings.MainWindowState == StateMinimized)
        showMinimized();

    // Must precede buildTray(), which copies it into the icon. refreshStatus() adds the grab
    // mode's name later.
    trayTip = AppInfo::title();
    buildTray();
    showClipGrabState();

    // A default save folder that is gone leaves the home folder current.
    if (!QDir::setCurrent(ClipboardModule::defaultDirectory()))
        QDir::setCurrent(QDir::homePath());

    Notepad::State &table = Notepad::state();
    // Entry 0 of both lists is a filler, so that slot numbers, which start at 1, index them
    // directly.
    table.DocWindows = {nullptr};
    table.DocStates = {DocState{}};
    const int first = Notepad::FindFreeSlot();
    frmNotePad *doc = Notepad::loadWindow(first);
    RecentFiles::RefreshRecentMenus();
    if (settings.GetFileName && doc) {
        // An empty answer falls back to the untitled caption for the slot.
        QString name = FileOpen::AskSaveFileName(QString());
        doc->setCaption(name.isEmpty() ? Notepad::untitledCaption(first) : name);
    }
    // refreshStatus() and clipGrab() both go by this count, so it has to be set before the first
    // cycle.
    table.OpenDocCount = 1;
    setStatusGrabMode();

    // Runs before the first cycle and records the clipboard's generation and text, so that
    // clipGrab() does not paste the same content a second time.
    if (settings.ClipGrabMode != 1)
        startupGrab();

    // Called directly rather than waiting for a tick: it fills the panels at once and starts the
    // timer.
    Timer1_Timer();
    PrintDialogFlags = 264;
    return true;
}

void frmMain::startupGrab()
{
    // The generation is read before the text. If the clipboard changes in between, the next cycle
    // sees a newer generation and looks again, instead of missing the change.
    grabbedGeneration = clipboard->generation();
    const QString text = clipboard->grabbableText();
    LastClipText = text;
    if (text.isEmpty())
        return;
    // Slot 1 holds the document that Load() has just opened.
    frmNotePad *doc = Notepad::window(1);
    if (!doc)
        return;
    doc->RichTextBox1->setSelText(text);
    applySeparator(doc->RichTextBox1, AppSettings().ClipGrabMode);
    if (AppSettings().AutoSave) {
        // Saving can run a dialog, during which the window may be deleted. The QPointer then turns
        // null, and the slot test rules out a slot freed in the meantime.
        QPointer<frmNotePad> guard(doc);
        doc->mnuFileSave_Click();
        if (guard && AppSettings().AutoClose && Notepad::isInUse(1))
            guard->close();
    }
}

void frmMain::Timer1_Timer()
{
    // Stopped on entry and restarted at the end, so ticks do not start a second cycle while a step
    // waits in a dialog, and the 100 ms count from the end of the work. A direct call from a menu
    // handler restarts the wait in the same way.
    Timer1.stop();
    skipOnFailure([this] { refreshStatus(); });
    skipOnFailure([this] {
        if (!CloseAllPending)
            return;
        // The result of close() is ignored: a document that refuses stays open and the loop goes
        // on. slotCount() is read afresh on each pass, as closing can change the table.
        for (int slot = 1; slot <= Notepad::slotCount(); ++slot)
            if (Notepad::isInUse(slot))
                if (frmNotePad *w = Notepad::window(slot))
                    w->close();
        CloseAllPending = false;
    });
    skipOnFailure([this] {
        if (!SaveAllPending)
            return;
        for (int slot = 1; slot <= Notepad::slotCount(); ++slot) {
            if (!Notepad::isInUse(slot) || !Notepad::docState(slot).Modified)
                continue;
            // Both the dialog and the save below can let the window go, so the pointer is tested
            // again after each.
            QPointer<frmNotePad> w = Notepad::window(slot);
            if (!w)
                continue;
            // The caption doubles as the file path once a document has a file.
            QString path = w->caption();
            const bool untitled = Notepad::isUntitled(path);
            // A document that never had a file gets the Save dialog, like Save.
            if (untitled)
                path = FileOpen::AskSaveFileName(QStringLiteral("Untitled.txt"));
            // A cancelled dialog skips this document only; the remaining ones are still saved.
            if (path.isEmpty() || !w)
                continue;
            // Only a document that was untitled is added to the recent files, and only if the save
            // worked. A failed save also keeps AutoClose from closing the window.
            const bool saved = FileOpen::BackupFile(path, slot);
            if (saved && untitled)
                RecentFiles::RememberRecentFile(path);
            if (saved && w && AppSettings().AutoClose)
                w->close();
        }
        // Cleared even if some documents were skipped or failed, or a cancelled dialog would come
        // back with the next cycle.
        SaveAllPending = false;
    });
    skipOnFailure([this] {
        // While grabbing is off, grabbedGeneration stands still. A clipboard change made in that
        // time counts as new once grabbing is on, unless its text equals LastClipText.
        if (AppSettings().ClipGrabMode != 1)
            clipGrab();
    });
    Timer1.start(100);
}

QString frmMain::grabModeName() const
{
    // Mode 2 gives index 1, "Paste Current Document". A mode outside the list, or a call before
    // Load() fills it, gives an empty name.
    const int i = AppSettings().ClipGrabMode - 1;
    return (i >= 0 && i < GrabModeNames.size()) ? GrabModeNames.at(i) : QString();
}

void frmMain::setPanelText(int index, const QString &text)
{
    // The index must be 1 to 7, as entry 0 is null. Unchanged text is left alone because
    // refreshStatus() comes here several times a second and each setText() can cause a new layout.
    QLabel *p = panels[index];
    if (p->text() == text)
        return;
    p->setText(text);
    // The grab mode and the document count are read in full, never clipped.
    if (index == 1 || index == 2)
        p->setMinimumWidth(p->sizeHint().width());
}

void frmMain::setStatusGrabMode()
{
    setPanelText(1, QStringLiteral("Clipboard Grab Mode: ") + grabModeName());
}

void frmMain::setTrayGrabCaption()
{
    mnuSysTrayEnableDisable->setText(AppSettings().ClipGrabMode == 1 ? QStringLiteral("&Enable Clip Grab")
                                                                      : QStringLiteral("&Disable Clip Grab"));
}

void frmMain::showClipGrabState()
{
    // This item names the present state, with a check mark when on, whereas the tray item names
    // the action. mnuOptions_Click() applies the same rule, so the two must be changed together.
    const bool off = AppSettings().ClipGrabMode == 1;
    mnuOptionsClipGrab->setText(off ? QStringLiteral("Clip Grab &Disabled") : QStringLiteral("Clip Grab &Enabled"));
    mnuOptionsClipGrab->setChecked(!off);
    setTrayGrabCaption();
}

void frmMain::refreshStatus()
{
    const QString tip = AppInfo::title() + QStringLiteral(" - ") + grabModeName();
    // The tip is remembered even without a tray, so trayToolTip() stays current.
    if (tip != trayTip) {
        trayTip = tip;
        if (trayIcon)
            trayIcon->setToolTip(tip);
    }
    setTrayGrabCaption();
    setStatusGrabMode();
    const Notepad::State &table = Notepad::state();
    setPanelText(2, QStringLiteral("Number Open Files: ") + QString::number(table.OpenDocCount));
    if (table.OpenDocCount > 0) {
        // Every open document has its own Save item updated below, but only the active one goes on
        // to set the panels, the toolbar and its pop-up items.
        frmNotePad *active = ActiveDocument();
        for (int slot = 1; slot <= Notepad::slotCount(); ++slot) {
            if (!Notepad::isInUse(slot))
                continue;
            frmNotePad *w = Notepad::window(slot);
            if (!w)
                continue;
            const bool modified = table.DocStates[slot].Modified;
            w->mnuFileSave->setEnabled(modified);
            if (w != active)
                continue;
            RichTextBox *editor = w->RichTextBox1;
            setPanelText(7, QString::number(editor->sizeCrLf()));
            setPanelText(3, modified ? QStringLiteral("Unsaved") : QStringLiteral("Saved"));
            toolbarButtons[BtnSave]->setEnabled(modified);
            const bool selection = editor->selLength() > 0;
            toolbarButtons[BtnCut]->setEnabled(selection);
            toolbarButtons[BtnCopy]->setEnabled(selection);
            w->mnuPopupCut->setEnabled(selection);
            w->mnuPopupCopy->setEnabled(selection);
            const bool canPaste = !clipboard->text().isEmpty();
            toolbarButtons[BtnPaste]->setEnabled(canPaste);
            w->mnuPopupPaste->setEnabled(canPaste);
        }
    } else {
        setPanelText(7, QStringLiteral("0"));
        setPanelText(3, QString());
    }
}

void frmMain::bringForward()
{
    // A window already on screen is only raised, so a maximized one stays maximized. One that is
    // minimized or hidden in the tray is restored first.
    if (isMinimized() || !isVisible()) {
        showNormal();
        show();
    }
    raise();
    activateWindow();
}

void frmMain::applySeparator(RichTextBox *editor, int mode)
{
    // Every grab ends with a blank (current document) or a full stop (new document).
    const QChar sep = mode == 3 ? QLatin1Char('.') : QLatin1Char(' ');
    // The character before the insertion point is the last one just inserted, so a separator is
    // not doubled: in mode 2 "abc" becomes "abc " while "abc " stays as it is, and in mode 3 "abc"
    // becomes "abc.".
    if (editor->characterAt(editor->selStart() - 1) != sep)
        editor->setSelText(QString(sep));
}

void frmMain::clipGrab()
{
    if (clipboard->generation() == grabbedGeneration)
        return; // nothing changed since the last look
    // Taken before the text, as in startupGrab(), so that a change arriving in between is noticed
    // next time.
    grabbedGeneration = clipboard->generation();
    const QString text = clipboard->grabbableText();
    // Text equal to the last grab is passed over even when it was copied anew.
    if (text.isEmpty() || text == LastClipText)
        return;
    // Remembered before any document is touched, so a failure further down does not bring the same
    // text back in every cycle.
    LastClipText = text;
    bringForward();

    const SettingsRecord &settings = AppSettings();
    // A copy, so the whole grab keeps one mode even if the settings change while a message is
    // open.
    const int mode = settings.ClipGrabMode;
    Notepad::State &table = Notepad::state();
    // With nothing open, a document is created in either paste mode, since the text needs
    // somewhere to go.
    if (table.OpenDocCount < 1) {
        Notepad::NewDocument();
        RecentFiles::RefreshRecentMenus();
    } else if (mode == 3) {
        if (table.OpenDocCount < settings.MaxOpenFiles) {
            Notepad::NewDocument();
            RecentFiles::RefreshRecentMenus();
        } else {
            // After the warning the grab still goes ahead: with a limit of 5 and 5 documents open,
            // the text goes into the active one and ends with a full stop.
            Prompt::message(QStringLiteral("Maximum number of files open"), Prompt::Icon::Warning);
        }
    }
    // Asked only now, so that a document created above is the one that receives the text.
    frmNotePad *doc = ActiveDocument();
    if (!doc)
        return;
    // The text that was grabbed goes in, even if the clipboard changed meanwhile.
    doc->RichTextBox1->setSelText(text);
    applySeparator(doc->RichTextBox1, mode);
    if (AppSettings().AutoSave)
        if (frmNotePad *active = ActiveDocument())
            active->mnuFileSave_Click();
}

frmNotePad *frmMain::ActiveDocument() const
{
    // The remembered window comes first because QMdiArea can report no current window, for
    // instance when the program loses activation. isLoaded() passes over windows that are no
    // longer in use.
    if (activeDoc && activeDoc->isLoaded())
        return activeDoc;
    if (auto *w = qobject_cast<frmNotePad *>(mdiArea->currentSubWindow()); w && w->isLoaded())
        return w;
    const QList<QMdiSubWindow *> list = mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    // The activation history runs from the oldest to the newest, so walking it backwards finds the
    // most recently used document.
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if (auto *w = qobject_cast<frmNotePad *>(*it); w && w->isLoaded())
            return w;
    return nullptr;
}

void frmMain::subWindowActivated(QMdiSubWindow *w)
{
    // A null w leaves activeDoc as it was. The menus below therefore follow ActiveDocument()
    // rather than w, and do not change when the program merely loses activation.
    if (auto *doc = qobject_cast<frmNotePad *>(w); doc && doc->isLoaded())
        activeDoc = doc;
    showMenusOf(ActiveDocument());
    updateKeyboardPanels();
}

void frmMain::showMenusOf(frmNotePad *doc)
{
    QList<QMenu *> wanted = doc ? doc->menuBarMenus() : QList<QMenu *>{mnuFile, mnuOptions, mnuHelp};
    QList<QAction *> current = menuBar()->actions();
    // Compares the bar entry by entry and rebuilds it only on a difference, which spares a redraw
    // on each activation.
    bool same = current.size() == wanted.size();
    for (int i = 0; same && i < wanted.size(); ++i)
        same = current.at(i) == wanted.at(i)->menuAction();
    if (same)
        return;
    // Removes the entries only; QMenuBar does not own the menus added to it, so they can be put
    // back later.
    menuBar()->clear();
    for (QMenu *m : wanted)
        menuBar()->addMenu(m);
}

void frmMain::setToolbarButtonEnabled(int index, bool enabled)
{
    if (index >= 1 && index <= 11 && toolbarButtons[index])
        toolbarButtons[index]->setEnabled(enabled);
}

void frmMain::setDocumentButtonsVisible(bool visible)
{
    // The range takes in the separators between these buttons. New and Open lie before it and stay
    // visible.
    for (int i = BtnSave; i <= BtnFind; ++i)
        toolbarButtons[i]->setVisible(visible);
}

// One button stands for the group, as they are switched together. An action's visibility is
// separate from its toolbar's, so hiding the toolbar does not alter the answer.
bool frmMain::documentButtonsVisible() const { return toolbarButtons[BtnSave]->isVisible(); }

void frmMain::updateKeyboardPanels()
{
    const KeyboardState::Locks locks = KeyboardState::locks();
    // An enabled panel means the lock is on and a greyed one that it is off. INS is greyed in
    // overtype mode and stays enabled when there is no document.
    panels[4]->setEnabled(locks.numLock);
    panels[5]->setEnabled(locks.capsLock);
    frmNotePad *doc = ActiveDocument();
    panels[6]->setEnabled(!(doc && doc->RichTextBox1->overwriteMode()));
}

bool frmMain::eventFilter(QObject *watched, QEvent *e)
{
    // Acts on release, when the press has already changed the lock or the editor's overtype mode.
    // The event is only observed and still goes on to its receiver.
    if (e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_Insert)
            updateKeyboardPanels();
    } else if (e->type() == QEvent::ApplicationStateChange && watched == qApp) {
        // Lock keys may have been pressed while another program had the focus, and those releases
        // never arrived here.
        updateKeyboardPanels();
    }
    return QMainWindow::eventFilter(watched, e);
}

void frmMain::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        Resize();
}

void frmMain::Resize()
{
    if (isMinimized()) {
        // Into the tray, but only when there is a tray to come back from.
        if (trayAvailable())
            QTimer::singleShot(0, this, [this] {
                // Hiding is put off until the state change has been handled, and the window may
                // have been restored by then, so the state is tested again.
                if (isMinimized())
                    hide();
            });
        // Returns before the comparison below, so being minimized is not recorded and the stored
        // normal or maximized state remains.
        return;
    }
    const qint16 state = isMaximized() ? StateMaximized : StateNormal;
    SettingsRecord &settings = AppSettings();
    // Settings are written only when the state differs from the stored one, not on each change
    // event.
    if (state != settings.MainWindowState) {
        settings.MainWindowState = state;
        ClipboardModule::SaveSettings();
    }
}

void frmMain::closeEvent(QCloseEvent *e)
{
    // Once Unload() has finished, any further close event is accepted without going through the
    // documents again.
    if (unloaded) {
        e->accept();
        return;
    }
    for (int slot = 1; slot <= Notepad::slotCount(); ++slot) {
        if (!Notepad::isInUse(slot))
            continue;
        frmNotePad *w = Notepad::window(slot);
        // The first document that refuses ends the attempt and keeps the program running, but
        // those closed before it stay closed.
        if (w && !w->close()) {
            e->ignore();
            return;
        }
    }
    // Goes by the document table rather than the results of close(), because Unload() does nothing
    // while a document is still open.
    if (Notepad::AnyDocumentOpen()) {
        e->ignore();
        return;
    }
    Unload();
    e->accept();
}

void frmMain::Unload()
{
    // The refused start has no cycle or tray to wind down, so only the message and the signal are
    // needed.
    if (AlreadyRunning) {
        Prompt::message(AppInfo::title() + QStringLiteral(" already running!"), Prompt::Icon::Critical);
        emit shutDown();
        return;
    }
    if (Notepad::AnyDocumentOpen())
        return;
    Timer1.stop();
    if (trayIcon)
        trayIcon->hide();
    // Set before shutDown() is emitted, so that a close event raised by its receivers is accepted
    // at once.
    unloaded = true;
    // The claim is given up before the signal, so a new copy can start while this one ends.
    // instance is null if Load() never ran.
    if (instance)
        instance->release();
    emit shutDown();
}

void frmMain::Toolbar1_ButtonClick(int index)
{
    // Read once for the whole click: with the document buttons hidden, every case from Save onward
    // does nothing.
    const bool docButtons = documentButtonsVisible();
    frmNotePad *doc = ActiveDocument();
    switch (index) {
    case BtnNew:
    case BtnOpen:
        // Tested before either command, so with a limit of 5 a click at 5 open documents brings
        // only the warning.
        if (Notepad::state().OpenDocCount >= AppSettings().MaxOpenFiles) {
            Prompt::message(QStringLiteral("Maximum number of files open"), Prompt::Icon::Warning);
        } else if (index == BtnNew) {
            Notepad::NewDocument();
            RecentFiles::RefreshRecentMenus();
        } else {
            FileOpen::OpenFileCommand();
        }
        // Runs a cycle at once, so the panels show the new document without waiting for the next
        // tick.
        Timer1_Timer();
        break;
    case BtnSave:
        if (docButtons && doc) {
            doc->mnuFileSave_Click();
            // Greyed immediately; the next refresh sets it again from the Modified flag, which
            // brings it back if the document is still unsaved.
            toolbarButtons[BtnSave]->setEnabled(false);
        }
        break;
    case BtnPrint:
        if (docButtons && doc)
            doc->mnuFilePrint_Click();
        break;
    case BtnCut:
        if (docButtons)
            Notepad::CutSelection();
        break;
    case BtnCopy:
        if (docButtons)
            Notepad::CopySelection();
        break;
    case BtnPaste:
        if (docButtons)
            Notepad::PasteClipboard();
        break;
    case BtnFind:
        if (docButtons && doc)
            doc->mnuSearchFind_Click();
        break;
    default:
        break;
    }
}

void frmMain::mnuFileNew_Click()
{
    Notepad::NewDocument();
    RecentFiles::RefreshRecentMenus();
    Timer1_Timer();
}

void frmMain::mnuFileOpen_Click()
{
    FileOpen::OpenFileCommand();
    Timer1_Timer();
}

void frmMain::mnuRecentFile_Click(int index)
{
    // Taken before the list is changed, since both branches still need the path while entries move
    // or go.
    const QString path = RecentFiles::pathOf(mnuRecentFile[index]);
    if (FileOpen::FileExists(path)) {
        // If opening fails, the list keeps its order and the current folder stays the same.
        if (Notepad::OpenFileInNewWindow(path)) {
            FileOpen::setCurrentDirToFolderOf(path);
            RecentFiles::MoveRecentFileToTop(index);
            setDocumentButtonsVisible(true);
            Notepad::state().NoDocumentOpen = false;
        }
    } else {
        Prompt::message(path + QStringLiteral(" not found!"), Prompt::Icon::Warning);
        // A file that is gone loses its entry, so the same choice cannot fail twice. The refresh
        // below then updates the menus for either outcome.
        RecentFiles::RemoveRecentFile(index);
    }
    RecentFiles::RefreshRecentMenus();
    Timer1_Timer();
}

void frmMain::mnuOptions_Click()
{
    // Read from the widgets themselves rather than the settings, so the marks match what is on
    // screen.
    mnuOptionsStatusBar->setChecked(StatusBar1->isVisible());
    mnuOptionsToolbar->setChecked(Toolbar1->isVisible());
    const bool off = AppSettings().ClipGrabMode == 1;
    mnuOptionsClipGrab->setText(off ? QStringLiteral("Clip Grab &Disabled") : QStringLiteral("Clip Grab &Enabled"));
    mnuOptionsClipGrab->setChecked(!off);
}

void frmMain::mnuOptionsClearClipboard_Click()
{
    // Clearing needs an explicit Yes; any other answer leaves the clipboard alone.
    if (Prompt::message(QStringLiteral("Are you sure?"), Prompt::Icon::None, Prompt::Buttons::YesNo)
        == Prompt::Answer::Yes)
        ClipboardReader::clear();
    activateWindow();
}
