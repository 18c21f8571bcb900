#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// What a second copy sends the running one: the files it was asked to open.
//
//   "jotwell-open 1 <length>\n" then <length> bytes: absolute paths in UTF-8,
//   each ended by a NUL (a file name can hold a newline, never a NUL).
//
// The reader takes nothing on trust: anything else, longer or malformed is
// refused as a whole.
class HandOffMessage {
public:
    static constexpr int kMaxBytes = 64 * 1024;   // a whole message, header included
    static constexpr int kMaxPaths = 16;          // the most windows that can be open
    static constexpr int kMaxPathBytes = 4096;    // PATH_MAX, the NUL included

    enum class Status {
        Incomplete, // a valid start: more bytes are to come
        Complete,   // a whole message; the paths are filled in
        Invalid,    // not a message, or over a limit: drop the sender
    };

    // One message for paths. Empty when they do not fit in one or one of them
    // could never be accepted (see batches()).
    static QByteArray encode(const QStringList &paths);
    // paths cut into runs that each fit in one message, in order. Paths that no
    // message may carry (empty, relative, over kMaxPathBytes) are left out.
    static QList<QStringList> batches(const QStringList &paths);
    // Reads what a sender wrote so far.
    static Status decode(const QByteArray &bytes, QStringList *paths);
    // The answer the running copy gives a message it took.
    static QByteArray acknowledgement() { return QByteArrayLiteral("ok\n"); }

private:
    static bool acceptable(const QString &path);
};
