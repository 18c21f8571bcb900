#include "ClipGrabber.h"

#include "app/DocumentManager.h"
#include "documents/DocumentLoader.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "platform/ClipboardReader.h"
#include "platform/Prompt.h"
#include "settings/SettingsStore.h"

#include <QPointer>

ClipGrabber::ClipGrabber(ClipboardReader *clipboard, DocumentManager *documents, QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_documents(documents)
{
}

void ClipGrabber::appendSeparator(TextEditor *editor, bool newDocument)
{
    // Every grab ends with a blank (current document) or a full stop (new document).
    const QChar sep = newDocument ? QLatin1Char('.') : QLatin1Char(' ');
    if (editor->characterAt(editor->selStart() - 1) != sep)
        editor->setSelText(QString(sep));
}

void ClipGrabber::grabAtStartup()
{
    m_generation = m_clipboard->generation();
    const QString text = m_clipboard->grabbableText();
    m_lastText = text;
    if (text.isEmpty() || !m_documents->isInUse(1))
        return;
    QPointer<DocumentWindow> doc = m_documents->window(1);
    doc->editor()->pasteText(text);
    appendSeparator(doc->editor(), settings().values().grabMode == GrabMode::PasteNew);
    if (settings().values().autoSave) {
        doc->save();
        if (doc && settings().values().autoClose && doc->isOpen())
            doc->close();
    }
}

void ClipGrabber::grab()
{
    // A large grab still going in keeps the events turning; what was copied
    // meanwhile is looked at once it is done, so grabs keep their order.
    if (m_busy)
        return;
    QString text;
    if (look(&text))
        m_held.append(text);
    // A document in the middle of a long edit takes no text: grabs wait, in
    // order, until it is done.
    while (!m_held.isEmpty() && !m_documents->anyBusy() && !m_busy)
        deliver(m_held.takeFirst());
}

bool ClipGrabber::look(QString *grabbed)
{
    if (m_clipboard->generation() == m_generation)
        return false; // nothing changed since the last look
    m_generation = m_clipboard->generation();
    const QString text = m_clipboard->grabbableText();
    if (m_clipboard->isOwnCopy()) {
        // Our own Cut or Copy is no news: grabbed back, a Cut would not cut.
        if (!text.isEmpty())
            m_lastText = text;
        return false;
    }
    if (text.isEmpty() || text == m_lastText)
        return false;
    m_lastText = text;
    *grabbed = text;
    return true;
}

void ClipGrabber::deliver(const QString &text)
{
    emit grabbing();

    const Settings &s = settings().values();
    const bool newDocument = s.grabMode == GrabMode::PasteNew;
    const int open = m_documents->openCount();
    bool fresh = false;
    if (open < 1 || (newDocument && open < s.maxOpenFiles)) {
        m_documents->newDocument();
        fresh = m_documents->openCount() > open;
    } else if (newDocument) {
        Prompt::message(tr("Maximum number of files open"), Prompt::Icon::Warning);
    }
    QPointer<DocumentWindow> doc = m_documents->activeDocument();
    if (!doc)
        return;
    // The text that was grabbed goes in, even if the clipboard changed meanwhile.
    m_busy = true;
    putText(doc, text, fresh && doc->editor()->length() == 0);
    m_busy = false;
    if (!doc)
        return;
    appendSeparator(doc->editor(), newDocument);
    if (settings().values().autoSave)
        doc->save();
}

void ClipGrabber::putText(DocumentWindow *doc, const QString &text, bool emptyDocument)
{
    TextEditor *editor = doc->editor();
    if (!emptyDocument || text.size() < DocumentLoader::LargeText) {
        DocumentLoader::insert(editor, text, doc->window());
        return;
    }
    // A new document is built away from the GUI thread, as a large file is.
    QPointer<DocumentWindow> target = doc;
    DocumentLoader::Loaded built = DocumentLoader::build(text, editor->font(), doc->window());
    if (!target)
        return;
    if (!built.document) {
        Prompt::message(built.error.isEmpty() ? tr("The copied text could not be pasted.") : built.error,
                        Prompt::Icon::Warning);
        return;
    }
    editor->adoptDocument(std::move(built.document));
    editor->moveCursor(QTextCursor::End);
    doc->setModified(true);
}
