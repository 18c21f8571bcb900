#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QVector>

class frmNotePad;
class RichTextBox;

struct DocState {
    bool Free = false;
    bool Modified = false;
};

// The table of open documents and the procedures shared by all windows.
namespace Notepad {

struct State {
    // Slots are 1-based; entry 0 is never used.
    QVector<QPointer<frmNotePad>> DocWindows{nullptr};
    QVector<DocState> DocStates{DocState{}};
    qint16 OpenDocCount = 0;
    bool NoDocumentOpen = false;
    bool KeyPastePending = false;
    bool SubWindowStateLocked = false;
    // One font for every editor and for printing; empty family until first use.
    QFont DocumentFont;
    bool DocumentFontSet = false;
};

State &state();
void reset();

// Highest slot number N.
int slotCount();
frmNotePad *window(int slot);
DocState &docState(int slot);
bool isInUse(int slot);

// Takes the lowest free slot, or adds one; the slot is marked in use.
int FindFreeSlot();
// Creates the window of a slot afresh and loads it (Tag set).
frmNotePad *loadWindow(int slot);
// A new empty document window (refuses at the limit with its own message).
void NewDocument();
// A new window holding the file at path. False when it could not be read (the
// reason has been shown) or the user cancelled a slow load: nothing opens then.
bool OpenFileInNewWindow(const QString &path);
bool IsFileOpen(const QString &path);
bool AnyDocumentOpen();

// Act on the editor of the active document window.
void CopySelection();
void CutSelection();
void PasteClipboard();

// The editor of the active document window, or null.
RichTextBox *activeEditor();

// "Untitled:" + slot for a document without a file.
QString untitledCaption(int slot);
// The caption names no file: starts with "Untitled" and does not end in ".TXT".
bool isUntitled(const QString &caption);

} // namespace Notepad
