#include "FileSaver.h"

#include "core/FilePaths.h"

#include <QFile>
#include <QFileInfo>

namespace FileSaver {

namespace {

QString resolveLink(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? info.symLinkTarget() : target;
}

} // namespace

QString backupNameOf(const QString &path, const BackupPolicy &policy)
{
    switch (policy.mode) {
    case BackupMode::ReplaceExtension: {
        const QString name = path.left(qMax<qsizetype>(0, path.size() - 4)) + QStringLiteral(".bak");
        return policy.folder.isEmpty() ? name : policy.folder + FilePaths::fileNameOf(name);
    }
    case BackupMode::AppendExtension:
        return path + QStringLiteral(".bak");
    case BackupMode::None:
        break;
    }
    return QString();
}

SaveResult save(const QString &path, const QString &text, const TextFormat &format, const BackupPolicy &policy)
{
    const QString target = resolveLink(path);
    QString movedTo;
    QFileDevice::Permissions permissions;
    if (policy.mode != BackupMode::None && FilePaths::fileExists(target)) {
        const QString backup = backupNameOf(target, policy);
        if (FilePaths::fileExists(backup))
            QFile::remove(backup);
        permissions = QFile::permissions(target);
        if (QFile::rename(target, backup))
            movedTo = backup;
    }
    SaveResult result;
    result.ok = TextFile::write(target, text, format, &result.error);
    if (!movedTo.isEmpty()) {
        if (result.ok) {
            QFile::setPermissions(target, permissions);
        } else {
            // The write failed: the previous file goes back where it was.
            QFile::remove(target);
            QFile::rename(movedTo, target);
        }
    }
    return result;
}

} // namespace FileSaver
