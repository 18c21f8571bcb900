#pragma once

#include "documents/DocumentWindow.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

class QAction;
class QMainWindow;
class QMenu;

// Every application command, one QAction each, with the menus that show
// them. The main window owns them all; each document window puts the File
// commands among its own and shows the Options, Window and Help menus here.
struct AppActions : FileCommands {
    Q_DECLARE_TR_FUNCTIONS(AppActions)

public:
    // Makes the actions and menus, owned by window.
    explicit AppActions(QMainWindow *window);

    // The recent-file items show entries, newest first.
    void showRecentFiles(const QStringList &entries);
    // A document window's own menu items get the desktop theme's icons.
    static void setThemeIcons(DocumentWindow *doc);

    QAction *toolbar = nullptr;
    QAction *statusBar = nullptr;
    QAction *clipGrab = nullptr;
    QAction *clearClipboard = nullptr;
    QAction *font = nullptr;
    QAction *settings = nullptr;

    QAction *cascade = nullptr;
    QAction *tileHorizontal = nullptr;
    QAction *tileVertical = nullptr;
    QAction *arrangeIcons = nullptr;

    QAction *helpContents = nullptr;
    QAction *helpIndex = nullptr;
    QAction *about = nullptr;

    // The tray's items.
    QAction *showWindow = nullptr;
    QAction *trayClipGrab = nullptr;

    // The toolbar's buttons: New and Open check the window limit themselves;
    // the others act on the active document.
    QAction *toolNew = nullptr;
    QAction *toolOpen = nullptr;
    QAction *toolSave = nullptr;
    QAction *toolPrint = nullptr;
    QAction *toolCut = nullptr;
    QAction *toolCopy = nullptr;
    QAction *toolPaste = nullptr;
    QAction *toolFind = nullptr;
    // Save to Find, shown only while a document is open.
    QList<QAction *> documentTools;

    // The menu bar without a document: File, Options, Help.
    QList<QMenu *> mainMenus;
    // After a document's own menus: Options (with Set Font), Window, Help.
    QList<QMenu *> documentMenus;
    QMenu *windowMenu = nullptr;
    QMenu *trayMenu = nullptr;
};
