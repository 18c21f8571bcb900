#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <array>
#include <memory>

class ClipboardReader;
class frmNotePad;
class QAction;
class RichTextBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSystemTrayIcon;
class QToolBar;
class SingleInstance;

// The main window: holds the document windows, runs the clip-grab cycle and
// shows the program's state in its toolbar, status bar and tray icon.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // Toolbar buttons by index (1-based, separators included).
    enum ToolbarButton {
        BtnNew = 1, BtnOpen, BtnSave, BtnSep1, BtnPrint, BtnSep2,
        BtnCut, BtnCopy, BtnPaste, BtnSep3, BtnFind
    };

    frmMain();
    ~frmMain() override;

    // Start-up. False when another copy runs: the refusal has been shown and
    // the program is to end.
    bool Load();

    // One cycle: refresh, pending Close All and Save All, clip grab.
    void Timer1_Timer();

    // The document window the user activated last, or null.
    frmNotePad *ActiveDocument() const;

    QAction *toolbarButton(int index) const { return toolbarButtons.at(index); }
    void setToolbarButtonEnabled(int index, bool enabled);
    // Buttons 3 to 11, shown and hidden together.
    void setDocumentButtonsVisible(bool visible);
    bool documentButtonsVisible() const;
    // Status bar panel by index (1 to 7).
    QLabel *panel(int index) const { return panels.at(index); }

    // Sets the grab item captions of the tray menu and the Options menu.
    void showClipGrabState();
    // The tray item names the action it will take.
    void setTrayGrabCaption();
    // Status panel 1.
    void setStatusGrabMode();

    QString grabModeName() const;
    // The tray icon's tip, kept also when there is no tray.
    QString trayToolTip() const { return trayTip; }
    bool trayAvailable() const;

    QTimer Timer1;
    QMdiArea *mdiArea = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QSystemTrayIcon *trayIcon = nullptr;
    ClipboardReader *clipboard = nullptr;

    QMenu *mnuFile = nullptr;
    QAction *mnuFileNew = nullptr;
    QAction *mnuFileOpen = nullptr;
    std::array<QAction *, 5> mnuRecentFile{};
    QAction *mnuFileExit = nullptr;
    QMenu *mnuOptions = nullptr;
    QAction *mnuOptionsToolbar = nullptr;
    QAction *mnuOptionsStatusBar = nullptr;
    QAction *mnuOptionsClipGrab = nullptr;
    QAction *mnuOptionsClearClipboard = nullptr;
    QAction *mnuOptionsSettings = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuHelpContents = nullptr;
    QAction *mnuHelpIndex = nullptr;
    QAction *mnuHelpAbout = nullptr;
    QMenu *mnuSystray = nullptr;
    QAction *mnuSysTrayShowJotwell = nullptr;
    QAction *mnuSysTrayEnableDisable = nullptr;
    QAction *mnuSystraySettings = nullptr;
    QAction *mnuSystrayAbout = nullptr;
    QAction *mnuSystrayExit = nullptr;

    // State of the clip-grab cycle.
    QStringList GrabModeNames;
    QString LastClipText;
    bool CloseAllPending = false;
    bool SaveAllPending = false;
    bool AlreadyRunning = false;
    qint32 PrintDialogFlags = 0;

    // Shows the active document's menus, or the main window's own.
    void showMenusOf(frmNotePad *doc);

signals:
    // Start-up was refused or the shutdown has run: the program is to end.
    void shutDown();

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void buildTray();
    void Unload();
    void Resize();
    void refreshStatus();
    void clipGrab();
    void startupGrab();
    void applySeparator(RichTextBox *editor, int mode);
    void bringForward();
    void updateKeyboardPanels();
    void subWindowActivated(QMdiSubWindow *w);

    void Toolbar1_ButtonClick(int index);
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuRecentFile_Click(int index);
    void mnuOptions_Click();
    void mnuOptionsClearClipboard_Click();

    void setPanelText(int index, const QString &text);

    std::array<QAction *, 12> toolbarButtons{};
    std::array<QLabel *, 8> panels{};
    QPointer<frmNotePad> activeDoc;
    std::unique_ptr<SingleInstance> instance;
    quint64 grabbedGeneration = 0;
    QString trayTip;
    bool unloaded = false;
};

// The one main window of the run.
frmMain *MainForm();
