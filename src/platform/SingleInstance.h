#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// "Only one copy runs": a lock file in the user's runtime folder. A lock whose
// owner process is gone (a killed copy) is taken over.
class SingleInstance {
public:
    enum class Result {
        Acquired,      // this process now holds the lock
        HeldByAnother, // another copy runs
        CannotLock,    // the lock file cannot be made: errorString() says why
    };

    explicit SingleInstance(const QString &name = QStringLiteral("jotwell"));
    ~SingleInstance();

    Result tryAcquire();
    void release();
    QString lockPath() const { return path; }
    // Beside the lock: where the running copy takes files from other copies.
    QString socketPath() const { return socket; }
    // Why the lock could not be made, naming the folder.
    QString errorString() const { return error; }

private:
    QString path;
    QString socket;
    QString error;
    std::unique_ptr<QLockFile> lock;
};
