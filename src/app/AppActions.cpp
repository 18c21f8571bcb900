/*
 * Builds the application's actions in one constructor and arranges them into three sets of menus:
 * the main window's, a document window's and the tray's. Small helpers make each action with its
 * object name, and the window passed in becomes the parent that deletes them. The order matters:
 * the actions come first, then their icons, then the menus, because the menu lists copy the
 * pointers as they are at that moment. Afterwards showRecentFiles rewrites the recent-file items
 * in place, and setThemeIcons gives icons to a document window's items, which it looks up by name.
 */
#include "AppActions.h"

#include "platform/MenuItems.h"

#include <QIcon>
#include <QMainWindow>
#include <QShortcut>

using namespace MenuItems;

namespace {

// Base of all the helpers that make a command. The owner becomes the Qt parent, so the action
// lives until the owner is destroyed and is not deleted by hand.
QAction *command(QObject *owner, const char *name, const QString &caption, const QKeySequence &shortcut = {})
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    // Only New and Open pass a shortcut; for the rest the empty default leaves the action without
    // one.
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

// A command that can be checked. It starts unchecked, since nothing here sets its state.
QAction *toggle(QObject *owner, const char *name, const QString &caption)
{
    QAction *a = command(owner, name, caption);
    a->setCheckable(true);
    return a;
}

// A toolbar button: the desktop theme's icon, Jotwell's own where the theme has none.
QAction *tool(QObject *owner, const char *name, const char *tip, const char *themeName, const char *resource)
{
    // The tip arrives untranslated and is translated here, once for the text and once for the tool
    // tip.
    QAction *a = command(owner, name, AppActions::tr(tip));
    a->setIcon(QIcon::fromTheme(QLatin1String(themeName), QIcon(QLatin1String(resource))));
    a->setToolTip(AppActions::tr(tip));
    return a;
}

// A menu item with the theme's icon (or fallback) for a standard command.
void themed(QAction *a, const char *themeName, const char *resource = nullptr)
{
    // Without a resource the fallback is a null icon, so the item simply shows none when the theme
    // lacks the name.
    a->setIcon(QIcon::fromTheme(QLatin1String(themeName), resource ? QIcon(QLatin1String(resource)) : QIcon()));
}

// The items appear in the order given. Adding an action to a menu does not change its parent, so
// deleting the menu leaves the action alive.
QMenu *menuOf(QWidget *owner, const char *name, const QString &caption, const QList<QAction *> &items)
{
    QMenu *m = addMenu(owner, name, caption);
    m->addActions(items);
    return m;
}

// Each place in a menu needs a separator object of its own, hence the separate names.
QAction *separator(QObject *owner, const char *name)
{
    auto *a = new QAction(owner);
    a->setSeparator(true);
    a->setObjectName(QLatin1String(name));
    return a;
}

} // namespace

