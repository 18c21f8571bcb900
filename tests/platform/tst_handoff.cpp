#include "TestSupport.h"

#include "core/HandOffMessage.h"
#include "platform/HandOff.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The running copy's end of the hand-over: it takes good messages from its
// user's other copies, drops anything else without harm, and listens only in
// a folder nobody else may write in.
namespace {

// send() waits for the answer: each list goes from a thread of its own, all
// at once, while this one serves the socket. How many senders were answered.
int sendAtOnce(const QString &socket, const QList<QStringList> &lists, int timeoutMs = 3000)
{
    std::atomic<int> taken{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (const QStringList &paths : lists)
        threads.emplace_back(QThread::create([&, paths] {
            if (HandOff::send(socket, paths, timeoutMs))
                ++taken;
        }));
    for (auto &t : threads)
        t->start();
    for (auto &t : threads)
        while (!t->wait(10))
            QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return taken;
}

bool sendFromThread(const QString &socket, const QStringList &paths, int timeoutMs = 3000)
{
    return sendAtOnce(socket, {paths}, timeoutMs) == 1;
}

// Every batch received, as lists of paths.
QList<QStringList> batchesOf(const QSignalSpy &spy)
{
    QList<QStringList> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toStringList();
    return out;
}

// The paths of every batch received, as one set.
QSet<QString> allPaths(const QSignalSpy &spy)
{
    QSet<QString> out;
    for (const QStringList &batch : batchesOf(spy))
        out.unite(QSet<QString>(batch.cbegin(), batch.cend()));
    return out;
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
        // Twenty files: more than one message, delivered together in order.
        QTRY_COMPARE(received.size(), 1);
        QTest::qWait(300);
        QCOMPARE(batchesOf(received), QList<QStringList>{paths});
    }

    // Senders that connect and then say nothing, or stop half-way, never keep
    // a real one waiting: not while there is room, nor when there are more of
    // them than may be connected at once.
    void silentSendersHoldNobodyUp_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("8 silent") << 8 << QByteArray();
        QTest::newRow("8 stalled half-way") << 8 << QByteArray("jotwell-open 1 40\n/tm");
        QTest::newRow("60 silent") << 60 << QByteArray();
        QTest::newRow("60 stalled half-way") << 60 << QByteArray("jotwell-open 1 40\n/tm");
    }

    void silentSendersHoldNobodyUp()
    {
        QFETCH(int, count);
        QFETCH(QByteArray, bytes);
        HandOff server;
        // Far beyond the real sender's own limit: waiting for them would fail it.
        server.setClientTimeout(60000);
        QVERIFY(server.listen(socketPath));
        QSignalSpy received(&server, &HandOff::filesReceived);
        std::vector<std::unique_ptr<QLocalSocket>> silent;
        for (int i = 0; i < count; ++i) {
            silent.push_back(std::make_unique<QLocalSocket>());
            silent.back()->connectToServer(socketPath);
            QVERIFY(silent.back()->waitForConnected(2000));
            silent.back()->write(bytes);
            silent.back()->flush();
            QCoreApplication::processEvents();
        }
        QTest::qWait(100);

        QVERIFY2(sendFromThread(socketPath, {QStringLiteral("/tmp/real.txt")}, 3000), "the real sender was kept waiting");
        QTRY_COMPARE(batchesOf(received), QList<QStringList>{{QStringLiteral("/tmp/real.txt")}});
        // With room for all, none of them went before its time.
        if (count <= 8)
            for (const auto &socket : silent)
                QCOMPARE(socket->state(), QLocalSocket::ConnectedState);
    }

