/*
 * Runs the program around one main window: it routes menu, toolbar and tray commands to the
 * document manager and repeats a short cycle that refreshes the display, carries out pending Close
 * All and Save All requests and looks at the clipboard. The constructor only builds and connects;
 * start() then takes the instance lock, shows the window, loads the settings, makes the first
 * document and starts the cycle. Display code reads its state afresh from the settings and the
 * active document, so it can be called at any time after construction. Closing runs through
 * closeEvent(), which asks its questions before closing anything, and ends in finish(), which
 * gives up the lock and announces the shutdown.
 */
#include "MainWindow.h"

#include "app/ClipGrabber.h"
#include "app/DocumentManager.h"
#include "app/RecoveryOffer.h"
#include "app/StatusPanels.h"
#include "app/TrayIcon.h"
#include "app/WindowArrangement.h"
#include "core/FilePaths.h"
#include "core/RecentFileStore.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/SettingsDialog.h"
#include "documents/DocumentPrinter.h"
#include "documents/TextEditor.h"
#include "platform/AppInfo.h"
#include "platform/ClipboardReader.h"
#include "platform/KeyboardState.h"
#include "platform/HelpRequest.h"
#include "platform/Prompt.h"
#include "platform/HandOff.h"
#include "platform/SingleInstance.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <new>

namespace {

// Room left for the window manager's frame before it is known.
const QMargins FrameAllowance(8, 32, 8, 8);
// How long the window manager gets to frame a new window.
constexpr int FrameSettleMs = 300;

// A step of the cycle that fails is skipped; the next one still runs.
template<typename F>
void skipOnFailure(F &&step)
{
    // A pending request is cleared at the end of its step, so a step that throws earlier is tried
    // again on the next turn. Exceptions not derived from std::exception still pass through.
    try {
        step();
    } catch (const std::bad_alloc &) {
    } catch (const std::exception &) {
    }
}

} // namespace

MainWindow::MainWindow()
    : m_actions(this)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(AppInfo::title());
    setWindowIcon(QIcon::fromTheme(QStringLiteral("jotwell"), QIcon(QStringLiteral(":/icons/jotwell.png"))));

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    setContextMenuPolicy(Qt::PreventContextMenu);

    // The manager and the grabber receive these objects as pointers, so the order of creation
    // follows what each one needs.
    m_clipboard = new ClipboardReader(this);
    m_recentFiles = new RecentFileStore(this);
    m_documents = new DocumentManager(m_mdiArea, m_clipboard, m_recentFiles, this);
    m_grabber = new ClipGrabber(m_clipboard, m_documents, this);

    DocumentContext &shared = m_documents->context();
    shared.fileCommands = m_actions;
    shared.trailingMenus = m_actions.documentMenus;
    // The context gets a bare pointer; ownership stays with m_printer, which must therefore
    // outlast the windows that print.
    m_printer = std::make_unique<DocumentPrinter>();
    shared.printer = m_printer.get();

    buildToolbar();
    m_status = new StatusPanels(statusBar());
    connectActions();
    connectDocuments();
    // With no document yet, null selects the main window's own menus.
    showMenusOf(nullptr);

    m_cycleTimer.setObjectName(QStringLiteral("Timer1"));
    m_cycleTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_cycleTimer, &QTimer::timeout, this, &MainWindow::runCycle);
    // Caps Lock and Num Lock are seen wherever the focus is.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    // Removed here and not left to the QObject destructor, which runs after this class's members
    // are gone while eventFilter() still uses them.
    qApp->removeEventFilter(this);
    m_cycleTimer.stop();
}

