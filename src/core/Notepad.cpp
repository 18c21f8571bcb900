/*
 * Keeps the table of open documents and carries out the commands that create, open, look up and
 * edit them. Slots count from 1 and index two parallel lists in one shared State, the windows and
 * their flags. A document is opened by taking a slot with FindFreeSlot(), filling it with
 * loadWindow() and then raising OpenDocCount. The clipboard commands work on whichever editor is
 * active and do nothing without one.
 */
#include "Notepad.h"

#include "app/frmMain.h"
#include "core/DocumentLoader.h"
#include "core/FileOpen.h"
#include "core/Search.h"
#include "documents/RichTextBox.h"
#include "documents/frmNotePad.h"
#include "platform/BusyCursor.h"
#include "platform/ClipboardReader.h"
#include "platform/Prompt.h"
#include "settings/ClipboardModule.h"

#include <QFileInfo>
#include <QMdiArea>

namespace Notepad {

State &state()
{
    static State s;
    return s;
}

void reset()
{
    // Assigned in place, so references handed out by state() stay good.
    state() = State{};
    resetSearch();
}

int slotCount() { return state().DocStates.size() - 1; }

frmNotePad *window(int slot)
{
    if (slot < 1 || slot > slotCount())
        return nullptr;
    return state().DocWindows[slot].data();
}

DocState &docState(int slot)
{
    static DocState none;
    if (slot < 1 || slot > slotCount()) {
        // Filled anew at each call, so nothing a caller wrote into it earlier shows up for another
        // bad slot.
        none = DocState{true, false};
        return none;
    }
    return state().DocStates[slot];
}

bool isInUse(int slot) { return slot >= 1 && slot <= slotCount() && !state().DocStates[slot].Free; }

int FindFreeSlot()
{
    State &s = state();
    // The lowest free slot is used again before the lists grow: with 2 free among 1 to 3 the
    // result is 2, with none free it is 4. It is marked as taken at once, before it has a window.
    for (int i = 1; i <= slotCount(); ++i) {
        if (s.DocStates[i].Free) {
            s.DocStates[i].Free = false;
            return i;
        }
    }
    s.DocWindows.append(nullptr);
    s.DocStates.append(DocState{});
    return slotCount();
}

frmNotePad *loadWindow(int slot)
{
    State &s = state();
    frmNotePad *w = new frmNotePad;
    // The slot must come from FindFreeSlot(), as the index is not checked here. Table entry and
    // Tag are set before Load(), so code that runs during loading can already find them.
    s.DocWindows[slot] = w;
    w->Tag = QString::number(slot);
    w->Load();
    return w;
}

QString untitledCaption(int slot) { return QStringLiteral("Untitled:") + QString::number(slot); }

bool isUntitled(const QString &caption)
{
    // "Untitled:3" passes, while "Untitled.txt" is taken for a file name, whatever the case of its
    // ending.
    return caption.left(8) == QLatin1String("Untitled")
        && caption.right(4).toUpper() != QLatin1String(".TXT");
}

void NewDocument()
{
    State &s = state();
    if (s.OpenDocCount >= AppSettings().MaxOpenFiles) {
        Prompt::message(QStringLiteral("Maximum number of files open!"), Prompt::Icon::Warning);
        return;
    }
    const int slot = FindFreeSlot();
    frmNotePad *w = loadWindow(slot);
    QString name;
    if (AppSettings().GetFileName)
        name = FileOpen::AskSaveFileName(QStringLiteral("Untitled.txt"));
    // Empty when the setting is off or the dialog gave no name.
    if (name.isEmpty())
        name = untitledCaption(slot);
    if (w)
        w->setCaption(name);
    if (frmMain *m = MainForm())
        m->setDocumentButtonsVisible(true);
    ++s.OpenDocCount;
}

bool OpenFileInNewWindow(const QString &path)
{
    State &s = state();
    frmMain *m = MainForm();
    DocumentLoader::Loaded loaded;
    // Stays Done with no text when the path does not exist, which leads to the empty document
    // below.
    loaded.outcome = DocumentLoader::Loaded::Done;
    {
        // The block ends the busy cursor before a message can be shown.
        BusyCursor busy;
        // A name that does not exist yet opens as an empty document of that name;
        // a link to nothing is a file that is gone.
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink())
            loaded = DocumentLoader::load(path, s.DocumentFontSet ? s.DocumentFont : QFont(), m);
    }
    if (loaded.outcome == DocumentLoader::Loaded::Cancelled)
        return false;
    if (loaded.outcome == DocumentLoader::Loaded::Failed) {
        // Nothing is opened: no half-loaded window is left behind.
        Prompt::message(QStringLiteral("Cannot open ") + path + QStringLiteral("\r") + loaded.error, Prompt::Icon::Warning);
        return false;
    }
    BusyCursor busy;
    const int slot = FindFreeSlot();
    frmNotePad *w = loadWindow(slot);
    w->setCaption(path);
    w->fileFormat = loaded.format;
    if (loaded.document)
        w->RichTextBox1->adoptDocument(std::move(loaded.document));
    else
        w->RichTextBox1->setPlainText(loaded.text);
    // Loading raised the editor's change notification.
    s.DocStates[slot].Modified = false;
    if (m) {
        m->setToolbarButtonEnabled(frmMain::BtnSave, false);
        m->mdiArea->setActiveSubWindow(w);
    }
    ++s.OpenDocCount;
    return true;
}

bool IsFileOpen(const QString &path)
{
    for (int i = 1; i <= slotCount(); ++i) {
        if (isInUse(i)) {
            frmNotePad *w = window(i);
            // Compared character by character, so path must be spelled as it was when the document
            // was opened.
            if (w && w->caption() == path)
                return true;
        }
    }
    return false;
}

bool AnyDocumentOpen()
{
    for (int i = 1; i <= slotCount(); ++i)
        if (!state().DocStates[i].Free)
            return true;
    return false;
}

RichTextBox *activeEditor()
{
    frmMain *m = MainForm();
    frmNotePad *w = m ? m->ActiveDocument() : nullptr;
    return w ? w->RichTextBox1 : nullptr;
}

void CopySelection()
{
    RichTextBox *e = activeEditor();
    if (e && e->selLength() > 0)
        ClipboardReader::setText(e->selText());
}

void CutSelection()
{
    RichTextBox *e = activeEditor();
    if (!e)
        return;
    if (e->selLength() > 0) {
        // Copied first, since the next call removes the selected text.
        ClipboardReader::setText(e->selText());
        e->setSelText(QString());
    }
}

void PasteClipboard()
{
    RichTextBox *e = activeEditor();
    frmMain *m = MainForm();
    if (!e || !m)
        return;
    e->setSelText(m->clipboard->text());
}

} // namespace Notepad
