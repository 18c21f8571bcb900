#include "SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString &name)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    path = dir + QLatin1Char('/') + name + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance() { release(); }

bool SingleInstance::tryAcquire()
{
    if (lock && lock->isLocked())
        return true;
    lock = std::make_unique<QLockFile>(path);
    // Age alone must never make a running copy's lock look stale.
    lock->setStaleLockTime(0);
    // tryLock takes over a lock whose owner process has died.
    return lock->tryLock(0);
}

void SingleInstance::release()
{
    if (lock && lock->isLocked())
        lock->unlock();
    lock.reset();
}