void MainWindow::buildToolbar()
{
    m_toolBar = addToolBar(tr("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    // With the built-in toggle disabled, the toolbar is shown and hidden through the
    // toolBarVisible setting, which showSettings() applies.
    m_toolBar->toggleViewAction()->setEnabled(false);
    m_toolBar->setIconSize(QSize(20, 20));
    const AppActions &a = m_actions;
    m_toolBar->addActions({a.toolNew, a.toolOpen, a.toolSave});
    m_toolBar->addSeparator();
    m_toolBar->addAction(a.toolPrint);
    m_toolBar->addSeparator();
    m_toolBar->addActions({a.toolCut, a.toolCopy, a.toolPaste});
    m_toolBar->addSeparator();
    m_toolBar->addAction(a.toolFind);
}

QLabel *MainWindow::panel(int number) const { return m_status->panel(number); }

// False until start() has built the tray icon, so minimising before that does not hide the window.
bool MainWindow::trayAvailable() const { return m_tray && m_tray->isAvailable(); }

QSystemTrayIcon *MainWindow::trayIcon() const { return m_tray ? m_tray->icon() : nullptr; }

void MainWindow::buildTray()
{
    // Takes m_trayTip as it stands, so start() sets the tip before calling this.
    m_tray = new TrayIcon(windowIcon(), m_actions.trayMenu, this);
    m_tray->setToolTip(m_trayTip);
    connect(m_tray, &TrayIcon::doubleClicked, this, &MainWindow::comeToFront);
}

// True means a modal dialog was open and has been brought up, so the caller must not open another
// or go on closing. False means nothing was touched. The owner window is shown before the dialog,
// because a dialog cannot usefully appear over a hidden owner.
bool MainWindow::raiseOpenDialog()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    // The window it belongs to shows with it; a minimised dialog comes back.
    if (isMinimized() || !isVisible())
        showNormal();
    if (modal->isMinimized())
        modal->showNormal();
    modal->show();
    modal->raise();
    modal->activateWindow();
    return true;
}

void MainWindow::showSettingsDialog()
{
    if (raiseOpenDialog())
        return;
    // exec() returns once the dialog is closed; the tab is read after that, so the next call in
    // this run opens on the same one.
    SettingsDialog dialog(this, m_settingsTab);
    dialog.exec();
    m_settingsTab = dialog.currentTab();
}

void MainWindow::showAboutDialog()
{
    if (raiseOpenDialog())
        return;
    AboutDialog dialog(this);
    dialog.exec();
}

// The toggles for toolbar, status bar and clip grab change only the settings. The display follows
// through the store's changed signal, connected to showSettings() below, so a change made
// elsewhere shows in the same way.
void MainWindow::connectActions()
{
    const AppActions &a = m_actions;
    connect(a.newFile, &QAction::triggered, this, &MainWindow::newDocument);
    connect(a.open, &QAction::triggered, this, &MainWindow::openDocument);
    // Entries are numbered from 1, and i is captured by value so that each action keeps its own
    // number.
    for (int i = 1; i <= 4; ++i)
        connect(a.recentFiles[i], &QAction::triggered, this, [this, i] { openRecentFile(i); });
    // Both only take note: the next cycle does the work.
    connect(a.closeAll, &QAction::triggered, this, [this] { m_closeAllPending = true; });
    connect(a.saveAll, &QAction::triggered, this, [this] { m_saveAllPending = true; });
    // From the tray a dialog may be open: it is answered first, the program goes on.
    connect(a.exit, &QAction::triggered, this, [this] {
        if (!raiseOpenDialog())
            close();
    });

    connect(a.toolbar, &QAction::triggered, this,
            [] { settings().update([](Settings &s) { s.toolBarVisible = !s.toolBarVisible; }); });
    connect(a.statusBar, &QAction::triggered, this,
            [] { settings().update([](Settings &s) { s.statusBarVisible = !s.statusBarVisible; }); });
    const auto toggleGrab = [] {
        // Off becomes a new document for every grab; either grabbing mode becomes off.
        settings().update([](Settings &s) { s.grabMode = s.grabbing() ? GrabMode::Off : GrabMode::PasteNew; });
    };
    connect(a.clipGrab, &QAction::triggered, this, toggleGrab);
    connect(a.trayClipGrab, &QAction::triggered, this, toggleGrab);
    connect(a.clearClipboard, &QAction::triggered, this, &MainWindow::clearClipboard);
    connect(a.font, &QAction::triggered, this, [this] {
        // The dialog opens on the current editor's font.
        DocumentWindow *doc = m_documents->activeDocument();
        if (const auto font = Prompt::current().font(doc ? doc->editor()->font() : m_documents->documentFont()))
            m_documents->setDocumentFont(*font);
    });

    connect(a.cascade, &QAction::triggered, m_mdiArea, &QMdiArea::cascadeSubWindows);
    connect(a.tileHorizontal, &QAction::triggered, this, [this] { WindowArrangement::tile(m_mdiArea, true); });
    connect(a.tileVertical, &QAction::triggered, this, [this] { WindowArrangement::tile(m_mdiArea, false); });
    connect(a.arrangeIcons, &QAction::triggered, this, [this] { WindowArrangement::arrangeIcons(m_mdiArea); });
    connect(a.windowMenu, &QMenu::aboutToShow, this, &MainWindow::fillWindowMenu);
    connect(a.settings, &QAction::triggered, this, &MainWindow::showSettingsDialog);
    connect(a.about, &QAction::triggered, this, &MainWindow::showAboutDialog);
    connect(a.helpContents, &QAction::triggered, this, [] { Prompt::current().help(HelpRequest::ShowContents, 0); });
    connect(a.helpIndex, &QAction::triggered, this, [] { Prompt::current().help(HelpRequest::ShowIndex, 0); });
    connect(a.showWindow, &QAction::triggered, this, &MainWindow::comeToFront);

    connect(a.toolNew, &QAction::triggered, this, [this] { openFromToolbar(&DocumentManager::newDocument); });
    connect(a.toolOpen, &QAction::triggered, this, [this] { openFromToolbar(&DocumentManager::openFileCommand); });
    // The other buttons act on the active document, and only while documents are shown.
    const auto onActive = [this](void (DocumentWindow::*command)()) {
        // The document is looked up at the click, not when the connection is made, so one
        // connection serves whichever document is active.
        return [this, command] {
            if (DocumentWindow *doc = m_documents->activeDocument(); doc && m_actions.toolSave->isVisible())
                (doc->*command)();
        };
    };
    // The captured command runs first; the toolbar is updated straight after, so the Save button
    // reflects the result without waiting for the next cycle.
    connect(a.toolSave, &QAction::triggered, this, [this, save = onActive(&DocumentWindow::save)] {
        save();
        updateToolbar();
    });
    connect(a.toolPrint, &QAction::triggered, this, onActive(&DocumentWindow::print));
    connect(a.toolCut, &QAction::triggered, this, onActive(&DocumentWindow::cut));
    connect(a.toolCopy, &QAction::triggered, this, onActive(&DocumentWindow::copy));
    connect(a.toolPaste, &QAction::triggered, this, onActive(&DocumentWindow::pasteClipboard));
    connect(a.toolFind, &QAction::triggered, this, onActive(&DocumentWindow::find));

    connect(&settings(), &SettingsStore::changed, this, &MainWindow::showSettings);
    // Once a run: every later change would fail the same way.
    connect(&settings(), &SettingsStore::writeFailed, this, [this](const QString &message) {
        // exchange() returns the old flag while setting it: false the first time, so the message
        // shows, and true from then on. The flag is set before the message opens, so a further
        // failure meanwhile does not stack a second one.
        if (!std::exchange(m_settingsWriteWarned, true))
            Prompt::message(message, Prompt::Icon::Warning);
    });
    // Once a run too: a full disk says so for every journal.
    connect(m_documents, &DocumentManager::journalWriteFailed, this, [this](const QString &message) {
        if (!std::exchange(m_journalWriteWarned, true))
            Prompt::message(message, Prompt::Icon::Warning);
    });
    connect(m_recentFiles, &RecentFileStore::changed, this, &MainWindow::refreshRecentFiles);
    connect(m_grabber, &ClipGrabber::grabbing, this, &MainWindow::bringForward);
}

void MainWindow::connectDocuments()
{
    // The manager connected to this signal in its constructor, before this connection was made.
    // Direct connections run in that order, so activeDocument() already gives the newly activated
    // document here.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] {
        showMenusOf(m_documents->activeDocument());
        updateKeyboardPanels();
        updateToolbar();
    });
    connect(m_documents, &DocumentManager::documentCreated, this, &AppActions::setThemeIcons);
    connect(m_documents, &DocumentManager::documentCreated, this, [this] {
        updateToolbar();
        refreshRecentFiles();
        showMenusOf(m_documents->activeDocument());
    });
    connect(m_documents, &DocumentManager::documentClosed, this, &MainWindow::onDocumentClosed);
    connect(m_documents, &DocumentManager::modificationChanged, this, &MainWindow::updateToolbar);
    connect(m_documents, &DocumentManager::selectionChanged, this, &MainWindow::updateToolbar);
    connect(m_documents, &DocumentManager::overwriteModeChanged, this, &MainWindow::updateKeyboardPanels);
    // A finished document command runs a whole cycle at once, so the display does not lag until
    // the timer fires.
    connect(m_documents, &DocumentManager::commandFinished, this, &MainWindow::runCycle);
}