    // Many copies started at once hand their files over in a few batches,
    // every file of every sender among them, none twice in one batch.
    void burstComesAsFewBatches()
    {
        HandOff server;
        QVERIFY(server.listen(socketPath));
        QSignalSpy received(&server, &HandOff::filesReceived);
        const QString shared = QStringLiteral("/tmp/burst/shared.txt");
        QList<QStringList> lists;
        QSet<QString> expected{shared};
        for (int i = 0; i < 64; ++i) {
            const QString own = QStringLiteral("/tmp/burst/%1.txt").arg(i);
            lists << QStringList{own, shared};
            expected << own;
        }
        QCOMPARE(sendAtOnce(socketPath, lists), lists.size());
        QTRY_COMPARE_WITH_TIMEOUT(allPaths(received), expected, 5000);
        QTest::qWait(300);
        const QList<QStringList> batches = batchesOf(received);
        QVERIFY2(batches.size() <= lists.size() / 8, qPrintable(QString::number(batches.size()) + " batches"));
        for (const QStringList &batch : batches)
            QCOMPARE(QSet<QString>(batch.cbegin(), batch.cend()).size(), batch.size());
    }

    // A sender that never completes its message goes at its limit, counted
    // from when it connected: bytes trickling in do not keep it, and other
    // senders coming and going meanwhile do not change it.
    void stalledSenderGoesAtItsLimit_data()
    {
        QTest::addColumn<bool>("trickles");
        QTest::newRow("silent") << false;
        QTest::newRow("a byte at a time") << true;
    }

    void stalledSenderGoesAtItsLimit()
    {
        QFETCH(bool, trickles);
        const int limit = 800;
        HandOff server;
        server.setClientTimeout(limit);
        QVERIFY(server.listen(socketPath));
        QSignalSpy received(&server, &HandOff::filesReceived);

        QLocalSocket stalled;
        QElapsedTimer connected;
        stalled.connectToServer(socketPath);
        QVERIFY(stalled.waitForConnected(2000));
        connected.start();
        const QByteArray message = HandOffMessage::encode({QStringLiteral("/tmp/slowly/arriving/file.txt")});
        int sent = 0;
        int others = 0;
        while (stalled.state() == QLocalSocket::ConnectedState && connected.elapsed() < 5000) {
            if (trickles && sent < message.size() - 1) {
                stalled.write(message.mid(sent++, 1));
                stalled.flush();
            }
            QVERIFY(sendFromThread(socketPath, {QStringLiteral("/tmp/other%1.txt").arg(others++)}));
            QTest::qWait(100);
        }
        const qint64 gone = connected.elapsed();
        QCOMPARE(stalled.state(), QLocalSocket::UnconnectedState);
        QVERIFY2(gone >= limit - 50, qPrintable(QString::number(gone) + " ms"));
        QVERIFY(!stalled.readAll().contains("ok"));
        QTRY_COMPARE(allPaths(received).size(), others);
        QVERIFY(!allPaths(received).contains(QStringLiteral("/tmp/slowly/arriving/file.txt")));
    }

    // A receiver that asks the user something runs events meanwhile: senders
    // are answered then, and their files come once it has returned, never
    // into a second question on top of the first.
    void busyReceiverIsNotEnteredAgain()
    {
        HandOff server;
        QVERIFY(server.listen(socketPath));
        QList<QStringList> got;
        int depth = 0;
        int deepest = 0;
        bool secondTaken = false;
        connect(&server, &HandOff::filesReceived, this, [&](const QStringList &paths) {
            deepest = qMax(deepest, ++depth);
            got << paths;
            if (got.size() == 1) {
                secondTaken = sendFromThread(socketPath, {QStringLiteral("/tmp/second.txt")});
                QTest::qWait(400);
            }
            --depth;
        });
        QVERIFY(sendFromThread(socketPath, {QStringLiteral("/tmp/first.txt")}));
        QTRY_COMPARE(got.size(), 2);
        QVERIFY(secondTaken);
        QCOMPARE(deepest, 1);
        QCOMPARE(got, (QList<QStringList>{{QStringLiteral("/tmp/first.txt")}, {QStringLiteral("/tmp/second.txt")}}));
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
