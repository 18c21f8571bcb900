#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// "Only one copy runs": a lock file in the user's runtime folder. A lock whose
// owner process is gone (a killed copy) is taken over.
class SingleInstance {
public:
    explicit SingleInstance(const QString &name = QStringLiteral("jotwell"));
    ~SingleInstance();

    // True when this process now holds the lock; false when another copy runs.
    bool tryAcquire();
    void release();
    QString lockPath() const { return path; }

private:
    QString path;
    std::unique_ptr<QLockFile> lock;
};
