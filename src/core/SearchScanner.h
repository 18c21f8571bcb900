#pragma once

#include "core/DocumentText.h"

#include <QString>

// How the search reads a document: in pieces, upper-cased unless case
// matters, a match judged by the whole-word rule. Shared by Find Next and
// Replace All.

struct SearchScanner {
    // The text is read in pieces so that a search near the caret stays cheap in a
    // large document: small first, growing while the search goes on.
    static constexpr int FirstChunk = 256;
    static constexpr int LargestChunk = 1 << 20;

    // Upper case one UTF-16 unit at a time, so that lengths never change.
    static void toUpperInPlace(QString &s);
    // Only ASCII letters and digits make a match part of a longer word.
    static bool isWordChar(QChar ch);

    const DocumentText &text;
    int length;       // characters in the text, a line break counted once
    QString pattern;  // upper-cased unless case matters
    bool upper;
    bool wholeWord;

    // The text in [from, to) as searched, into out (its room used again).
    void readInto(int from, int to, QString &out) const
    {
        text.readSearchText(from, to, out);
        if (upper)
            toUpperInPlace(out);
    }

    // chunk holds the match at i; the character after it is in chunk too, or
    // the match ends the text.
    // chunk starts at text position start.
    bool accepted(const QString &chunk, qsizetype i, qint64 start) const
    {
        if (i == 0 && start > 0 && chunk.at(0).isLowSurrogate() && text.at(int(start - 1)).isHighSurrogate())
            return false;
        if (!DocumentText::isSearchMatch(chunk, i))
            return false;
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
        // One buffer for every piece: fresh memory for each costs more than the search.
        QString chunk;
        while (pos + L <= length) {
            // Candidates start in [pos, pos + span); the chunk reaches one
            // character past the last of them for the whole-word test.
            const int stop = int(qMin<qint64>(length, pos + span + L));
            readInto(int(pos), stop, chunk);
            const qsizetype lastStart = stop == length ? chunk.size() - L : span - 1;
            qsizetype i = 0;
            while ((i = chunk.indexOf(pattern, i)) >= 0 && i <= lastStart) {
                if (accepted(chunk, i, pos))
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
        QString chunk;
        while (hi >= 0) {
            const int lo = qMax(0, hi - span + 1);
            const int stop = qMin(length, hi + L + 1);
            readInto(lo, stop, chunk);
            qsizetype i = hi - lo;
            // lastIndexOf reads a negative start as counted from the end.
            while (i >= 0 && (i = chunk.lastIndexOf(pattern, i)) >= 0) {
                if (accepted(chunk, i, lo))
                    return lo + int(i);
                --i;
            }
            hi = lo - 1;
            span = qMin(span * 2, LargestChunk);
        }
        return -1;
    }
};
