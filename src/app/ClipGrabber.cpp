#include "ClipGrabber.h"

#include "app/DocumentManager.h"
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
    doc->editor()->setSelText(text);
    appendSeparator(doc->editor(), settings().values().grabMode == GrabMode::PasteNew);
    if (settings().values().autoSave) {
        doc->save();
        if (doc && settings().values().autoClose && doc->isOpen())
            doc->close();
    }
}

void ClipGrabber::grab()
{
    if (m_clipboard->generation() == m_generation)
        return; // nothing changed since the last look
    m_generation = m_clipboard->generation();
    const QString text = m_clipboard->grabbableText();
    if (text.isEmpty() || text == m_lastText)
        return;
    m_lastText = text;
    emit grabbing();

    const Settings &s = settings().values();
    const bool newDocument = s.grabMode == GrabMode::PasteNew;
    const int open = m_documents->openCount();
    if (open < 1 || (newDocument && open < s.maxOpenFiles)) {
        m_documents->newDocument();
    } else if (newDocument) {
        Prompt::message(QStringLiteral("Maximum number of files open"), Prompt::Icon::Warning);
    }
    DocumentWindow *doc = m_documents->activeDocument();
    if (!doc)
        return;
    // The text that was grabbed goes in, even if the clipboard changed meanwhile.
    doc->editor()->setSelText(text);
    appendSeparator(doc->editor(), newDocument);
    if (settings().values().autoSave)
        if (DocumentWindow *active = m_documents->activeDocument())
            active->save();
}
