/*
 * Checks the byte format in which file paths travel between two copies of the program, in both
 * directions. A message is a header with a version and the payload's length in bytes, a newline,
 * then absolute UTF-8 paths that each end in a NUL byte. Decoding sorts bytes into complete,
 * incomplete or invalid, encoding refuses a list it cannot carry by returning nothing, and batches
 * cuts a long list into pieces that encode accepts.
 */
#include "TestSupport.h"

#include "core/HandOffMessage.h"

// The message a second copy sends the running one: only a whole, well-formed
// message within the limits gives paths; a valid start waits for more.
using namespace Qt::StringLiterals;

namespace {
using Status = HandOffMessage::Status;

// Puts a correct header before the payload, so that a row built with it fails or passes by its
// payload alone. Rows about a bad header spell out their bytes instead.
QByteArray message(const QByteArray &payload)
{
    return "jotwell-open 1 " + QByteArray::number(payload.size()) + '\n' + payload;
}
} // namespace

class tst_handoffmessage : public QObject {
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QStringList>("paths");
        const QStringList none;

        // The _ba suffix keeps the NUL bytes inside a literal; a QByteArray made from a plain
        // string would end at the first one.
        QTest::newRow("one path") << message("/home/u/a.txt\0"_ba) << Status::Complete << QStringList{"/home/u/a.txt"};
        QTest::newRow("several, newline and UTF-8 in names")
            << message("/a\0/b c/new\nline.txt\0/t\xc3\xa9st\0"_ba) << Status::Complete
            << QStringList{"/a", "/b c/new\nline.txt", QStringLiteral("/t\u00e9st")};
        QTest::newRow("empty") << QByteArray() << Status::Incomplete << none;
        QTest::newRow("part of the magic") << QByteArray("jotwell-op") << Status::Incomplete << none;
        // Still open, since more digits may follow the 12.
        QTest::newRow("length not ended yet") << QByteArray("jotwell-open 1 12") << Status::Incomplete << none;
        // The header announces 6 bytes and 4 arrive, so the rest may still come.
        QTest::newRow("payload short") << message("/a\0/b\0"_ba).chopped(2) << Status::Incomplete << none;

