#include "FileSaver.h"

#include "core/FilePaths.h"
#include "core/TextSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The backup is made before the file is touched, under a temporary name beside
// where it goes, and takes its name (replacing the older backup) only once the
// new text is safely written. Nothing is ever moved away from the document's
// path, and a rename that could turn into a copy across file systems is never
// used: across file systems the backup is a copy written and flushed here.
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

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void syncFolder(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Whether a new file can be made in dir: the save then replaces the document
// atomically rather than in place, which a hard-linked backup relies on.
bool takesNewFiles(const QString &dir)
{
    QTemporaryFile probe(dir + QStringLiteral("/.jotwell-XXXXXX"));
    return probe.open();
}

bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Copies source into the open file out and flushes it to disk; 0 or the errno.
int copyInto(const QString &source, int out)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat st;
    int result = ::fstat(in, &st) == 0 ? 0 : errno;
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    while (result == 0) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            result = errno;
        if (n <= 0)
            break;
        if (!writeAll(out, buffer.constData(), n))
            result = errno ? errno : EIO;
    }
    ::close(in);
    if (result == 0 && ::fchmod(out, st.st_mode & 07777) != 0)
        result = errno;
    if (result == 0 && ::fsync(out) != 0)
        result = errno;
    return result;
}

enum class Staged { Made, Skipped, Failed };

// The previous file, whole, under a temporary name in the backup's folder: a
// second name for the same data when the file system allows it, else a copy.
// Skipped (the save goes on without a backup, as it always has) when the
// backup's folder is missing or takes no new file.
Staged stageBackup(const QString &target, const QString &backup, QString *staged, bool *linked, QString *error)
{
    const QString dir = QFileInfo(backup).absolutePath();
    if (!QFileInfo(dir).isDir())
        return Staged::Skipped;
    if (takesNewFiles(QFileInfo(target).absolutePath())) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            const QString name = backup + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
            if (::link(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()) == 0) {
                *staged = name;
                *linked = true;
                return Staged::Made;
            }
            if (errno != EEXIST)
                break;
        }
    }
    QByteArray name = QFile::encodeName(backup) + ".XXXXXX";
    const int out = ::mkostemp(name.data(), O_CLOEXEC);
    if (out < 0) {
        const int e = errno;
        if (e == EACCES || e == EPERM || e == EROFS || e == ENOENT)
            return Staged::Skipped;
        *error = systemError(e);
        return Staged::Failed;
    }
    const int copied = copyInto(target, out);
    const int closed = ::close(out) == 0 ? 0 : errno;
    if (copied != 0 || closed != 0) {
        ::unlink(name.constData());
        *error = systemError(copied ? copied : closed);
        return Staged::Failed;
    }
    *staged = QFile::decodeName(name);
    return Staged::Made;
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
    StringSource source(text);
    return save(path, source, format, policy);
}

SaveResult save(const QString &path, TextSource &text, const TextFormat &format, const BackupPolicy &policy)
{
    const QString target = resolveLink(path);
    SaveResult result;
    QString backup;
    QString staged;
    bool linked = false;
    if (policy.mode != BackupMode::None && FilePaths::fileExists(target)) {
        backup = backupNameOf(target, policy);
        // A file already named as its own backup ("x.bak" in mode 2) keeps none.
        if (QDir::cleanPath(QFileInfo(backup).absoluteFilePath()) == QDir::cleanPath(QFileInfo(target).absoluteFilePath()))
            backup.clear();
        QString reason;
        if (!backup.isEmpty() && stageBackup(target, backup, &staged, &linked, &reason) == Staged::Failed) {
            result.error = QStringLiteral("The backup ") + backup
                + QStringLiteral(" could not be written, so the file was left as it was: ") + reason;
            return result;
        }
    }
    result.ok = TextFile::write(target, text, format, &result.error,
                                linked ? TextFile::InPlace::Refused : TextFile::InPlace::Allowed);
    if (staged.isEmpty())
        return result;
    const QByteArray stagedName = QFile::encodeName(staged);
    // A failed write keeps the older backup; a successful one makes the staged
    // copy the backup in one step.
    if (!result.ok || ::rename(stagedName.constData(), QFile::encodeName(backup).constData()) != 0)
        ::unlink(stagedName.constData());
    else
        syncFolder(QFileInfo(backup).absolutePath());
    return result;
}

} // namespace FileSaver
