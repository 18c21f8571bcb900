#pragma once

#include "app/AppActions.h"

#include <QMainWindow>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>

class ClipboardReader;
class ClipGrabber;
class DocumentManager;
class DocumentPrinter;
class DocumentWindow;
class HandOff;
class QLabel;
class QMdiArea;
class QSystemTrayIcon;
class QToolBar;
class RecentFileStore;
class SingleInstance;
class StatusPanels;
class TrayIcon;

// The main window: holds the document windows, runs the clip-grab cycle and
// shows the program's state in its toolbar, status bar and tray icon.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // Start-up, then files opened as File > Open would. False when another
    // copy runs: files went over to it, or the refusal has been shown; the
    // program is to end.
    bool start(const QStringList &files = {});

    // One cycle: refresh, pending Close All and Save All, clip grab. Commands
    // run one at once so that the display follows them without waiting.
    void runCycle();
    QTimer &cycleTimer() { return m_cycleTimer; }

    DocumentManager *documents() const { return m_documents; }
    ClipboardReader *clipboard() const { return m_clipboard; }
    ClipGrabber *grabber() const { return m_grabber; }
    RecentFileStore *recentFiles() const { return m_recentFiles; }
    QSystemTrayIcon *trayIcon() const;
    const AppActions &actions() const { return m_actions; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    QToolBar *toolBar() const { return m_toolBar; }
    // Status bar panel by number, 1 to 7.
    QLabel *panel(int number) const;
    // The tray icon's tip, kept also when there is no tray.
    QString trayToolTip() const { return m_trayTip; }
    bool trayAvailable() const;

public slots:
    // Files from the command line or another copy: opened in turn up to the
    // window limit, the main window brought to the front.
    void openFiles(const QStringList &paths);

signals:
    // Start-up was refused or the shutdown has run: the program is to end.
    void shutDown();

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildToolbar();
    void buildTray();
    void connectActions();
    void connectDocuments();
    void finish();

    void refreshStatus();
    void showSettings();
    // Settings and About, from the menus or the tray: never while another
    // modal dialog is open (that one comes to the front instead).
    void showSettingsDialog();
    void showAboutDialog();
    bool raiseOpenDialog();
    void showMenusOf(DocumentWindow *doc);
    void refreshRecentFiles();
    void updateKeyboardPanels();
    void bringForward();
    // Shown, restored and raised: a tray double-click, files handed over.
    void comeToFront();
    // The frame moved (and shrunk) to lie wholly on the screen.
    void keepOnScreen();
    void onWindowStateChanged();
    void onDocumentClosed();
    // The only writer of the document buttons' state (shown, enabled): all of
    // it read from the active document, whatever asked.
    void updateToolbar();
    QString grabModeName() const;

    void newDocument();
    void openDocument();
    void openRecentFile(int n);
    // New or Open from the toolbar: refused at the window limit.
    void openFromToolbar(void (DocumentManager::*open)());
    void clearClipboard();
    void fillWindowMenu();

    AppActions m_actions;
    QTimer m_cycleTimer;
    QMdiArea *m_mdiArea = nullptr;
    QToolBar *m_toolBar = nullptr;
    TrayIcon *m_tray = nullptr;
    // The Settings dialog opens again on the tab it was left on.
    int m_settingsTab = 1;
    ClipboardReader *m_clipboard = nullptr;
    RecentFileStore *m_recentFiles = nullptr;
    DocumentManager *m_documents = nullptr;
    ClipGrabber *m_grabber = nullptr;
    StatusPanels *m_status = nullptr;
    QList<QAction *> m_windowListItems;
    std::unique_ptr<SingleInstance> m_instance;
    HandOff *m_handOff = nullptr;
    std::unique_ptr<DocumentPrinter> m_printer;
    QString m_trayTip;
    bool m_closeAllPending = false;
    bool m_saveAllPending = false;
    bool m_alreadyRunning = false;
    bool m_settingsWriteWarned = false;
    bool m_journalWriteWarned = false;
    bool m_finished = false;
    // Whether the clipboard holds text, as the last refresh found it.
    std::optional<bool> m_canPaste;
    bool m_toolbarUpdateQueued = false;
};
