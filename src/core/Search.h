#pragma once

#include <QString>

class QTextDocument;
class RichTextBox;

// The search engine shared by the Search menu and the Find dialogs.
namespace Notepad {

struct SearchState {
    QString FindText;
    QString ReplaceText;
    // Check box values: non-zero means on.
    qint16 FindMatchCase = 0;
    qint16 FindWholeWord = 0;
    // 1 searches towards the end, any other value towards the beginning.
    qint16 FindDirection = 1;
    // The selection start the last search left behind.
    qint32 FindPos = 0;
    // The next search is a fresh one: it does not step past the caret first.
    bool FindFromStart = false;
    // The text the last replacement put in, [start, end); -1 when there is none.
    // A search that continues from that replacement skips it, so a replacement
    // that contains the search text is never searched again.
    qint32 InsertedStart = -1;
    qint32 InsertedEnd = -1;
};

SearchState &searchState();
void resetSearch();

// Start and length of a selection in editor positions (a line break is one).
struct TextSelection {
    int start = 0;
    int length = 0;
};

// Finds the next occurrence of FindText from the selection of the active
// document's editor and selects it. False when there is none; the selection
// then stays. Either way FindPos becomes the selection start and
// FindFromStart is cleared.
bool FindNextMatch();
bool FindNextMatch(RichTextBox *target);
// The same on a document whose selection the caller keeps.
bool FindNextMatch(const QTextDocument *doc, TextSelection &sel);

// Records a replacement just made at start, insertedLength characters put in:
// the next search continues from it and steps over the inserted text.
void NoteReplacement(int start, int insertedLength);

// Replaces every match from the caret to the end (down) or the beginning (up)
// of the target with ReplaceText, as one undo step, and returns how many
// were replaced. Afterwards the last replaced match's start is selected with
// the length of FindText (the caret stays when nothing was found).
int ReplaceAllMatches(RichTextBox *target);

} // namespace Notepad
