#include "TestSupport.h"

#include "core/HandOffMessage.h"
#include "platform/HandOff.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

// The running copy's end of the hand-over: it takes good messages from its
// user's other copies, drops anything else without harm, and listens only in
// a folder nobody else may write in.
namespace {

// send() waits for the answer: it runs in a thread of its own while this one
// serves the socket.
bool sendFromThread(const QString &socket, const QStringList &paths, int timeoutMs = 3000)
{
    bool ok = false;
    std::unique_ptr<QThread> t(QThread::create([&] { ok = HandOff::send(socket, paths, timeoutMs); }));
    t->start();
    while (!t->wait(10))
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return ok;
}

} // namespace

class tst_handoff : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    QString folder;
    QString socketPath;

private slots:
    void init()
    {
        static int run = 0;
        folder = root.filePath(QStringLiteral("run-%1").arg(++run));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        socketPath = folder + QStringLiteral("/jotwell.socket");
    }

    void privateFolder_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("isPrivate");
        QTest::addColumn<QString>("reason");
        QTest::newRow("owner only") << "0700" << true << QString();
        QTest::newRow("others may read") << "0755" << true << QString();
        QTest::newRow("group may write") << "0770" << false << "other users may write in it";
        QTest::newRow("anyone may write, sticky") << "1777" << false << "other users may write in it";
        QTest::newRow("missing") << "missing" << false << "it does not exist";
        QTest::newRow("a file in its place") << "file" << false << "it is not a folder";
        QTest::newRow("another user's") << "chown" << false << "it belongs to another user";
    }

    void privateFolder()
    {
        QFETCH(QString, setup);
        QFETCH(bool, isPrivate);
        QFETCH(QString, reason);
        const QString dir = folder + QStringLiteral("/x");
        if (setup == QLatin1String("file")) {
            TestSupport::writeFile(dir, "x");
        } else if (setup != QLatin1String("missing")) {
            QVERIFY(QDir().mkdir(dir));
            if (setup == QLatin1String("chown")) {
                if (::geteuid() != 0)
                    QSKIP("handing a folder to another user needs root");
                QCOMPARE(::chown(QFile::encodeName(dir).constData(), 65534, 65534), 0);
            } else {
                QCOMPARE(::chmod(QFile::encodeName(dir).constData(), mode_t(setup.toUInt(nullptr, 8))), 0);
            }
        }
        QString why = QStringLiteral("untouched");
        QCOMPARE(HandOff::isPrivateFolder(dir, &why), isPrivate);
        QCOMPARE(why, reason);

        // Neither end uses a socket in a folder that is not private.
        HandOff server;
        QCOMPARE(server.listen(dir + QStringLiteral("/s")), isPrivate);
        if (!isPrivate) {
            QVERIFY(server.errorString().contains(reason));
            QVERIFY(!sendFromThread(dir + QStringLiteral("/s"), {QStringLiteral("/a")}, 300));
        }
    }

    void filesReachTheRunningCopy()
    {
        HandOff server;
        QVERIFY2(server.listen(socketPath), qPrintable(server.errorString()));
        // Only this user may connect.
        QCOMPARE(QFileInfo(socketPath).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                         | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::Permissions());
        QSignalSpy received(&server, &HandOff::filesReceived);
        QStringList paths;
        for (int i = 0; i < 20; ++i)
            paths << QStringLiteral("/tmp/f%1 \u00e9.txt").arg(i);
        QVERIFY(sendFromThread(socketPath, paths));
        // Twenty files: more than one message, each opened in order.
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received.at(0).at(0).toStringList() + received.at(1).at(0).toStringList(), paths);
    }

    void badSenderIsDropped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray("\x01\x02 hello\n\0\0", 10);
        QTest::newRow("over-long") << QByteArray("jotwell-open 1 65000\n") + QByteArray(HandOffMessage::kMaxBytes, '/');
        QTest::newRow("bad UTF-8") << HandOffMessage::encode({QStringLiteral("/ab")}).replace("/ab", "/\xff\xfe");
        QTest::newRow("relative path") << HandOffMessage::encode({QStringLiteral("/ab")}).replace("/ab", "abc");
        QTest::newRow("stalls after the header") << QByteArray("jotwell-open 1 40\n/tm");
        QTest::newRow("says nothing") << QByteArray();
    }

    void badSenderIsDropped()
    {
        QFETCH(QByteArray, bytes);
        HandOff server;
        server.setClientTimeout(500);
        QVERIFY(server.listen(socketPath));
        QSignalSpy received(&server, &HandOff::filesReceived);

        QLocalSocket bad;
        bad.connectToServer(socketPath);
        QVERIFY(bad.waitForConnected(2000));
        QSignalSpy gone(&bad, &QLocalSocket::disconnected);
        bad.write(bytes);
        bad.flush();
        QVERIFY2(gone.wait(5000), "the server kept the bad sender");
        QVERIFY(!bad.readAll().contains("ok"));
        QCOMPARE(received.size(), 0);

        // Still serving.
        QVERIFY(sendFromThread(socketPath, {QStringLiteral("/tmp/good.txt")}));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), QStringList{QStringLiteral("/tmp/good.txt")});
    }

    // A killed copy leaves its socket file: the next holder of the lock
    // replaces it, and until then a sender gets no answer from it.
    void staleSocketFile()
    {
        TestSupport::writeFile(socketPath, "left behind");
        QVERIFY(!sendFromThread(socketPath, {QStringLiteral("/tmp/a.txt")}, 500));

        HandOff server;
        QVERIFY2(server.listen(socketPath), qPrintable(server.errorString()));
        QSignalSpy received(&server, &HandOff::filesReceived);
        QVERIFY(sendFromThread(socketPath, {QStringLiteral("/tmp/a.txt")}));
        QTRY_COMPARE(received.size(), 1);
    }
};

JOTWELL_CORE_TEST_MAIN(tst_handoff)

#include "tst_handoff.moc"
