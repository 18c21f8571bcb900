#include "TestSupport.h"

#include "platform/SingleInstance.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QThread>

class tst_singleinstance : public QObject {
    Q_OBJECT
private slots:
    void secondHolderIsRefusedUntilTheFirstLetsGo()
    {
        SingleInstance first;
        SingleInstance second;
        QVERIFY(first.tryAcquire());
        QVERIFY(!second.tryAcquire());
        // However long the first runs.
        QTest::qWait(50);
        QVERIFY(!second.tryAcquire());
        first.release();
        QVERIFY(second.tryAcquire());
    }

    void lockOfAProcessThatDiedIsTakenOver()
    {
        SingleInstance probe;
        // A real lock file, as a copy writes it ...
        QByteArray content;
        {
            QLockFile real(probe.lockPath());
            QVERIFY(real.tryLock(0));
            QFile f(probe.lockPath());
            QVERIFY(f.open(QIODevice::ReadOnly));
            content = f.readAll();
        }
        // ... left behind by a copy that was killed: its process is gone.
        QProcess dead;
        dead.start(QStringLiteral("true"));
        QVERIFY(dead.waitForStarted(5000));
        const qint64 deadPid = dead.processId();
        QVERIFY(dead.waitForFinished(5000));
        content.replace(0, content.indexOf('\n'), QByteArray::number(deadPid));
        QFile lock(probe.lockPath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(content);
        lock.close();
        QVERIFY(probe.tryAcquire());
        probe.release();
    }

    void lockOfALiveProcessIsRespectedHoweverOld()
    {
        SingleInstance holder;
        QVERIFY(holder.tryAcquire());
        QFile lock(holder.lockPath());
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        lock.close();
        SingleInstance other;
        QVERIFY(!other.tryAcquire());
    }
};

JOTWELL_CORE_TEST_MAIN(tst_singleinstance)
#include "tst_singleinstance.moc"
