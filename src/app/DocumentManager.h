#pragma once

#include "core/Journal.h"
#include "core/SearchEngine.h"
#include "documents/DocumentWindow.h"
#include "documents/FileDialogs.h"

#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVector>
#include <memory>
#include <optional>

class ClipboardReader;
class JournalWriter;
class QMdiArea;
class QMdiSubWindow;
class QTimer;
class RecentFileStore;

// The table of open documents: numbered slots, each empty or holding one
// document window. Every document window is made here, put into the MDI area
// and wired up; what the windows report comes out of here as signals.
class DocumentManager : public QObject {
    Q_OBJECT
public:
    DocumentManager(QMdiArea *area, ClipboardReader *clipboard, RecentFileStore *recentFiles,
                    QObject *parent = nullptr);
    ~DocumentManager() override;

    // What every document window shares; the application commands in it are
    // filled in by the main window before the first window is made.
    DocumentContext &context() { return m_context; }
    SearchEngine &search() { return m_search; }
    FileDialogs &fileDialogs() { return m_fileDialogs; }

    // Highest slot number; slots are numbered from 1.
    int slotCount() const { return int(m_slots.size()) - 1; }
    // The window of a slot, null when the slot is free. slot must be in 1..slotCount().
    DocumentWindow *window(int slot) const;
    bool isInUse(int slot) const;
    // The open documents in slot order.
    QList<DocumentWindow *> documents() const;
    int openCount() const;
    bool anyOpen() const { return openCount() > 0; }
    // An open document's text is in the middle of a long edit.
    bool anyBusy() const;
    // The document window the user activated last, or null.
    DocumentWindow *activeDocument() const;
    bool isFileOpen(const QString &path) const;
    // Shared by every editor, and used for printing.
    QFont documentFont() const;
    // Every open editor shows font, and so do windows made later; nothing
    // becomes modified, and the font is not kept beyond the run.
    void setDocumentFont(const QFont &font);

    // A new window in the lowest free slot, shown and active.
    DocumentWindow *createWindow();
    // A new empty document (refused at the limit with its own message); with
    // "Get Filename" the Save dialog names it first.
    void newDocument();
    // A new window holding the file at path. False when it could not be read
    // (the reason has been shown) or the user cancelled a slow load.
    bool openFile(const QString &path);
    // The Open command: dialog, then openPath().
    void openFileCommand();
    // What Open does with a chosen file: already-open check, new window,
    // recent list. False when nothing was opened (the reason has been shown).
    bool openPath(const QString &path);

    // A window for text a copy that died left unsaved: captioned, formatted and
    // modified as it was. Its journal stays on disk (entry.file; one is
    // written at once when empty) until the document's own journal is whole.
    DocumentWindow *restoreDocument(const JournalEntry &entry);

    JournalWriter &journalWriter() { return *m_journalWriter; }
    // Every document's journal handed to the writer and written, now.
    void flushJournals();
    // The journal file that holds an open document's whole text; empty while
    // it has none.
    QString journalOf(DocumentWindow *doc) const;

signals:
    void documentCreated(DocumentWindow *doc);
    void documentClosed();
    void modificationChanged(DocumentWindow *doc, bool modified);
    void selectionChanged(DocumentWindow *doc, bool hasSelection);
    void overwriteModeChanged(bool overwrite);
    // A document command ended; the display is to be brought up to date.
    void commandFinished();
    // Unsaved text could not be journalled: message names the folder and why.
    void journalWriteFailed(const QString &message);

private:
    int takeFreeSlot();
    void wire(DocumentWindow *doc);
    void onActivated(QMdiSubWindow *w);
    void onClosed(DocumentWindow *doc);
    void onWindowState(WindowState state);
    void onJournalFailed(const QString &file, const QString &reason);

    QMdiArea *m_area;
    RecentFileStore *m_recentFiles;
    SearchEngine m_search;
    FileDialogs m_fileDialogs;
    DocumentContext m_context;
    // Entry 0 is never used.
    QVector<QPointer<DocumentWindow>> m_slots{nullptr};
    QPointer<DocumentWindow> m_active;
    std::optional<QFont> m_font;
    // Window states are remembered only when the user changes them, not
    // while windows are made or closed.
    bool m_stateLocked = false;

    // Finishes the writes it was given when the manager goes.
    std::unique_ptr<JournalWriter> m_journalWriter;
};
