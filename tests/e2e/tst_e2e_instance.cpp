// Two real processes: only one copy runs; a killed copy does not block the next.
#include "TestSupport.h"
#include "XSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

namespace {
XSession *session = nullptr;
QString noX;
} // namespace

class tst_e2e_instance : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    QProcessEnvironment env;

    QProcess *startCopy()
    {
        QProcess *p = session->spawn(QStringLiteral(JOTWELL_EXE), {}, env);
        return p;
    }

private slots:
    void initTestCase()
    {
        if (!noX.isEmpty())
            QSKIP(qPrintable(noX));
        QVERIFY(root.isValid());
        for (const char *d : {"home", "config", "runtime"})
            QVERIFY(QDir().mkpath(root.filePath(QLatin1String(d))));
        QFile::setPermissions(root.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", root.filePath("home"));
        env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        env.insert("DISPLAY", session->display());
        env.insert("QT_QPA_PLATFORM", "xcb");
    }

    void secondCopyIsRefusedAndKilledCopyDoesNotBlock()
    {
        QProcess *first = startCopy();
        QString mainWindow;
        QVERIFY2(XSession::waitForMainWindow(first->processId(), &mainWindow), "the first copy shows no window");

        QProcess *second = startCopy();
        QString box;
        QVERIFY2(XSession::waitForMainWindow(second->processId(), &box), "the second copy shows no refusal");
        // Real key presses (XTEST): programs ignore sent events. The box may
        // take a moment to get the focus, so press OK until it is gone.
        for (int attempt = 0; attempt < 10 && second->state() != QProcess::NotRunning; ++attempt) {
            XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), box}, 3000);
            XSession::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
            second->waitForFinished(1000);
        }
        QVERIFY2(second->state() == QProcess::NotRunning, "the refused copy did not end after OK");
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);

        QCOMPARE(first->state(), QProcess::Running);
        // Still showing its window (waited for: the window manager may be
        // reparenting it just now).
        QVERIFY(XSession::waitForMainWindow(first->processId(), &mainWindow));
        // Neither copy changed a setting: the store was never written.
        QVERIFY(!QFile::exists(root.filePath("config/jotwell/jotwell.ini")));

        ::kill(pid_t(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(5000));

        QProcess *third = startCopy();
        QString thirdWindow;
        QVERIFY2(XSession::waitForMainWindow(third->processId(), &thirdWindow), "a copy after a killed one did not start");
        QTest::qWait(1000);
        QCOMPARE(third->state(), QProcess::Running);
        QFile lock(root.filePath("runtime/jotwell.lock"));
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(lock.readLine().trimmed().toLongLong(), third->processId());
        ::kill(pid_t(third->processId()), SIGTERM);
        third->waitForFinished(5000);
    }
};

JOTWELL_E2E_PROCESS_MAIN(tst_e2e_instance, session, noX)

#include "tst_e2e_instance.moc"
