/*
 * Lets one process at a time hold a lock file, and tells a lock held elsewhere from one that
 * cannot be made. The constructor only works out the paths; tryAcquire() makes the lock and may be
 * called again. The destructor gives it up through release().
 */
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

SingleInstance::SingleInstance(const QString &name)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    path = dir + QLatin1Char('/') + name + QStringLiteral(".lock");
    socket = dir + QLatin1Char('/') + name + QStringLiteral(".socket");
}

SingleInstance::~SingleInstance() { release(); }

SingleInstance::Result SingleInstance::tryAcquire()
{
    // A second call while holding the lock must stop here: replacing the QLockFile below would
    // destroy it and so give the lock up.
    if (lock && lock->isLocked())
        return Result::Acquired;
    error.clear();
    lock = std::make_unique<QLockFile>(path);
    // Age alone must never make a running copy's lock look stale.
    lock->setStaleLockTime(0);
    // tryLock takes over a lock whose owner process has died.
    if (lock->tryLock(0))
        return Result::Acquired;
    if (lock->error() == QLockFile::LockFailedError)
        return Result::HeldByAnother;
    // QLockFile gives no reason of its own: find it.
    const QString folder = QFileInfo(path).absolutePath();
    const QFileInfo info(folder);
    QString reason;
    if (!info.exists())
        reason = QCoreApplication::translate("SingleInstance", "it does not exist");
    else if (!info.isDir())
        reason = QCoreApplication::translate("SingleInstance", "it is not a folder");
    else {
        // Making a real file tests the folder itself: if that works, the trouble lies with the
        // lock file. The probe is removed when it goes out of scope.
        QTemporaryFile probe(folder + QStringLiteral("/jotwell-XXXXXX"));
        reason = probe.open() ? QCoreApplication::translate("SingleInstance", "the lock file cannot be written")
                              : probe.errorString();
    }
    error = QCoreApplication::translate("SingleInstance", "The lock file cannot be made in the runtime folder %1: %2.")
                .arg(folder, reason);
    lock.reset();
    return Result::CannotLock;
}

void SingleInstance::release()
{
    if (lock && lock->isLocked())
        lock->unlock();
    lock.reset();
}
