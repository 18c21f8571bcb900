#pragma once

#include "core/TextFile.h"
#include "settings/Settings.h"

#include <QMdiSubWindow>
#include <array>
#include <functional>
#include <optional>

class BackgroundSave;
class ClipboardReader;
class DocumentJournal;
class DocumentPrinter;
class FileDialogs;
class JournalWriter;
class QAction;
class QMenu;
class QPlainTextEdit;
class SearchEngine;
class EditableText;
class TextEditor;

// Application commands that every document's File menu shows among its own.
struct FileCommands {
    QAction *newFile = nullptr;
    QAction *open = nullptr;
    QAction *closeAll = nullptr;
    QAction *saveAll = nullptr;
    QAction *exit = nullptr;
    // A separator, then the four recent-file items.
    std::array<QAction *, 5> recentFiles{};
};

// What every document window shares with the others. The document manager
// owns it; the application commands and menus in it belong to the main window.
struct DocumentContext {
    FileDialogs *fileDialogs = nullptr;
    DocumentPrinter *printer = nullptr;
    SearchEngine *search = nullptr;
    ClipboardReader *clipboard = nullptr;
    // Writes the journals of unsaved text; none, none are kept.
    JournalWriter *journals = nullptr;
    // Ctrl+V was pressed in some editor: the next Paste command only clears this.
    bool keyPastePending = false;

    FileCommands fileCommands;
    // Menus after the document's own in the menu bar: Options, Window, Help.
    QList<QMenu *> trailingMenus;
    // The editor of the active document: a grab may switch documents while a
    // Find dialog is open, and the dialog follows.
    std::function<EditableText *()> activeEditor;
};

// A document window: one editor, the file it came from (its caption) and
// whether its text changed since. Its own menus hold the commands that act on
// its text; the main window shows them in its menu bar while it is active.
class DocumentWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    DocumentWindow(int slot, DocumentContext *context, QWidget *parent = nullptr);
    ~DocumentWindow() override;

    int slot() const { return m_slot; }
    // A full path, or "Untitled:" and the slot number.
    QString caption() const { return windowTitle(); }
    // The file the text belongs to; empty while it has none.
    QString filePath() const { return m_filePath; }
    bool isUntitled() const { return m_filePath.isEmpty(); }
    // The text belongs to path from now on; the caption shows it.
    void setFilePath(const QString &path);
    // The text belongs to no file: captioned "Untitled:" and the slot number.
    void setUntitled();
    TextEditor *editor() const { return m_editor; }
    // Keeps the text while it is modified; null when the context has no writer.
    DocumentJournal *journal() const { return m_journal; }
    bool isModified() const { return m_modified; }
    void setModified(bool modified);
    // How the document's file is stored; saving writes it back the same way.
    TextFormat format() const { return m_format; }
    void setFormat(const TextFormat &format);
    // Between being made and closing: the window holds an open document.
    bool isOpen() const { return m_open; }
    // The Save item follows the modified state.
    void updateSaveItem();
    // The pop-up's Cut and Copy follow the selection, its Paste the clipboard.
    void updatePopupItems(bool canPaste);

    // Shows the window in the state the settings ask for.
    void showAsConfigured();

    // Writes the text to path with the backup the settings ask for. On success
    // the caption becomes path and the document is no longer modified, unless
    // it was edited while it was written; a failure is reported to the user.
    // The text is written on another thread: events are handled meanwhile, and
    // the window may be closed (false then) or edited.
    bool saveTo(const QString &path);

    // The document's commands, also called from the toolbar and the clip grab.
    void save();
    void saveAs();
    void closeDocument();
    void print();
    void find();
    void findNext();
    void replace();
    void cut();
    void copy();
    // Pastes the clipboard's text, whatever the Ctrl+V guard says.
    void pasteClipboard();

    // Asks about unsaved changes; Yes saves. False when the user keeps the
    // window (Cancel, or Yes that saved nothing).
    bool maybeSave();
    // Closes without asking again, the question having been answered by
    // maybeSave() - unless the text changed since.
    void closeAnswered();

    // The top-level menus, in menu-bar order, and the editor's pop-up menu.
    QList<QMenu *> menuBarMenus() const;
    QMenu *popupMenu() const { return m_popupMenu; }
    // One of this window's own items by its object name, or null.
    QAction *item(const QString &name) const;

signals:
    void modificationChanged(bool modified);
    void selectionChanged(bool hasSelection);
    void overwriteModeChanged(bool overwrite);
    // Saved to, or about to be saved to: path goes to the top of the recent files.
    void recentFileUsed(const QString &path);
    // A command ended; the main window brings its display up to date.
    void commandFinished();
    // The window was minimized, maximized or restored (also while it is made).
    void windowStateChangedByUser(WindowState state);
    // Closing was asked for; the question about unsaved changes comes next.
    void closeRequested();
    // The document is closed; the window goes away afterwards.
    void closed();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void buildMenus();
    void connectCommands();
    void saveAfterAsking(const QString &path);
    bool askToSave();
    void onTextChanged();
    void onPasteKey();
    void paste();
    void undo();
    void deleteSelection();
    void selectAll();
    void insertDateTime();
    void insertFile();
    void updateJournal();
    // Waits for a save that is running; false when the window went away meanwhile.
    bool waitForSave();

    const int m_slot;
    DocumentContext *m_context;
    TextEditor *m_editor = nullptr;
    DocumentJournal *m_journal = nullptr;
    QString m_filePath;
    TextFormat m_format;
    bool m_modified = false;
    bool m_open = true;
    // Changes of the text, counted; the count when the close question was answered.
    quint64 m_changes = 0;
    std::optional<quint64> m_answeredAt;
    bool m_closeAnswered = false;
    // The save being written, and the count of changes when it started.
    BackgroundSave *m_save = nullptr;
    quint64 m_changesAtSave = 0;

    QMenu *m_fileMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_insertMenu = nullptr;
    QMenu *m_searchMenu = nullptr;
    QMenu *m_popupMenu = nullptr;

    QAction *m_closeAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_saveAsAction = nullptr;
    QAction *m_printAction = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_cutAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_pasteAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_selectAllAction = nullptr;
    QAction *m_dateTimeAction = nullptr;
    QAction *m_insertFileAction = nullptr;
    QAction *m_findAction = nullptr;
    QAction *m_findNextAction = nullptr;
    QAction *m_replaceAction = nullptr;
    QAction *m_popupUndoAction = nullptr;
    QAction *m_popupCutAction = nullptr;
    QAction *m_popupCopyAction = nullptr;
    QAction *m_popupPasteAction = nullptr;
    QAction *m_popupDeleteAction = nullptr;
    QAction *m_popupSelectAllAction = nullptr;
};