        QTest::newRow("garbage") << QByteArray("GET / HTTP/1.1\r\n\r\n") << Status::Invalid << none;
        // The length 3 fits the payload, which leaves the version as the only thing wrong.
        QTest::newRow("other version") << QByteArray("jotwell-open 2 3\n/a\0"_ba) << Status::Invalid << none;
        QTest::newRow("length not a number") << QByteArray("jotwell-open 1 x3\n/a\0"_ba) << Status::Invalid << none;
        QTest::newRow("length with leading zero") << QByteArray("jotwell-open 1 03\n/a\0"_ba) << Status::Invalid << none;
        // Seven digits are refused at once, without waiting for the newline that would end the
        // number.
        QTest::newRow("length too many digits") << QByteArray("jotwell-open 1 1234567") << Status::Invalid << none;
        QTest::newRow("length over the limit") << QByteArray("jotwell-open 1 99999\n") << Status::Invalid << none;
        QTest::newRow("length empty") << QByteArray("jotwell-open 1 \n") << Status::Invalid << none;
        QTest::newRow("length zero") << QByteArray("jotwell-open 1 0\n") << Status::Invalid << none;
        QTest::newRow("bytes after the payload") << message("/a\0"_ba) + "x" << Status::Invalid << none;
        QTest::newRow("last path not ended") << message("/a\0/b"_ba) << Status::Invalid << none;
        QTest::newRow("empty path") << message("/a\0\0"_ba) << Status::Invalid << none;
        QTest::newRow("relative path") << message("/a\0b.txt\0"_ba) << Status::Invalid << none;
        QTest::newRow("bad UTF-8") << message("/a\xff\xfe\0"_ba) << Status::Invalid << none;
        // C0 AF is an overlong form of the slash, which a lenient decoder would accept as the
        // start of an absolute path. The literal is split because the a would otherwise be read as
        // part of the hex escape.
        QTest::newRow("overlong UTF-8 slash") << message("\xc0\xaf" "a\0"_ba) << Status::Invalid << none;
        // A decoder that drops the mark would be left with "/a" and take it for a good path.
        QTest::newRow("byte-order mark before the slash") << message("\xef\xbb\xbf/a\0"_ba) << Status::Invalid << none;
        // The slash and 4095 letters make 4096 bytes before the NUL.
        QTest::newRow("path of PATH_MAX bytes") << message("/" + QByteArray(4095, 'a') + '\0') << Status::Invalid << none;
        QTest::newRow("one path over the window limit")
            << message(QByteArray("/f\0"_ba).repeated(HandOffMessage::kMaxPaths + 1)) << Status::Invalid << none;
        QTest::newRow("more bytes than a message may have")
            << QByteArray("jotwell-open 1 9\n") + QByteArray(HandOffMessage::kMaxBytes, '/') << Status::Invalid << none;
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Status, status);
        QFETCH(QStringList, paths);
        // Filled beforehand to show that decode writes to the list only when the message is
        // complete, and then replaces what was in it.
        QStringList got{QStringLiteral("untouched")};
        QCOMPARE(HandOffMessage::decode(bytes, &got), status);
        if (status == Status::Complete)
            QCOMPARE(got, paths);
        else
            QCOMPARE(got, QStringList{QStringLiteral("untouched")});
    }

    // Every prefix of a good message waits for more; the whole of it is read back.
    void encodedMessageArrivesInPieces()
    {
        const QStringList paths{QStringLiteral("/tmp/a b.txt"), QStringLiteral("/tmp/\u00fcber\nzwei.txt")};
        const QByteArray bytes = HandOffMessage::encode(paths);
        QVERIFY(!bytes.isEmpty());
        // Some of these prefixes end inside the two bytes of the u umlaut; that must read as
        // incomplete, not as bad UTF-8. No list is needed while nothing is complete.
        for (int n = 0; n < bytes.size(); ++n)
            QCOMPARE(HandOffMessage::decode(bytes.left(n), nullptr), Status::Incomplete);
        QStringList got;
        QCOMPARE(HandOffMessage::decode(bytes, &got), Status::Complete);
        QCOMPARE(got, paths);
    }

    void encodeRefuses_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("nothing") << QStringList();
        // One bad path refuses the whole list, also when the path before it is good.
        QTest::newRow("relative") << QStringList{"/a", "b"};
        QTest::newRow("empty") << QStringList{"/a", ""};
        QTest::newRow("too many") << QStringList(HandOffMessage::kMaxPaths + 1, QStringLiteral("/a"));
        // The leading slash takes the path one byte past the limit.
        QTest::newRow("too long") << QStringList{QLatin1Char('/') + QString(HandOffMessage::kMaxPathBytes, QLatin1Char('x'))};
    }

    void encodeRefuses()
    {
        QFETCH(QStringList, paths);
        QVERIFY(HandOffMessage::encode(paths).isEmpty());
    }

    // Any number of files goes over in messages that each fit, in order;
    // paths no message may carry are left out.
    void batchesFitInMessages()
    {
        QStringList paths;
        // Every third path is long: 14 of the 40 have 3003 characters, the others 13. Neighbours
        // use different letters, so a swap would show.
        for (int i = 0; i < 40; ++i)
            paths << QStringLiteral("/d/") + QString(i % 3 == 0 ? 3000 : 10, QLatin1Char('a' + i % 26));
        paths.insert(5, QStringLiteral("relative.txt"));
        const QList<QStringList> batches = HandOffMessage::batches(paths);
        QVERIFY(batches.size() > 1);
        QStringList joined;
        for (const QStringList &b : batches) {
            QVERIFY(b.size() <= HandOffMessage::kMaxPaths);
            QStringList back;
            // A batch that encode refused would come back empty and decode as incomplete, so
            // Complete also proves that the batch fits.
            QCOMPARE(HandOffMessage::decode(HandOffMessage::encode(b), &back), Status::Complete);
            QCOMPARE(back, b);
            joined += b;
        }
        paths.removeAt(5);
        // With the relative path taken out again, the joined batches must equal the input: nothing
        // lost, doubled or moved.
        QCOMPARE(joined, paths);
    }
};

JOTWELL_CORE_TEST_MAIN(tst_handoffmessage)

#include "tst_handoffmessage.moc"