AppActions::AppActions(QMainWindow *w)
{
    newFile = command(w, "mnuFileNew", tr("&New"), QKeySequence(QStringLiteral("Ctrl+N")));
    open = command(w, "mnuFileOpen", tr("&Open"), QKeySequence(QStringLiteral("Ctrl+O")));
    closeAll = command(w, "mnuFileCloseAll", tr("Clos&e All"));
    saveAll = command(w, "mnuFileSaveAll", tr("Save Al&l"));
    exit = command(w, "mnuFileExit", tr("E&xit"));
    // Index 0 is the line above the recent files, so indexes 1 to 4 match both the numbers in the
    // object names and the position in the list, counted from one.
    recentFiles[0] = separator(w, "mnuRecentFile0");
    for (int i = 1; i <= 4; ++i) {
        const QString caption = i == 1 ? tr("Recent File") : QStringLiteral("RecentFile") + QString::number(i);
        // The name is left empty here because it is built with the number on the next line, such
        // as mnuRecentFile2.
        recentFiles[i] = command(w, "", caption);
        recentFiles[i]->setObjectName(QStringLiteral("mnuRecentFile") + QString::number(i));
        recentFiles[i]->setVisible(i == 1);
    }
    // Until showRecentFiles gets entries, item 1 stands alone as a greyed placeholder and items 2
    // to 4 stay hidden.
    recentFiles[1]->setEnabled(false);

    toolbar = toggle(w, "mnuOptionsToolbar", tr("&Toolbar"));
    statusBar = toggle(w, "mnuOptionsStatusBar", tr("Status &Bar"));
    clipGrab = toggle(w, "mnuOptionsClipGrab", tr("Clip Grab &Enabled"));
    clearClipboard = command(w, "mnuOptionsClearClipboard", tr("&Clear Clipboard"));
    font = command(w, "mnuOptionsFont", tr("Set &Font"));
    settings = command(w, "mnuOptionsSettings", tr("&Settings"));

    cascade = command(w, "mnuWindowCascade", tr("&Cascade"));
    tileHorizontal = command(w, "mnuWindowTileHorizontal", tr("Tile &Horizontal"));
    tileVertical = command(w, "mnuWindowTileVertical", tr("Tile &Vertical"));
    arrangeIcons = command(w, "mnuWindowArrange", tr("&Arrange Icons"));

    helpContents = command(w, "mnuHelpContents", tr("&Contents"));
    helpIndex = command(w, "mnuHelpIndex", tr("&Index"));
    about = command(w, "mnuHelpAbout", tr("&About"));
    // F1 anywhere in the main window (a document's editor included) is
    // Contents. A shortcut of the window, not of the item: the Help menu
    // keeps showing its items as it always has.
    auto *contentsKey = new QShortcut(QKeySequence(Qt::Key_F1), w);
    contentsKey->setObjectName(QStringLiteral("helpContentsKey"));
    // The key triggers the menu item itself, so whatever is connected to helpContents answers
    // both.
    QObject::connect(contentsKey, &QShortcut::activated, helpContents, &QAction::trigger);

    showWindow = command(w, "mnuSysTrayShowJotwell", tr("&Show Jotwell"));
    // font() returns a copy, so the bold version has to be set back on the action.
    QFont bold = showWindow->font();
    bold.setBold(true);
    showWindow->setFont(bold);
    trayClipGrab = command(w, "mnuSysTrayEnableDisable", tr("&Enable Clip Grab"));

    themed(newFile, "document-new", ":/icons/new.png");
    themed(open, "document-open", ":/icons/open.png");
    themed(exit, "application-exit");
    themed(helpContents, "help-contents");
    themed(about, "help-about");

    // QT_TR_NOOP only marks the text for the translation tools; tool() does the translating at run
    // time.
    toolNew = tool(w, "BtnNew", QT_TR_NOOP("New File"), "document-new", ":/icons/new.png");
    toolOpen = tool(w, "BtnOpen", QT_TR_NOOP("Open File"), "document-open", ":/icons/open.png");
    toolSave = tool(w, "BtnSave", QT_TR_NOOP("Save File"), "document-save", ":/icons/save.png");
    toolSave->setEnabled(false);
    toolPrint = tool(w, "BtnPrint", QT_TR_NOOP("Print Current Document"), "document-print", ":/icons/print.png");
    toolCut = tool(w, "BtnCut", QT_TR_NOOP("Cut"), "edit-cut", ":/icons/cut.png");
    toolCopy = tool(w, "BtnCopy", QT_TR_NOOP("Copy"), "edit-copy", ":/icons/copy.png");
    toolPaste = tool(w, "BtnPaste", QT_TR_NOOP("Paste"), "edit-paste", ":/icons/paste.png");
    toolFind = tool(w, "BtnFind", QT_TR_NOOP("Find"), "edit-find", ":/icons/find.png");
    documentTools = {toolSave, toolPrint, toolCut, toolCopy, toolPaste, toolFind};

    // The order becomes New, Open, separator, four recent files, separator, Exit. Close All and
    // Save All are created above but are not items of this menu.
    QList<QAction *> fileItems{newFile, open};
    fileItems += QList<QAction *>(recentFiles.begin(), recentFiles.end());
    fileItems += {separator(w, "FileSeparator"), exit};
    // Made before the lists because the same menu object goes into both mainMenus and
    // documentMenus.
    QMenu *help = menuOf(w, "mnuHelp", tr("&Help"),
                         {helpContents, helpIndex, separator(w, "mnuHelpSeperator1"), about});
    mainMenus = {
        menuOf(w, "mnuFile", tr("&File"), fileItems),
        menuOf(w, "mnuOptions", tr("&Options"),
               {toolbar, statusBar, clipGrab, clearClipboard, separator(w, "optSeparator"), settings}),
        help,
    };
    windowMenu = menuOf(w, "mnuWindow", tr("&Window"), {cascade, tileHorizontal, tileVertical, arrangeIcons});
    // The same commands in a second menu are items of that menu's own.
    QMenu *documentOptions = addMenu(w, "mnuOptions", tr("&Options"));
    for (QAction *a : {toolbar, statusBar, clipGrab, clearClipboard})
        addMirror(documentOptions, a);
    documentOptions->addAction(separator(w, "optSeparatorOne"));
    // Added directly rather than mirrored, since Set Font is in no other menu built here.
    documentOptions->addAction(font);
    addMirror(documentOptions, settings);
    documentMenus = {documentOptions, windowMenu, help};

    // The tray's pop-up menu; never part of the menu bar.
    trayMenu = menuOf(w, "mnuSystray", tr("&Systray"), {showWindow, separator(w, "mnuSystraySeparator1"), trayClipGrab});
    // Show Jotwell and Enable Clip Grab exist only for this menu and are added as they are;
    // Settings, About and Exit already belong to other menus, so they are mirrored.
    addMirror(trayMenu, settings);
    trayMenu->addAction(separator(w, "mnuSystraySeparator2"));
    addMirror(trayMenu, about);
    trayMenu->addAction(separator(w, "mnuSystraySeparator3"));
    addMirror(trayMenu, exit);
    trayMenu->setDefaultAction(showWindow);
}

