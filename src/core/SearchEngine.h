#pragma once

#include <QString>

#include <memory>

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

// Replace All done a part at a time, so that a large document can be worked
// on between turns of the event loop. Every match from the selection on is
// found first (one part reads at most readSpan characters), then replaced
// (at most replacementsPerStep in a part); all of it is one undo step. The
// text must not change otherwise until the run is done: positions found
// earlier would be wrong. The search state is read as the run starts and set
// as Replace All sets it once the run is done.
class ReplaceAllRun {
public:
    struct Limits {
        int readSpan = 1 << 20;
        int replacementsPerStep = 1000;
    };

    ReplaceAllRun(SearchEngine &engine, DocumentText &text, TextSelection sel, Limits limits);
    ~ReplaceAllRun();
    ReplaceAllRun(const ReplaceAllRun &) = delete;
    ReplaceAllRun &operator=(const ReplaceAllRun &) = delete;

    // Does the next part; true once the whole is done.
    bool step();
    bool done() const { return m_done; }
    // How many were replaced so far.
    int replaced() const { return int(m_applied); }
    // Once done: the last replaced match's start with the length of the
    // search text, else where the search started.
    TextSelection selection() const { return m_sel; }

private:
    struct Parts;
    void finish();

    SearchEngine &m_engine;
    DocumentText &m_text;
    const QString m_findText;
    const QString m_replaceText;
    const bool m_down;
    const Limits m_limits;
    TextSelection m_sel;
    std::unique_ptr<Parts> m_parts;
    size_t m_applied = 0;
    int m_last = 0;
    bool m_done = false;
};
