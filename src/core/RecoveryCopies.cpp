#include "RecoveryCopies.h"

#include "core/FileSaver.h"
#include "core/StateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

// A copy is one file: a header line naming the original (percent-encoded, so
// that any path fits on one line), then the old bytes unchanged. It is written
// under a ".part" name and renamed once whole, so that a copy that is listed
// is always complete.
namespace RecoveryCopies {

namespace {

const QByteArray kMagic = QByteArrayLiteral("jotwell-recovery-copy 1 ");
const QString kSuffix = QStringLiteral(".copy");
const QString kPartSuffix = QStringLiteral(".part");

QString folder()
{
    const QString state = StateFolder::path();
    if (state.isEmpty())
        return QString();
    const QString dir = state + QStringLiteral("/recovery");
    if (!QDir().mkpath(dir))
        return QString();
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

void syncFolder(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The original path a copy names; empty when the file is not a copy.
QString originalOf(QFile &f)
{
    const QByteArray header = f.readLine(64 * 1024);
    if (!header.startsWith(kMagic) || !header.endsWith('\n'))
        return QString();
    return QUrl::fromPercentEncoding(header.mid(kMagic.size()).chopped(1));
}

// A part nobody holds is a copy whose making was cut off: the write it was
// for had not begun, so it holds nothing to recover.
void removeAbandonedParts(const QString &dir) { FileSaver::removeAbandoned(dir, QString(), kPartSuffix); }

} // namespace

QString keep(const QString &path, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return fail(source.errorString());
    const QString dir = folder();
    if (dir.isEmpty())
        return fail(QCoreApplication::translate("RecoveryCopies", "The folder for recovery copies cannot be made."));

    // A write killed while its copy was being made leaves the part: they go first.
    removeAbandonedParts(dir);
    // Owner-only: QTemporaryFile creates its file with mode 0600.
    std::unique_ptr<QTemporaryFile> held;
    for (int attempt = 0; attempt < 10 && !held; ++attempt) {
        auto made = std::make_unique<QTemporaryFile>(dir + QStringLiteral("/XXXXXX") + kPartSuffix);
        if (!made->open())
            return fail(made->errorString());
        if (FileSaver::holdStaged(made->handle(), made->fileName()))
            held = std::move(made);
        else
            made->setAutoRemove(false); // the name is no longer its file
    }
    if (!held)
        return fail(QCoreApplication::translate("RecoveryCopies", "The copy could not be made."));
    QTemporaryFile &copy = *held;
    bool ok = copy.write(kMagic + path.toUtf8().toPercentEncoding("/") + '\n') > 0;
    QByteArray chunk;
    while (ok && !source.atEnd()) {
        chunk = source.read(1024 * 1024);
        if (source.error() != QFileDevice::NoError)
            return fail(source.errorString());
        ok = copy.write(chunk) == chunk.size();
    }
    ok = ok && copy.flush() && ::fsync(copy.handle()) == 0;
    if (!ok)
        return fail(copy.errorString().isEmpty()
                        ? QCoreApplication::translate("RecoveryCopies", "The copy could not be written.")
                        : copy.errorString());

    const QString part = copy.fileName();
    const QString whole = part.chopped(kPartSuffix.size()) + kSuffix;
    // Renamed while still open and held (QTemporaryFile::rename closes first).
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(whole).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    copy.setAutoRemove(false);
    syncFolder(dir);
    return whole;
}

void discard(const QString &copyFile)
{
    if (copyFile.isEmpty())
        return;
    QFile::remove(copyFile);
    syncFolder(QFileInfo(copyFile).absolutePath());
}

QList<RecoveryCopy> leftovers()
{
    QList<RecoveryCopy> found;
    const QString dir = folder();
    if (dir.isEmpty())
        return found;
    removeAbandonedParts(dir);
    const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &info : files) {
        QFile f(info.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString original = originalOf(f);
        if (!original.isEmpty())
            found.append(RecoveryCopy{info.absoluteFilePath(), original});
    }
    return found;
}

QByteArray contentOf(const RecoveryCopy &copy)
{
    QFile f(copy.file);
    if (!f.open(QIODevice::ReadOnly) || originalOf(f).isEmpty())
        return QByteArray();
    return f.readAll();
}

} // namespace RecoveryCopies
