#include "TestSupport.h"

#include "core/BackgroundSave.h"
#include "core/DocumentText.h"
#include "core/TextFile.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

// A document saved on another thread while it stays open to editing: the file
// holds the text of one moment, whole, and a document that goes away midway
// leaves the old file as it was.
namespace {

// Lines of letters: several parts of reading, with a line break now and then.
QString sample(int length)
{
    QString s(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        s[i] = (i % 61 == 60) ? QChar(u'\n') : QChar(char16_t(u'a' + i % 26));
    return s;
}

struct Edit {
    int from;
    int removed;
    QString added;
};

QString applied(QString text, const Edit &e) { return text.replace(e.from, e.removed, e.added); }

} // namespace

class tst_backgroundsave : public QObject {
    Q_OBJECT
private slots:
    // An edit made while the text is read: behind the reading it starts the
    // reading over, ahead of it it is read with the rest; after the last part
    // it is not in the file. Never a mix of two moments, never bytes left
    // from a longer first try.
    void editsWhileSaving_data()
    {
        QTest::addColumn<int>("afterPart");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("added");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("lineEnding");
        QTest::addColumn<bool>("inFile");
        const int utf8 = TextFormat::Utf8, lf = TextFormat::LF;
        // The text is three parts long.
        const int P = BackgroundSave::PartLength;
        QTest::newRow("shorter, in what was read") << 2 << 0 << 2 * P + P / 2 << QString() << utf8 << lf << true;
        QTest::newRow("longer, in what was read") << 1 << 10 << 0 << QStringLiteral("\u00e9\u4e2d\n") << utf8 << lf << true;
        QTest::newRow("CR LF, shorter") << 2 << 100 << P + P / 2 << QStringLiteral("x") << utf8 << int(TextFormat::CRLF) << true;
        QTest::newRow("UTF-16, shorter") << 2 << 5 << 2 * P + P / 2 << QString() << int(TextFormat::Utf16LE) << lf << true;
        QTest::newRow("BOM, shorter") << 1 << 0 << 1000 << QString() << int(TextFormat::Utf8Bom) << lf << true;
        QTest::newRow("ahead of the reading") << 1 << 2 * P + 10 << 10 << QStringLiteral("tail") << utf8 << lf << true;
        // Latin-1 until the writer meets a character it cannot hold: it asks
        // for the whole text again, which is then read as it is by then.
        QTest::newRow("Latin-1 given up, then shorter") << 1 << 0 << P + P / 2 << QString()
                                                        << int(TextFormat::Latin1) << lf << true;
        QTest::newRow("after the last part") << 3 << 0 << 5 << QStringLiteral("late") << utf8 << lf << false;
    }
    void editsWhileSaving()
    {
        QFETCH(int, afterPart);
        QFETCH(int, from);
        QFETCH(int, removed);
        QFETCH(QString, added);
        QFETCH(int, encoding);
        QFETCH(int, lineEnding);
        QFETCH(bool, inFile);
        QTemporaryDir dir;
        const QString path = dir.filePath("big.txt");
        TestSupport::writeFile(path, "old");
        QString text = sample(3 * BackgroundSave::PartLength - 7);
        if (encoding == TextFormat::Latin1)
            text[text.size() - 3] = QChar(u'\u20ac');
        QTextDocument doc;
        DocumentText door(&doc);
        door.setText(text);
        const Edit edit{from, removed, added};
        TextFormat format;
        format.encoding = TextFormat::Encoding(encoding);
        format.lineEnding = TextFormat::LineEnding(lineEnding);

        BackgroundSave job(&door, path, format, BackupPolicy{});
        int parts = 0;
        connect(&job, &BackgroundSave::partRead, this, [&] {
            if (++parts != afterPart)
                return;
            QTextCursor c = door.cursor(edit.from, edit.from + edit.removed);
            door.replace(c, edit.added);
        });
        QSignalSpy done(&job, &BackgroundSave::finished);
        QVERIFY(done.wait(30000));
        QVERIFY2(job.result().ok, qPrintable(job.result().error));
        QVERIFY(parts >= afterPart);
        const QString expected = inFile ? applied(text, edit) : text;
        QCOMPARE(door.text(), applied(text, edit));
        QString back;
        TextFormat read;
        QVERIFY(TextFile::read(path, &back, &read, nullptr));
        QCOMPARE(back.size(), expected.size());
        QVERIFY(back == expected);
        // What was read does not mix with what was written first.
        QCOMPARE(TestSupport::readFile(path), TextFile::encode(expected, encoding == TextFormat::Latin1
                                                                             ? TextFormat{TextFormat::Utf8, format.lineEnding}
                                                                             : format));
    }

    // The document goes away before it is read to the end: the save fails,
    // the old file stays whole and no half-written file is left beside it.
    void documentGoneMidway()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.txt");
        TestSupport::writeFile(path, "old");
        auto doc = std::make_unique<QTextDocument>();
        auto door = std::make_unique<DocumentText>(doc.get());
        door->setText(sample(3 * BackgroundSave::PartLength));
        BackgroundSave job(door.get(), path, TextFormat{}, BackupPolicy{BackupMode::AppendExtension, QString()});
        connect(&job, &BackgroundSave::partRead, this, [&] {
            door.reset();
            doc.reset();
        });
        QSignalSpy done(&job, &BackgroundSave::finished);
        QVERIFY(done.wait(30000));
        QVERIFY(!job.result().ok);
        QVERIFY(!job.result().error.isEmpty());
        QCOMPARE(TestSupport::readFile(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.txt"});
    }
};

JOTWELL_CORE_TEST_MAIN(tst_backgroundsave)
#include "tst_backgroundsave.moc"
