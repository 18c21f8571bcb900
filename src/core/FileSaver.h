#pragma once

#include "core/TextFile.h"
#include "settings/Settings.h"

#include <QString>

// Where the previous content of a file goes when it is saved over.
struct BackupPolicy {
    BackupMode mode = BackupMode::None;
    // Empty: beside the file.
    QString folder;
};

struct SaveResult {
    bool ok = false;
    // The system's reason when the save failed.
    QString error;
};

// Saving a document's text with its backup.
namespace FileSaver {

// The ".bak" name of path under policy; empty when the policy keeps no backup.
QString backupNameOf(const QString &path, const BackupPolicy &policy);

// Keeps the old file as its ".bak" (as the policy says) and writes text to
// path in format. A link is saved through: the file it points to is replaced.
// At every moment path holds the old or the new content, whole. A backup that
// cannot be written (a full disk) stops the save before the file is touched; a
// missing backup folder, or one that takes no new file, means no backup. A
// failed write leaves the file and its older backup as they were.
SaveResult save(const QString &path, const QString &text, const TextFormat &format, const BackupPolicy &policy);
// The same for a text handed out in parts (a document's, read as it is written).
SaveResult save(const QString &path, TextSource &text, const TextFormat &format, const BackupPolicy &policy);

// Files written under a temporary name before they take their own (a staged
// backup, a recovery copy being made) are held while in use: a lock that the
// system drops when the process ends, however it ends. One that nobody holds
// was left by a save that was killed.
//
// Takes the hold on fd, the file just made at name. False when name is that
// file no longer (a clean-up took it meanwhile): make another.
bool holdStaged(int fd, const QString &name);
// Removes the regular files of this user in folder named prefix, then exactly
// six letters or digits (what mkstemp puts in), then suffix, that nobody holds.
void removeAbandoned(const QString &folder, const QString &prefix, const QString &suffix);

} // namespace FileSaver
