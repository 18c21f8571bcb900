#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// When a file can only be rewritten in place (its folder takes no new file),
// a copy of its old content is kept in the state folder first and removed once
// the write is complete. A copy still there at the next start means the write
// was cut off: it is offered to the user with the path it belongs to.
struct RecoveryCopy {
    QString file;          // the copy in the state folder
    QString originalPath;  // the file it was taken from
};

namespace RecoveryCopies {

// Copies the content of path into the state folder, flushed to disk. Returns
// the copy's file; empty (with the reason in error) when no copy could be made.
QString keep(const QString &path, QString *error = nullptr);
// The write is complete: the copy goes.
void discard(const QString &copyFile);
// Copies left by a run that stopped during a write. Copies it stopped making
// (".part" files nobody holds) hold nothing to recover and are removed.
QList<RecoveryCopy> leftovers();
// The old content a copy holds.
QByteArray contentOf(const RecoveryCopy &copy);

} // namespace RecoveryCopies