void MainWindow::onDocumentClosed()
{
    // The manager empties the slot before it emits documentClosed(), so the closed window no
    // longer counts in anyOpen().
    updateToolbar();
    if (!m_documents->anyOpen())
        refreshRecentFiles();
}

// Visibility depends on whether a document is open, enabling on the active one. It is called from
// many signals, so it only reads state and may run repeatedly.
void MainWindow::updateToolbar()
{
    const bool shown = m_documents->anyOpen();
    for (QAction *tool : std::as_const(m_actions.documentTools))
        tool->setVisible(shown);
    DocumentWindow *active = m_documents->activeDocument();
    if (!active)
        return;
    TextEditor *editor = active->editor();
    // While a built document is swapped in, its text is not yet reachable:
    // looked at again once the swap is done.
    if (!editor->hasContent()) {
        // The flag folds repeated requests into one queued call. It is cleared before
        // updateToolbar() runs again, so that a swap still in progress can queue another try.
        if (!std::exchange(m_toolbarUpdateQueued, true))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_toolbarUpdateQueued = false;
                    updateToolbar();
                },
                Qt::QueuedConnection);
        return;
    }
    m_actions.toolSave->setEnabled(active->isModified());
    const bool selection = editor->selLength() > 0;
    m_actions.toolCut->setEnabled(selection);
    m_actions.toolCopy->setEnabled(selection);
    // Empty until refreshStatus() has looked at the clipboard with a document active; until then
    // Paste keeps its state.
    if (m_canPaste)
        m_actions.toolPaste->setEnabled(*m_canPaste);
}

