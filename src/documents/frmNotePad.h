#pragma once

#include "core/TextFile.h"

#include <QMdiSubWindow>
#include <array>

class QAction;
class QMenu;
class RichTextBox;

// A document window: one editor, its menus (shown in the main window's menu
// bar while it is active) and its slot in the document table (Tag).
class frmNotePad : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit frmNotePad(QWidget *parent = nullptr);
    ~frmNotePad() override;

    // Loads the window into the main window: state, font, menus, toolbar.
    void Load();

    QString caption() const { return windowTitle(); }
    void setCaption(const QString &c) { setWindowTitle(c); }
    int slot() const { return Tag.toInt(); }
    // Between Load and Unload: the window holds an open document.
    bool isLoaded() const { return loaded; }

    // Commands other windows call by name on the active document window.
    void mnuFileSave_Click();
    void mnuFilePrint_Click();
    void mnuSearchFind_Click();

    // The top-level menus, in menu-bar order.
    QList<QMenu *> menuBarMenus() const;
    QAction *item(const QString &name) const;

    QString Tag;
    // How the document's file is stored; saving writes it back the same way.
    TextFormat fileFormat;
    RichTextBox *RichTextBox1 = nullptr;

    QMenu *mnuFile = nullptr;
    QMenu *mnuEdit = nullptr;
    QMenu *mnuInsert = nullptr;
    QMenu *mnuSearch = nullptr;
    QMenu *mnuOptions = nullptr;
    QMenu *mnuWindow = nullptr;
    QMenu *mnuHelp = nullptr;
    QMenu *mnuPopup = nullptr;

    QAction *mnuFileNew = nullptr;
    QAction *mnuFileOpen = nullptr;
    QAction *mnuFileClose = nullptr;
    QAction *mnuFileCloseAll = nullptr;
    QAction *mnuFileSave = nullptr;
    QAction *mnuFileSaveAs = nullptr;
    QAction *mnuFileSaveAll = nullptr;
    QAction *mnuFilePrint = nullptr;
    std::array<QAction *, 5> mnuRecentFile{};
    QAction *mnuFileExit = nullptr;

    QAction *mnuEditUndo = nullptr;
    QAction *mnuEditCut = nullptr;
    QAction *mnuEditCopy = nullptr;
    QAction *mnuEditPaste = nullptr;
    QAction *mnuEditDelete = nullptr;
    QAction *mnuEditSelectAll = nullptr;

    QAction *mnuInsertDateTime = nullptr;
    QAction *mnuInsertFile = nullptr;

    QAction *mnuSearchFind = nullptr;
    QAction *mnuSearchFindNext = nullptr;
    QAction *mnuSearchReplace = nullptr;

    QAction *mnuOptionsToolbar = nullptr;
    QAction *mnuOptionsStatusBar = nullptr;
    QAction *mnuOptionsClipGrab = nullptr;
    QAction *mnuOptionsClearClipboard = nullptr;
    QAction *mnuOptionsFont = nullptr;
    QAction *mnuSettings = nullptr;

    QAction *mnuWindowCascade = nullptr;
    QAction *mnuWindowTileHorizontal = nullptr;
    QAction *mnuWindowTileVertical = nullptr;
    QAction *mnuWindowArrange = nullptr;

    QAction *mnuHelpContents = nullptr;
    QAction *mnuHelpIndex = nullptr;
    QAction *mnuHelpAbout = nullptr;

    QAction *mnuPopupUndo = nullptr;
    QAction *mnuPopupCut = nullptr;
    QAction *mnuPopupCopy = nullptr;
    QAction *mnuPopupPaste = nullptr;
    QAction *mnuPopupDelete = nullptr;
    QAction *mnuPopupSelectAll = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void buildMenus();
    void connectCommands();
    void QueryUnload(bool &cancel);
    void Unload();
    void Resize(Qt::WindowStates state);
    void RichTextBox1_Change();

    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileClose_Click();
    void mnuFileCloseAll_Click();
    void mnuFileSaveAs_Click();
    void mnuFileSaveAll_Click();
    void mnuFileExit_Click();
    void mnuRecentFile_Click(int index);
    void mnuOptions_Click();
    void mnuInsertDateTime_Click();
    void mnuInsertFile_Click();

    // Edit, Search, Options, Window and Help commands and the editor's events.
    void connectEditCommands();
    void mnuEditUndo_Click();
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuEditDelete_Click();
    void mnuEditSelectAll_Click();
    void RichTextBox1_KeyDown(int keyCode, int shift);
    void RichTextBox1_KeyUp(int keyCode, int shift);
    void RichTextBox1_MouseDown(int button, int shift, int x, int y);
    void RichTextBox1_MouseUp(int button, int shift, int x, int y);
    void showSelectionButtons();
    void mnuSearchFindNext_Click();
    void mnuSearchReplace_Click();
    void mnuOptionsClearClipboard_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuWindowArrange_Click();
    void mnuWindow_Click();
    void mnuHelpContents_Click();
    void mnuHelpIndex_Click();
    // The editor the Edit commands act on: the active document's.
    RichTextBox *editTarget() const;
    QList<QAction *> windowListItems;

    bool loaded = false;
};