void AppActions::setThemeIcons(DocumentWindow *doc)
{
    // Maps an item's object name to its theme icon and optional built-in fallback. The pop-up
    // menu's items have their own names and so need their own rows.
    static const struct {
        const char *item;
        const char *themeName;
        const char *resource;
    } icons[] = {
        {"mnuFileSave", "document-save", ":/icons/save.png"},
        {"mnuFileSaveAs", "document-save-as", nullptr},
        {"mnuFilePrint", "document-print", ":/icons/print.png"},
        {"mnuEditUndo", "edit-undo", nullptr},
        {"mnuEditCut", "edit-cut", ":/icons/cut.png"},
        {"mnuEditCopy", "edit-copy", ":/icons/copy.png"},
        {"mnuEditPaste", "edit-paste", ":/icons/paste.png"},
        {"mnuEditDelete", "edit-delete", nullptr},
        {"mnuEditSelectAll", "edit-select-all", nullptr},
        {"mnuSearchFind", "edit-find", ":/icons/find.png"},
        {"mnuSearchReplace", "edit-find-replace", nullptr},
        {"mnuPopupUndo", "edit-undo", nullptr},
        {"mnuPopupCut", "edit-cut", ":/icons/cut.png"},
        {"mnuPopupCopy", "edit-copy", ":/icons/copy.png"},
        {"mnuPopupPaste", "edit-paste", ":/icons/paste.png"},
        {"mnuPopupDelete", "edit-delete", nullptr},
        {"mnuPopupSelectAll", "edit-select-all", nullptr},
    };
    // A name the document window does not have yields null and is skipped.
    for (const auto &i : icons)
        if (QAction *a = doc->item(QLatin1String(i.item)))
            themed(a, i.themeName, i.resource);
}

// Resets to the placeholder first, then fills from the front, so a shorter list leaves no old path
// on show. With two entries, items 1 and 2 appear and 3 and 4 stay hidden; with none, the greyed
// placeholder remains; entries past the fourth are ignored.
void AppActions::showRecentFiles(const QStringList &entries)
{
    recentFiles[1]->setText(tr("Recent File"));
    // The empty data clears the path of an earlier entry, so the placeholder carries none.
    recentFiles[1]->setData(QString());
    recentFiles[1]->setVisible(true);
    recentFiles[1]->setEnabled(false);
    for (int i = 2; i < int(recentFiles.size()); ++i)
        recentFiles[i]->setVisible(false);
    for (int k = 1; k <= entries.size() && k < int(recentFiles.size()); ++k) {
        // A path is shown as it is: '&' in a folder name is no access key.
        recentFiles[k]->setText(QString(entries.at(k - 1)).replace(QLatin1Char('&'), QLatin1String("&&")));
        // The data keeps the real path while the text has its ampersands doubled: /a/R&D is stored
        // as it is but set as /a/R&&D. Code that opens the file must read the data, not the text.
        recentFiles[k]->setData(entries.at(k - 1));
        recentFiles[k]->setVisible(true);
        recentFiles[k]->setEnabled(true);
    }
}