// False means this copy must not go on: either the running copy took the files, or finish() has
// announced the shutdown. If the lock cannot be taken at all, the program starts anyway but
// without the hand-off.
bool MainWindow::start(const QStringList &files)
{
    m_alreadyRunning = false;
    m_instance = std::make_unique<SingleInstance>();
    const SingleInstance::Result lock = m_instance->tryAcquire();
    if (lock == SingleInstance::Result::CannotLock)
        Prompt::message(m_instance->errorString() + QStringLiteral("\r")
                            + tr("%1 runs without it: it cannot tell whether another copy is running.")
                                  .arg(AppInfo::title()),
                        Prompt::Icon::Warning);
    if (lock == SingleInstance::Result::HeldByAnother) {
        // The running copy opens the files; without an answer from it, the refusal.
        if (!files.isEmpty() && HandOff::send(m_instance->socketPath(), files))
            return false;
        // Makes finish() take its refusal branch, which shows the message and emits shutDown()
        // without touching documents or tray.
        m_alreadyRunning = true;
        finish();
        return false;
    }

    // Shown normal and centred at the design size (592 x 287 at 96 dpi with the
    // 8-point design font, 13 pixels a line), grown in step with a larger desktop font.
    const qreal scale = qMax<qreal>(1.0, fontMetrics().height() / 13.0);
    // A line height of 13 gives scale 1 and 592 x 287. A height of 20 gives about 1.54, so 911 x
    // 442. Smaller fonts do not shrink the window, and the width grows further if the status
    // panels need it.
    QSize size(qMax(qRound(592 * scale), m_status->widthNeeded()), qRound(287 * scale));
    // Never wider or taller than the screen, frame included: the status
    // panels give way first.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // An available area of 1920 x 1040 leaves 1904 x 1000 after the margins: 8 on the left and
        // right, 32 above and 8 below.
        const QRect room = screen->availableGeometry().marginsRemoved(FrameAllowance);
        m_status->limitWidth(room.width());
        size = size.boundedTo(room.size());
        resize(size);
        // rect() already has the new size because resize() came first; centring before it would
        // use the old one.
        move(room.center() - rect().center());
    } else {
        resize(size);
    }
    show();
    // Once the window manager has framed it, the whole frame is on the screen.
    QTimer::singleShot(FrameSettleMs, this, &MainWindow::keepOnScreen);

    // The states below are read from the store, so it has to be loaded first.
    settings().load();
    const Settings &s = settings().values();
    statusBar()->setVisible(s.statusBarVisible);
    m_toolBar->setVisible(s.toolBarVisible);
    if (s.mainWindowState == WindowState::Maximized)
        showMaximized();
    else if (s.mainWindowState == WindowState::Minimized)
        showMinimized();

    // Set before the tray is built, which shows it; refreshStatus() later replaces it with a tip
    // that includes the grab mode.
    m_trayTip = AppInfo::title();
    buildTray();
    showSettings();

    // A default save folder that is gone leaves the home folder current.
    if (!QDir::setCurrent(settings().defaultDirectory()))
        QDir::setCurrent(QDir::homePath());

    DocumentWindow *doc = m_documents->createWindow();
    if (settings().values().askFileName) {
        const QString name = m_documents->fileDialogs().askSaveFileName(QString());
        if (!name.isEmpty())
            doc->setFilePath(name);
    }
    RecoveryOffer::run(m_documents);
    refreshStatus();

    // Done ahead of the first cycle, whose grab() would otherwise be the first to meet the text
    // already on the clipboard.
    if (settings().values().grabbing())
        m_grabber->grabAtStartup();

    // The first run also starts the timer; from here the cycle keeps itself going.
    runCycle();
    // Other copies hand their files over once this one is ready for them.
    if (lock == SingleInstance::Result::Acquired) {
        // Only the holder of the lock listens, so a copy that started without one does not take
        // the socket path.
        m_handOff = new HandOff(this);
        connect(m_handOff, &HandOff::filesReceived, this, &MainWindow::openFiles);
        m_handOff->listen(m_instance->socketPath());
    }
    if (!files.isEmpty()) {
        // Guarded, since opening files can show messages during which the page may be closed. If
        // no file opens and nothing was recovered, openCount() is 1 and the page stays, so the
        // window is not left empty.
        const QPointer<DocumentWindow> startPage = doc;
        openFiles(files);
        // Started to show files: an empty page beside them is in the way.
        // One that a start-up grab or the user wrote in, or named, stays.
        if (startPage && startPage->isOpen() && startPage->isUntitled() && !startPage->isModified()
            && startPage->editor()->length() == 0 && m_documents->openCount() > 1)
            startPage->closeDocument();
    }
    return true;
}

