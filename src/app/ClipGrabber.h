#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ClipboardReader;
class DocumentManager;
class DocumentWindow;
class TextEditor;

// Puts what the user copies elsewhere into a document: the current one
// (followed by a blank) or a new one (followed by a full stop), saved at once
// when the settings say so.
class ClipGrabber : public QObject {
    Q_OBJECT
public:
    ClipGrabber(ClipboardReader *clipboard, DocumentManager *documents, QObject *parent = nullptr);

    // At start-up: what the clipboard holds goes into the first document.
    void grabAtStartup();
    // One look at the clipboard; new text is grabbed.
    void grab();
    // The text grabbed last (or found at start-up): the same text again is no news.
    QString lastText() const { return m_lastText; }

signals:
    // New text is about to go in: the main window comes forward.
    void grabbing();

private:
    // A new grabbable text on the clipboard since the last look.
    bool look(QString *grabbed);
    // Puts a grab where the settings say.
    void deliver(const QString &text);
    static void appendSeparator(TextEditor *editor, bool newDocument);
    // Puts text into doc at its caret; a large text goes in without freezing
    // the window. doc may be gone when this returns.
    void putText(DocumentWindow *doc, const QString &text, bool emptyDocument);

    ClipboardReader *m_clipboard;
    DocumentManager *m_documents;
    QString m_lastText;
    quint64 m_generation = 0;
    bool m_busy = false;
    // Grabs waiting for a document's long edit to end, oldest first.
    QStringList m_held;
};
