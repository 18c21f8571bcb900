#pragma once

#include <QString>

class DocumentText;

// What the Search menu and the Find dialogs share: the last search and its options.
struct SearchState {
    enum class Direction { Up = 0, Down = 1 };

    QString findText;
    QString replaceText;
    bool matchCase = false;
    bool wholeWord = false;
    Direction direction = Direction::Down;
    // The selection start the last search left behind.
    int findPos = 0;
    // The next search is a fresh one: it does not step past the caret first.
    bool fromStart = false;
    // The text the last replacement put in, [start, end); -1 when there is none.
    // A search that continues from that replacement skips it, so a replacement
    // that contains the search text is never searched again.
    int insertedStart = -1;
    int insertedEnd = -1;
};

// Start and length of a selection in text positions (a line break is one).
struct TextSelection {
    int start = 0;
    int length = 0;
};

// The search engine of the program: one state for every document and dialog.
class SearchEngine {
public:
    SearchState &state() { return m_state; }
    const SearchState &state() const { return m_state; }

    // Finds the next occurrence of findText from sel and selects it in sel.
    // False when there is none; sel then stays. Either way findPos becomes the
    // selection start and fromStart is cleared.
    bool findNext(const DocumentText &text, TextSelection &sel);

    // Records a replacement just made at start, insertedLength characters put in:
    // the next search continues from it and steps over the inserted text.
    void noteReplacement(int start, int insertedLength);

    // Replaces every match from sel to the end (down) or the beginning (up) of
    // doc with replaceText, as one undo step, and returns how many were
    // replaced. sel ends as the last replaced match's start with the length of
    // findText (unchanged when nothing was found).
    int replaceAll(DocumentText &text, TextSelection &sel);

private:
    SearchState m_state;
};