// Runs once, shortly after the first show, when the frame size is known. A maximised, minimised or
// full-screen window is left alone, because its geometry is not its own to choose.
void MainWindow::keepOnScreen()
{
    QScreen *screen = this->screen();
    if (!screen || isMaximized() || isMinimized() || isFullScreen())
        return;
    const QRect room = screen->availableGeometry();
    QRect frame = frameGeometry();
    // resize() sets the size without the frame, so the frame's share is taken off the room before
    // the size is limited.
    const QSize border = frame.size() - size();
    if (frame.width() > room.width() || frame.height() > room.height()) {
        resize(size().boundedTo(room.size() - border));
        frame = frameGeometry();
    }
    // QRect::right() is left plus width minus 1, hence the + 1. In a room from 0 to 1919, a frame
    // 800 wide may start at 1120 at most, so one at 1300 moves to 1120. The inner qMax keeps the
    // bounds in order if the frame is still too big; the top left corner then wins.
    const QPoint inside(qBound(room.left(), frame.left(), qMax(room.left(), room.right() + 1 - frame.width())),
                        qBound(room.top(), frame.top(), qMax(room.top(), room.bottom() + 1 - frame.height())));
    if (inside != frame.topLeft())
        move(inside);
}

// An open dialog is raised last, so it ends up above the main window and takes the activation.
void MainWindow::comeToFront()
{
    if (isMinimized())
        showNormal();
    if (!isVisible())
        show();
    raise();
    activateWindow();
    raiseOpenDialog();
}

void MainWindow::openFiles(const QStringList &paths)
{
    comeToFront();
    // The limit is tested before each file, as every success raises the count. With a limit of 10
    // and 9 open, the first new file opens and the next one brings a single message and ends the
    // loop.
    for (const QString &path : paths) {
        if (m_documents->openCount() >= settings().values().maxOpenFiles) {
            Prompt::message(tr("Maximum number of files open!"), Prompt::Icon::Warning);
            break;
        }
        m_documents->openPath(path);
    }
    // Brings the display up to date even when no path could be opened.
    runCycle();
}

