#include "Search.h"

#include "core/Notepad.h"
#include "documents/RichTextBox.h"
#include "documents/frmNotePad.h"

#include <QTextCursor>
#include <QTextDocument>

namespace Notepad {

namespace {

// The text is read in pieces so that a search near the caret stays cheap in a
// large document: small first, growing while the search goes on.
constexpr int FirstChunk = 256;
constexpr int LargestChunk = 1 << 20;

// Upper case one UTF-16 unit at a time, so that lengths never change.
void toUpperInPlace(QString &s)
{
    QChar *p = s.data();
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i].unicode();
        if (u < 0x80) {
            if (u >= 'a' && u <= 'z')
                p[i] = QChar(char16_t(u - 32));
        } else {
            p[i] = p[i].toUpper();
        }
    }
}

// Only ASCII letters and digits make a match part of a longer word.
bool isWordChar(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

struct Scanner {
    const QTextDocument *doc;
    int length;       // characters in the text, a line break counted once
    QString pattern;  // as it appears in the document (block separators), upper-cased unless case matters
    bool upper;
    bool wholeWord;

    // [from, to) of the text, block separators as U+2029.
    QString read(int from, int to) const
    {
        QTextCursor c(const_cast<QTextDocument *>(doc));
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        QString s = c.selectedText();
        if (upper)
            toUpperInPlace(s);
        return s;
    }

    // chunk holds the match at i; the character after it is in chunk too, or
    // the match ends the text.
    bool accepted(const QString &chunk, qsizetype i) const
    {
        if (!wholeWord)
            return true;
        const qsizetype after = i + pattern.size();
        return after >= chunk.size() || !isWordChar(chunk.at(after));
    }

    // The first accepted match starting at from or later; -1 when none.
    int down(int from) const
    {
        const int L = int(pattern.size());
        qint64 pos = qMax(0, from);
        int span = qMax(FirstChunk, 2 * L);
        while (pos + L <= length) {
            // Candidates start in [pos, pos + span); the chunk reaches one
            // character past the last of them for the whole-word test.
            const int stop = int(qMin<qint64>(length, pos + span + L));
            const QString chunk = read(int(pos), stop);
            const qsizetype lastStart = stop == length ? chunk.size() - L : span - 1;
            qsizetype i = 0;
            while ((i = chunk.indexOf(pattern, i)) >= 0 && i <= lastStart) {
                if (accepted(chunk, i))
                    return int(pos + i);
                ++i;
            }
            if (stop == length)
                break;
            pos += span;
            span = qMin(span * 2, LargestChunk);
        }
        return -1;
    }

    // The nearest accepted match starting at from or earlier; -1 when none.
    int up(int from) const
    {
        const int L = int(pattern.size());
        int hi = qMin(from, length - L);
        int span = qMax(FirstChunk, 2 * L);
        while (hi >= 0) {
            const int lo = qMax(0, hi - span + 1);
            const int stop = qMin(length, hi + L + 1);
            const QString chunk = read(lo, stop);
            qsizetype i = hi - lo;
            // lastIndexOf reads a negative start as counted from the end.
            while (i >= 0 && (i = chunk.lastIndexOf(pattern, i)) >= 0) {
                if (accepted(chunk, i))
                    return lo + int(i);
                --i;
            }
            hi = lo - 1;
            span = qMin(span * 2, LargestChunk);
        }
        return -1;
    }
};

} // namespace

SearchState &searchState()
{
    static SearchState s;
    return s;
}

void resetSearch() { searchState() = SearchState{}; }

void NoteReplacement(int start, int insertedLength)
{
    // The search after a replacement continues from it, even when an option
    // changed meanwhile: a fresh search would find the replacement itself.
    SearchState &st = searchState();
    st.FindPos = start;
    st.FindFromStart = false;
    st.InsertedStart = start;
    st.InsertedEnd = start + insertedLength;
}

bool FindNextMatch(const QTextDocument *doc, TextSelection &sel)
{
    SearchState &st = searchState();
    const bool down = st.FindDirection == 1;
    const int S = sel.start;
    const bool continuing = S == st.FindPos && !st.FindFromStart;
    const bool afterReplacement = continuing && st.InsertedStart >= 0 && st.InsertedStart == S;
    const int c = S + (continuing ? (down ? 1 : -1) : 0);

    Scanner scan{doc, doc->characterCount() - 1, st.FindText, st.FindMatchCase == 0, st.FindWholeWord != 0};
    int match = -1;
    // A separator character cannot be part of the text itself; a line break can.
    if (!scan.pattern.isEmpty() && !scan.pattern.contains(QChar::ParagraphSeparator)) {
        scan.pattern.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
        if (scan.upper)
            toUpperInPlace(scan.pattern);
        const int L = int(scan.pattern.size());
        if (down)
            match = scan.down(afterReplacement ? st.InsertedEnd : c);
        else
            // Candidates are 1-based c, c - 1, ... in the original counting, so
            // the highest 0-based start is c - 1. After a replacement a match
            // must end where the inserted text begins.
            match = scan.up(afterReplacement ? st.InsertedStart - L : c - 1);
    }

    if (match >= 0)
        sel = TextSelection{match, int(st.FindText.size())};
    st.FindPos = sel.start;
    st.FindFromStart = false;
    // The skipped replacement stays in force while the search is stuck behind it.
    if (match >= 0 || !afterReplacement)
        st.InsertedStart = st.InsertedEnd = -1;
    return match >= 0;
}

bool FindNextMatch(RichTextBox *target)
{
    if (!target)
        return false;
    TextSelection sel{target->selStart(), target->selLength()};
    const bool found = FindNextMatch(target->document(), sel);
    if (found)
        target->setSelection(sel.start, sel.length);
    return found;
}

bool FindNextMatch() { return FindNextMatch(activeEditor()); }

int ReplaceAllMatches(RichTextBox *target)
{
    if (!target)
        return 0;
    SearchState &st = searchState();
    QTextDocument *doc = target->document();
    TextSelection sel{target->selStart(), target->selLength()};
    st.FindPos = sel.start;
    if (st.FindDirection == 0)
        sel = TextSelection{sel.start + sel.length, 0};
    st.FindFromStart = true;

    // The editor's own selection is set once at the end: moving it for every
    // match would scroll and repaint each time.
    QTextCursor edit(doc);
    int count = 0;
    const int findLength = int(st.FindText.size());
    while (FindNextMatch(doc, sel)) {
        if (count == 0)
            edit.beginEditBlock();
        edit.setPosition(sel.start);
        edit.setPosition(sel.start + sel.length, QTextCursor::KeepAnchor);
        edit.insertText(st.ReplaceText);
        ++count;
        NoteReplacement(sel.start, edit.position() - sel.start);
        sel.length = findLength;
    }
    if (count > 0)
        edit.endEditBlock();
    target->setSelection(sel.start, sel.length);
    return count;
}

} // namespace Notepad
