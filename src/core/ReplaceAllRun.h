#pragma once

#include "core/SearchEngine.h"

#include <QString>
#include <memory>

class DocumentText;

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