// Called by the timer and directly after commands that should show at once. The timer is stopped
// first and started last, so the 100 ms count from the end of the work and do not pile up behind a
// slow step.
void MainWindow::runCycle()
{
    m_cycleTimer.stop();
    skipOnFailure([this] { refreshStatus(); });
    skipOnFailure([this] {
        // A document in the middle of a long edit is neither closed nor
        // saved half done; both wait for a later turn.
        if (!m_closeAllPending || m_documents->anyBusy())
            return;
        for (DocumentWindow *w : m_documents->documents())
            w->close();
        // Cleared even if a window stayed open; otherwise a refused close would be tried again on
        // every turn.
        m_closeAllPending = false;
    });
    skipOnFailure([this] {
        if (!m_saveAllPending || m_documents->anyBusy())
            return;
        for (const QPointer<DocumentWindow> w : m_documents->documents()) {
            // Unmodified documents are skipped, so they are neither written nor closed by the
            // automatic close further down.
            if (!w || !w->isOpen() || !w->isModified())
                continue;
            QString path = w->filePath();
            const bool untitled = w->isUntitled();
            // A document that never had a file gets the Save dialog, like Save.
            if (untitled)
                path = m_documents->fileDialogs().askSaveFileName(tr("Untitled.txt"));
            // An empty path means the dialog was cancelled: this document is left out and the
            // others still get their turn. The window is tested again because it may have gone
            // while the dialog was open.
            if (path.isEmpty() || !w)
                continue;
            const bool saved = w->saveTo(path);
            // Only a file named just now is added to the recent list, and only once it has been
            // written.
            if (saved && untitled)
                m_recentFiles->remember(path);
            // The window is tested once more after saving, before it is closed.
            if (saved && w && settings().values().autoClose)
                w->close();
        }
        // A cancelled name or a failed save does not keep the request alive, so the user is not
        // asked again on the next turn.
        m_saveAllPending = false;
    });
    skipOnFailure([this] {
        // The mode is read on every turn, so switching grabbing on or off takes effect without
        // restarting the timer.
        if (settings().values().grabbing())
            m_grabber->grab();
    });
    m_cycleTimer.start(100);
}

QString MainWindow::grabModeName() const
{
    switch (settings().values().grabMode) {
    case GrabMode::Off: return tr("Off");
    case GrabMode::PasteCurrent: return tr("Paste Current Document");
    case GrabMode::PasteNew: return tr("Paste New Document");
    }
    // Reached only by a value outside the cases above; the mode name then stays empty.
    return QString();
}

// Runs on each settings change and again in every refreshStatus(), so it must not write settings
// itself. setChecked() does not raise triggered(), which the toggles are connected to, so ticking
// an item here does not flip its setting back.
void MainWindow::showSettings()
{
    const Settings &s = settings().values();
    statusBar()->setVisible(s.statusBarVisible);
    m_toolBar->setVisible(s.toolBarVisible);
    m_actions.statusBar->setChecked(s.statusBarVisible);
    m_actions.toolbar->setChecked(s.toolBarVisible);
    const bool off = !s.grabbing();
    m_actions.clipGrab->setText(off ? tr("Clip Grab &Disabled") : tr("Clip Grab &Enabled"));
    m_actions.clipGrab->setChecked(!off);
    m_actions.trayClipGrab->setText(off ? tr("&Enable Clip Grab") : tr("&Disable Clip Grab"));
    m_status->setText(StatusPanels::GrabMode, tr("Clipboard Grab Mode: %1").arg(grabModeName()));
}

