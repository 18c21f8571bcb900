// Two real processes: a second copy started with files hands them to the
// running one and ends quietly; the running copy opens them and survives
// whatever else arrives at its socket.
#include "TestSupport.h"
#include "XSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>

namespace {
XSession *session = nullptr;
QString noX;
} // namespace

class tst_e2e_handoff : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> copies;
    // The copy that holds the lock just now.
    QProcess *running = nullptr;

    QProcess *startCopy(const QStringList &args = {})
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(root.filePath(QStringLiteral("docs")));
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(JOTWELL_EXE), args);
        p->waitForStarted(5000);
        copies.push_back(std::move(p));
        return copies.back().get();
    }

    QString doc(const QString &name) const { return root.filePath(QStringLiteral("docs/") + name); }
    QString socketPath() const { return root.filePath(QStringLiteral("runtime/jotwell.socket")); }

    // The recent list the running copy keeps: a file lands there once File >
    // Open's path has opened it.
    QStringList recentFiles() const
    {
        QSettings s(root.filePath(QStringLiteral("config/jotwell/Jotwell.ini")), QSettings::IniFormat);
        s.beginGroup(QStringLiteral("Recent Files"));
        QStringList out;
        for (const QString &k : s.childKeys())
            out << s.value(k).toString();
        return out;
    }

    bool waitForRecent(const QString &path)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            if (recentFiles().contains(path))
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    // A second copy with files: ends by itself, at once and with 0, no window.
    void handOver(const QStringList &args)
    {
        QProcess *second = startCopy(args);
        QVERIFY2(second->waitForFinished(15000), "the second copy did not end");
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
    }

private slots:
    void initTestCase()
    {
        if (!noX.isEmpty())
            QSKIP(qPrintable(noX));
        QVERIFY(root.isValid());
        for (const char *d : {"home", "config", "runtime", "docs"})
            QVERIFY(QDir().mkpath(root.filePath(QLatin1String(d))));
        QFile::setPermissions(root.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (const char *name : {"a.txt", "b c.txt", "d.txt", "e.txt", "f.txt"})
            TestSupport::writeFile(doc(QLatin1String(name)), "text\n");
        // Room for every file this suite opens in the one running copy.
        {
            QSettings store(root.filePath(QStringLiteral("config/jotwell/jotwell.ini")), QSettings::IniFormat);
            store.setValue(QStringLiteral("Settings/Max Open Files"), 16);
        }
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", root.filePath("home"));
        env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        env.insert("DISPLAY", session->display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("JOTWELL_HELP_DIR");
    }

    void cleanupTestCase()
    {
        for (auto &p : copies)
            if (p->state() != QProcess::NotRunning) {
                ::kill(pid_t(p->processId()), SIGKILL);
                p->waitForFinished(5000);
            }
    }

    void secondCopyHandsItsFilesOver()
    {
        QProcess *first = running = startCopy();
        QString window;
        QVERIFY2(XSession::waitForMainWindow(first->processId(), &window), "the first copy shows no window");
        // The launcher entry names the class the window really has.
        QSettings desktop(QStringLiteral(JOTWELL_DESKTOP_FILE), QSettings::IniFormat);
        const QString wmClass = desktop.value(QStringLiteral("Desktop Entry/StartupWMClass")).toString();
        QVERIFY(!wmClass.isEmpty());
        const QByteArray prop = XSession::run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_CLASS")});
        QVERIFY2(prop.trimmed().endsWith(", \"" + wmClass.toUtf8() + "\""), prop.constData());

        // Relative names are the second copy's: its working folder is docs/.
        handOver({QStringLiteral("a.txt"), QStringLiteral("b c.txt")});
        QVERIFY2(waitForRecent(doc(QStringLiteral("a.txt"))), qPrintable(recentFiles().join(", ")));
        QVERIFY(waitForRecent(doc(QStringLiteral("b c.txt"))));
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(XSession::waitForMainWindow(first->processId(), &window));
    }

    void badMessagesAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray("\xde\xad\xbe\xef not a message\n");
        QTest::newRow("over-long") << QByteArray("jotwell-open 1 60000\n") + QByteArray(70000, '/');
        QTest::newRow("relative path") << QByteArray("jotwell-open 1 6\nd.txt\0", 23);
        QTest::newRow("stalls") << QByteArray("jotwell-open 1 9\n/tmp");
    }

    void badMessagesAreIgnored()
    {
        QFETCH(QByteArray, bytes);
        QProcess *first = running;
        QVERIFY(first);
        QCOMPARE(first->state(), QProcess::Running);
        QLocalSocket bad;
        bad.connectToServer(socketPath());
        QVERIFY(bad.waitForConnected(3000));
        bad.write(bytes);
        bad.waitForBytesWritten(3000);
        // Dropped without an answer (a stalled sender after a timeout).
        QVERIFY2(bad.state() == QLocalSocket::UnconnectedState || bad.waitForDisconnected(10000), "the bad sender was kept");
        QVERIFY(!bad.readAll().contains("ok"));
        QVERIFY(!recentFiles().contains(doc(QStringLiteral("d.txt"))));

        // Still running and still taking files.
        QCOMPARE(first->state(), QProcess::Running);
        const QString next = QStringLiteral("bad-%1.txt").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        TestSupport::writeFile(doc(next), "x");
        handOver({next});
        QVERIFY2(waitForRecent(doc(next)), qPrintable(recentFiles().join(QStringLiteral(", "))));
    }

    // A killed copy leaves its socket file behind: the next copy takes its
    // place, and the one after that hands its files to it.
    void staleSocketOfAKilledCopy()
    {
        QProcess *first = running;
        QVERIFY(first);
        ::kill(pid_t(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(5000));
        QVERIFY(QFileInfo(socketPath()).exists());

        QProcess *third = running = startCopy({QStringLiteral("d.txt")});
        QString window;
        QVERIFY2(XSession::waitForMainWindow(third->processId(), &window), "a copy after a killed one did not start");
        QVERIFY(waitForRecent(doc(QStringLiteral("d.txt"))));
        handOver({doc(QStringLiteral("e.txt"))});
        QVERIFY(waitForRecent(doc(QStringLiteral("e.txt"))));
        QCOMPARE(third->state(), QProcess::Running);
    }

    // No answer at the socket while a copy holds the lock: the usual refusal.
    void noAnswerGivesTheRefusal()
    {
        QProcess *third = running;
        QVERIFY(third);
        QCOMPARE(third->state(), QProcess::Running);
        QVERIFY(QFile::remove(socketPath()));
        TestSupport::writeFile(socketPath(), "not a socket");

        QProcess *fourth = startCopy({QStringLiteral("f.txt")});
        QString box;
        QVERIFY2(XSession::waitForMainWindow(fourth->processId(), &box), "the refusal was not shown");
        for (int attempt = 0; attempt < 10 && fourth->state() != QProcess::NotRunning; ++attempt) {
            XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), box}, 3000);
            XSession::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
            fourth->waitForFinished(1000);
        }
        QVERIFY2(fourth->state() == QProcess::NotRunning, "the refused copy did not end after OK");
        QCOMPARE(fourth->exitCode(), 0);
        QVERIFY(!recentFiles().contains(doc(QStringLiteral("f.txt"))));
        QCOMPARE(third->state(), QProcess::Running);
    }
};

JOTWELL_E2E_PROCESS_MAIN(tst_e2e_handoff, session, noX)

#include "tst_handoff.moc"
