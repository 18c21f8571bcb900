#include "TestSupport.h"

#include "platform/SingleInstance.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

class tst_singleinstance : public QObject {
    Q_OBJECT
private slots:
    void secondHolderIsRefusedUntilTheFirstLetsGo()
    {
        SingleInstance first;
        SingleInstance second;
        QCOMPARE(first.tryAcquire(), SingleInstance::Result::Acquired);
        QCOMPARE(second.tryAcquire(), SingleInstance::Result::HeldByAnother);
        // However long the first runs.
        QTest::qWait(50);
        QCOMPARE(second.tryAcquire(), SingleInstance::Result::HeldByAnother);
        first.release();
        QCOMPARE(second.tryAcquire(), SingleInstance::Result::Acquired);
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
        QCOMPARE(probe.tryAcquire(), SingleInstance::Result::Acquired);
        probe.release();
    }

    void lockOfALiveProcessIsRespectedHoweverOld()
    {
        SingleInstance holder;
        QCOMPARE(holder.tryAcquire(), SingleInstance::Result::Acquired);
        QFile lock(holder.lockPath());
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        lock.close();
        SingleInstance other;
        QCOMPARE(other.tryAcquire(), SingleInstance::Result::HeldByAnother);
    }

    // A runtime folder where no lock can be made is not another running copy.
    // Qt moves to a folder of its own under TMPDIR when XDG_RUNTIME_DIR is
    // unusable: a file as TMPDIR leaves it nowhere to go.
    void lockThatCannotBeMadeIsToldApart_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::newRow("a file in place of the folder") << "file";
        QTest::newRow("missing folder") << "missing/runtime";
    }

    void lockThatCannotBeMadeIsToldApart()
    {
        QFETCH(QString, runtime);
        QTemporaryDir dir;
        const QString file = TestSupport::writeFile(dir.filePath("file"), "not a folder");
        const TestSupport::ScopedEnv env{{"XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(runtime))},
                                         {"TMPDIR", QFile::encodeName(file)}};
        SingleInstance instance;
        QCOMPARE(instance.tryAcquire(), SingleInstance::Result::CannotLock);
        const QString folder = QFileInfo(instance.lockPath()).absolutePath();
        QVERIFY2(instance.errorString().contains(folder), qPrintable(instance.errorString()));
        QCOMPARE(instance.tryAcquire(), SingleInstance::Result::CannotLock);
    }
};

JOTWELL_CORE_TEST_MAIN(tst_singleinstance)
#include "tst_singleinstance.moc"