void MainWindow::refreshStatus()
{
    const QString tip = AppInfo::title() + QStringLiteral(" - ") + grabModeName();
    // The cycle runs up to ten times a second; the tray is touched only when the text has changed.
    if (tip != m_trayTip) {
        m_trayTip = tip;
        if (m_tray)
            m_tray->setToolTip(tip);
    }
    showSettings();
    const QList<DocumentWindow *> docs = m_documents->documents();
    m_status->setText(StatusPanels::DocumentCount, tr("Number Open Files: %1").arg(docs.size()));
    // Without documents, the size and saved panels are reset and the rest is skipped, since it
    // needs an active document.
    if (docs.isEmpty()) {
        m_status->setText(StatusPanels::Size, QStringLiteral("0"));
        m_status->setText(StatusPanels::Saved, QString());
        updateToolbar();
        return;
    }
    DocumentWindow *active = m_documents->activeDocument();
    for (DocumentWindow *w : docs) {
        // Every window's save item is refreshed, but the panels and the popup items below follow
        // only the active document.
        w->updateSaveItem();
        if (w != active)
            continue;
        TextEditor *editor = w->editor();
        m_status->setText(StatusPanels::Size, QString::number(editor->sizeCrLf()));
        m_status->setText(StatusPanels::Saved, w->isModified() ? tr("Unsaved") : tr("Saved"));
        // The clipboard is read here and the answer kept, so updateToolbar(), which also runs on
        // selection changes, need not read it again.
        m_canPaste = !m_clipboard->text().isEmpty();
        w->updatePopupItems(*m_canPaste);
    }
    updateToolbar();
}

// Answers the grabber's signal. Unlike comeToFront(), it does not look for an open dialog to
// raise.
void MainWindow::bringForward()
{
    if (isMinimized() || !isVisible()) {
        showNormal();
        show();
    }
    raise();
    activateWindow();
}

void MainWindow::showMenusOf(DocumentWindow *doc)
{
    // One Open command; its caption says a dialog follows when a document shows.
    m_actions.open->setText(doc ? tr("&Open...") : tr("&Open"));
    const QList<QMenu *> wanted = doc ? doc->menuBarMenus() : m_actions.mainMenus;
    const QList<QAction *> current = menuBar()->actions();
    // Comparing the sizes first keeps current.at(i) in range. The menu bar is rebuilt only when a
    // menu differs, so moving between windows with the same menus leaves it untouched.
    bool same = current.size() == wanted.size();
    for (int i = 0; same && i < wanted.size(); ++i)
        same = current.at(i) == wanted.at(i)->menuAction();
    if (same)
        return;
    menuBar()->clear();
    for (QMenu *m : wanted)
        menuBar()->addMenu(m);
}

void MainWindow::refreshRecentFiles() { m_actions.showRecentFiles(m_recentFiles->list()); }

// Filled each time the menu is about to open, so the list needs no upkeep in between. Creation
// order keeps entries in place when another window is activated.
void MainWindow::fillWindowMenu()
{
    QList<DocumentWindow *> docs;
    for (QMdiSubWindow *w : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto *doc = qobject_cast<DocumentWindow *>(w); doc && doc->isOpen())
            docs.append(doc);
    WindowArrangement::listWindows(m_actions.windowMenu, m_windowListItems, docs, m_documents->activeDocument());
}

void MainWindow::updateKeyboardPanels()
{
    const KeyboardState::Locks locks = KeyboardState::locks();
    DocumentWindow *doc = m_documents->activeDocument();
    // Without a document the last argument is true, so the panel shows insert mode.
    m_status->showKeys(locks.numLock, locks.capsLock, !(doc && doc->editor()->overwriteMode()));
}

// Installed on the application, so it sees events for other objects too; it only watches and
// passes them all on. The activation case covers a lock key pressed while another program had the
// focus.
bool MainWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock)
            updateKeyboardPanels();
    } else if (e->type() == QEvent::ApplicationStateChange && watched == qApp) {
        updateKeyboardPanels();
    }
    return QMainWindow::eventFilter(watched, e);
}

void MainWindow::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        onWindowStateChanged();
}

// Minimising is never stored as the main window's state: that branch returns before the settings
// are updated.
void MainWindow::onWindowStateChanged()
{
    if (isMinimized()) {
        // Into the tray, but only when there is a tray to come back from. A
        // window with an open dialog stays in the task bar, where the user
        // looks for the dialog that went down with it.
        if (trayAvailable())
            QTimer::singleShot(0, this, [this] {
                // Tested again because the call is deferred: by now the window may have been
                // restored or a dialog opened.
                if (isMinimized() && !QApplication::activeModalWidget())
                    hide();
            });
        return;
    }
    // Restored from the task bar: a dialog minimised on its own comes back too.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isMinimized())
        raiseOpenDialog();
    const WindowState state = isMaximized() ? WindowState::Maximized : WindowState::Normal;
    settings().update([state](Settings &s) { s.mainWindowState = state; });
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    // finish() has already run, so there is nothing left to ask.
    if (m_finished) {
        e->accept();
        return;
    }
    // Every question first: Cancel at any of them leaves every window open.
    const QList<DocumentWindow *> docs = m_documents->documents();
    for (const QPointer<DocumentWindow> w : docs) {
        // A false answer stops the whole close. Documents saved in answer to earlier questions
        // stay saved, but their windows remain open.
        if (w && !w->maybeSave()) {
            e->ignore();
            return;
        }
    }
    for (const QPointer<DocumentWindow> w : docs)
        if (w)
            w->closeAnswered();
    // A window that did not close keeps the program running; finish() would return without ending
    // anything in that case.
    if (m_documents->anyOpen()) {
        e->ignore();
        return;
    }
    finish();
    e->accept();
}

