#include "FileSaver.h"

#include "core/FilePaths.h"
#include "core/TextSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The backup is made before the file is touched, under a temporary name beside
// where it goes, and takes its name (replacing the older backup) only once the
// new text is safely written. Nothing is ever moved away from the document's
// path, and a rename that could turn into a copy across file systems is never
// used: across file systems the backup is a copy written and flushed here.
// A staged backup is held while its save runs, so that what a killed save left
// can be told from it and removed before the next one is staged.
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

// A backup staged under a temporary name, held until the save is done.
struct StagedBackup {
    QString name;
    bool linked = false;
    int fd = -1;

    StagedBackup() = default;
    StagedBackup(const StagedBackup &) = delete;
    StagedBackup &operator=(const StagedBackup &) = delete;
    ~StagedBackup()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool isNameMark(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Removes path when it is a regular file of this user that nobody holds. A
// file that cannot be opened cannot be held either, so it is kept: it may be
// in use.
void removeIfAbandoned(const QByteArray &path)
{
    struct stat named;
    if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid())
        return;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held;
    // The same file that was looked at, not one made under that name since.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino)
        ::unlink(path.constData());
    ::close(fd);
}

// The previous file, whole, under a temporary name in the backup's folder: a
// second name for the same data when the file system allows it, else a copy.
// Skipped (the save goes on without a backup, as it always has) when the
// backup's folder is missing or takes no new file.
Staged stageBackup(const QString &target, const QString &backup, StagedBackup *staged, QString *error)
{
    const QString dir = QFileInfo(backup).absolutePath();
    if (!QFileInfo(dir).isDir())
        return Staged::Skipped;
    if (takesNewFiles(QFileInfo(target).absolutePath())) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            const QString name = backup + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
            const QByteArray encoded = QFile::encodeName(name);
            if (::link(QFile::encodeName(target).constData(), encoded.constData()) != 0) {
                if (errno != EEXIST)
                    break;
                continue;
            }
            // A document nobody may read stays unheld: no clean-up can open it either.
            const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd >= 0 && !holdStaged(fd, name)) {
                ::close(fd);
                continue;
            }
            staged->name = name;
            staged->linked = true;
            staged->fd = fd;
            return Staged::Made;
        }
    }
    QByteArray name;
    int out = -1;
    for (int attempt = 0; attempt < 10 && out < 0; ++attempt) {
        name = QFile::encodeName(backup) + ".XXXXXX";
        out = ::mkostemp(name.data(), O_CLOEXEC);
        if (out < 0) {
            const int e = errno;
            if (e == EACCES || e == EPERM || e == EROFS || e == ENOENT)
                return Staged::Skipped;
            *error = systemError(e);
            return Staged::Failed;
        }
        // Held before a byte is copied, so that a clean-up never takes a copy in the making.
        if (!holdStaged(out, QFile::decodeName(name))) {
            ::close(out);
            out = -1;
        }
    }
    if (out < 0) {
        *error = systemError(EAGAIN);
        return Staged::Failed;
    }
    staged->fd = out;
    const int copied = copyInto(target, out);
    if (copied != 0) {
        ::unlink(name.constData());
        *error = systemError(copied);
        return Staged::Failed;
    }
    staged->name = QFile::decodeName(name);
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
    // A pipe or a device would block the save or take the text nowhere.
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && !targetInfo.isFile() && !targetInfo.isDir()) {
        result.error = QCoreApplication::translate("FileSaver", "%1 is not a regular file.").arg(target);
        return result;
    }
    QString backup;
    StagedBackup staged;
    if (policy.mode != BackupMode::None && FilePaths::fileExists(target)) {
        backup = backupNameOf(target, policy);
        // A file already named as its own backup ("x.bak" in mode 2) keeps none.
        if (QDir::cleanPath(QFileInfo(backup).absoluteFilePath()) == QDir::cleanPath(QFileInfo(target).absoluteFilePath()))
            backup.clear();
        QString reason;
        if (!backup.isEmpty()) {
            // Each killed save leaves a whole copy behind: they go before another is made.
            const QFileInfo info(backup);
            removeAbandoned(info.absolutePath(), info.fileName() + QLatin1Char('.'), QString());
            if (stageBackup(target, backup, &staged, &reason) == Staged::Failed) {
                result.error = QCoreApplication::translate("FileSaver", "The backup %1 could not be written, so the "
                                                                        "file was left as it was: %2")
                                   .arg(backup, reason);
                return result;
            }
        }
    }
    result.ok = TextFile::write(target, text, format, &result.error,
                                staged.linked ? TextFile::InPlace::Refused : TextFile::InPlace::Allowed);
    if (staged.name.isEmpty())
        return result;
    const QByteArray stagedName = QFile::encodeName(staged.name);
    // A failed write keeps the older backup; a successful one makes the staged
    // copy the backup in one step.
    if (!result.ok || ::rename(stagedName.constData(), QFile::encodeName(backup).constData()) != 0)
        ::unlink(stagedName.constData());
    else
        syncFolder(QFileInfo(backup).absolutePath());
    return result;
}

bool holdStaged(int fd, const QString &name)
{
    // A clean-up holds a file only for a moment. A lock that stays is another
    // program's on the same data (a linked backup shares the document's), and
    // it keeps clean-ups away just as well; so does a file system without locks.
    for (int tries = 0; tries < 20 && ::flock(fd, LOCK_EX | LOCK_NB) != 0; ++tries) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        ::usleep(1000);
    }
    struct stat held;
    struct stat named;
    return ::fstat(fd, &held) == 0 && ::lstat(QFile::encodeName(name).constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void removeAbandoned(const QString &folder, const QString &prefix, const QString &suffix)
{
    const QByteArray dir = QFile::encodeName(folder);
    const QByteArray head = QFile::encodeName(prefix);
    const QByteArray tail = QFile::encodeName(suffix);
    DIR *d = ::opendir(dir.constData());
    if (!d)
        return;
    QList<QByteArray> found;
    while (const dirent *entry = ::readdir(d)) {
        const QByteArray name(entry->d_name);
        if (name.size() != head.size() + 6 + tail.size() || !name.startsWith(head) || !name.endsWith(tail))
            continue;
        if (std::all_of(name.cbegin() + head.size(), name.cend() - tail.size(), isNameMark))
            found.append(name);
    }
    ::closedir(d);
    for (const QByteArray &name : found)
        removeIfAbandoned(dir + '/' + name);
}

} // namespace FileSaver