// Reached from start() when another copy holds the lock, and from closeEvent() once the documents
// are closed. It does nothing while a document is open.
void MainWindow::finish()
{
    if (m_alreadyRunning) {
        Prompt::message(tr("%1 already running!").arg(AppInfo::title()), Prompt::Icon::Critical);
        emit shutDown();
        return;
    }
    if (m_documents->anyOpen())
        return;
    m_cycleTimer.stop();
    if (m_tray)
        m_tray->hide();
    // Set before shutDown() goes out, so that a close request coming from a receiver is accepted
    // at once. The lock is released before the signal too.
    m_finished = true;
    if (m_instance)
        m_instance->release();
    emit shutDown();
}

void MainWindow::newDocument()
{
    m_documents->newDocument();
    runCycle();
}

// The limit is checked before the dialog, because openFileCommand() and openPath() do not check it
// and the user should not choose a file in vain.
void MainWindow::openDocument()
{
    if (m_documents->openCount() < settings().values().maxOpenFiles)
        m_documents->openFileCommand();
    else
        Prompt::message(tr("Maximum number of files open!"), Prompt::Icon::Warning);
    runCycle();
}

// Takes the manager's method as a member pointer, so New and Open share one limit test. At the
// limit, newDocument() is not called and its own message does not appear.
void MainWindow::openFromToolbar(void (DocumentManager::*open)())
{
    // The toolbar's own words at the limit, without the menus' exclamation mark.
    if (m_documents->openCount() >= settings().values().maxOpenFiles)
        Prompt::message(tr("Maximum number of files open"), Prompt::Icon::Warning);
    else
        (m_documents->*open)();
    runCycle();
}

// n is the entry's number, starting at 1. The checks run from the cheapest refusal to the open
// itself: a vanished file is dropped from the list, while the limit and an already open file leave
// the list as it is. It calls openFile() and not openPath(), because the entry is already listed
// and only moves to the top.
void MainWindow::openRecentFile(int n)
{
    // From the menu bar without documents the display follows at once.
    const bool fromEmptyWindow = !m_documents->anyOpen();
    const QString name = m_actions.recentFiles[n]->data().toString();
    if (!FilePaths::fileExists(name)) {
        Prompt::message(tr("%1 not found!").arg(name), Prompt::Icon::Warning);
        m_recentFiles->remove(n);
    } else if (m_documents->openCount() >= settings().values().maxOpenFiles) {
        Prompt::message(tr("Maximum number of files open!"), Prompt::Icon::Warning);
    } else if (m_documents->isFileOpen(name)) {
        Prompt::message(tr("%1 is already open.").arg(name), Prompt::Icon::Warning);
    } else if (m_documents->openFile(name)) {
        FilePaths::setCurrentDirToFolderOf(name);
        m_recentFiles->moveToTop(n);
    }
    refreshRecentFiles();
    // The flag was read before the open, since anyOpen() may have changed by now. In the other
    // case the running timer brings the update with its next turn.
    if (fromEmptyWindow)
        runCycle();
}

void MainWindow::clearClipboard()
{
    if (Prompt::message(tr("Are you sure?"), Prompt::Icon::None, Prompt::Buttons::YesNo)
        == Prompt::Answer::Yes)
        ClipboardReader::clear();
    // Whatever the answer was, the focus goes back to the text being edited, or to the main window
    // when no document is open.
    if (DocumentWindow *doc = m_documents->activeDocument(); doc && m_documents->anyOpen())
        doc->editor()->setFocus();
    else
        activateWindow();
}
