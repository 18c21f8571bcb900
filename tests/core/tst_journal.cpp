#include "TestSupport.h"

#include "core/DocumentText.h"
#include "core/Journal.h"
#include "core/JournalWriter.h"
#include "core/StateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>

// Journals of unsaved text: their file format, the files in the state folder,
// the writer thread, and the characters a text document cannot hold.
namespace {
const QString kSpecials = QStringLiteral("para\u2029graph \uFDD0frame\uFDD1 end");

// Every test starts from an empty folder, because several of them count or list the files in it.
void clearStateFolder()
{
    QDir dir(StateFolder::path());
    for (const QString &name : dir.entryList(QDir::Files))
        dir.remove(name);
}

QStringList stateFiles() { return QDir(StateFolder::path()).entryList(QDir::Files); }
} // namespace

// Test data columns keep their values through Qt's meta-type system, which this makes aware of the
// optional format. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<TextFormat>)

class tst_journal : public QObject {
    Q_OBJECT
private slots:
    void init() { clearStateFolder(); }

    void encodeDecodeRoundTrip_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<std::optional<TextFormat>>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("untitled, no format") << "Untitled:3" << std::optional<TextFormat>() << "typed\nnot saved\n";
        // The header is made of lines, so a line break in the caption must not end its line, and a
        // % must not be mistaken for the start of an escape.
        QTest::newRow("path with blanks, line break and %, latin-1 crlf")
            << "/tmp/odd name\n100%.txt" << std::optional<TextFormat>(TextFormat{TextFormat::Latin1, TextFormat::CRLF})
            << QString::fromUtf8("caf\xc3\xa9");
        QTest::newRow("utf-8 bom cr, special characters, emoji")
            << "/home/u/a.txt" << std::optional<TextFormat>(TextFormat{TextFormat::Utf8Bom, TextFormat::CR})
            << kSpecials + QString::fromUtf8(" \xf0\x9f\x90\x80");
        QTest::newRow("empty text") << "Untitled:1" << std::optional<TextFormat>() << "";
    }

    void encodeDecodeRoundTrip()
    {
        QFETCH(QString, caption);
        QFETCH(std::optional<TextFormat>, format);
        QFETCH(QString, text);
        // The file name stays empty here: encode and decode deal in bytes only, and the name is
        // not among the values compared.
        const JournalEntry in{QString(), caption, format, text};
        JournalEntry out;
        QVERIFY(Journal::decode(Journal::encode(in), &out));
        QCOMPARE(out.caption, caption);
        // Compared first, because a failed QCOMPARE leaves the function; the line that reads both
        // formats is then reached only when both exist.
        QCOMPARE(out.format.has_value(), format.has_value());
        if (format)
            QVERIFY(*out.format == *format);
        QCOMPARE(out.text, text);
    }

    // What is not a whole journal is never taken for one.
    void decodeRefusesDamagedJournals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = Journal::encode(JournalEntry{QString(), "Untitled:1", std::nullopt, "hello"});
        // Pins the layout that the rows below cut into: "hello" as ten bytes of little-endian
        // UTF-16, then the five bytes of "done" and its newline. The size 15 is given because the
        // literal contains NUL bytes. Should the layout change, a replace below would find
        // nothing, leave a good journal, and its row would fail.
        QVERIFY(good.endsWith(QByteArray("h\0e\0l\0l\0o\0done\n", 15)));
        QTest::newRow("cut short before done") << good.chopped(2);
        // Keeps the 4 bytes of the record's first line and 6 bytes of text, so 3 of the 5 letters
        // announced.
        QTest::newRow("text shorter than said") << good.left(good.indexOf("a 5\n") + 4 + 6);
        // A change needs a finished text to work on, so one that comes ahead of it spoils the
        // journal.
        QTest::newRow("a change before the text") << QByteArray(good).replace("a 5\n", "r 0 9 0\na 5\n");
        QTest::newRow("other file") << QByteArray("hello\n\nworld");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unknown format") << QByteArray(good).replace("format none", "format utf16 lf");
        // The colon of the caption is stored as %3A, so the line has to be searched for in that
        // form.
        QTest::newRow("no caption") << QByteArray(good).replace("caption Untitled%3A1\n", "");
    }

    void decodeRefusesDamagedJournals()
    {
        QFETCH(QByteArray, bytes);
        JournalEntry out;
        QVERIFY(!Journal::decode(bytes, &out));
    }

    void writeListReadRemove()
    {
        // Both names are drawn before either file exists, so they must differ without help from
        // the folder's contents.
        const QString first = Journal::newFileName();
        const QString second = Journal::newFileName();
        QVERIFY(!first.isEmpty());
        QVERIFY(first != second);
        QVERIFY(Journal::isJournalName(first));
        QVERIFY(first.startsWith(StateFolder::path() + QLatin1Char('/')));
        QVERIFY(Journal::write(JournalEntry{first, "Untitled:1", std::nullopt, "one"}));
        QVERIFY(Journal::write(JournalEntry{second, "/x/two.txt", TextFormat{}, "two"}));
        // Written again: replaced whole, and no temporary file stays behind.
        QVERIFY(Journal::write(JournalEntry{first, "Untitled:1", std::nullopt, "one, longer"}));
        QCOMPARE(stateFiles().size(), 2);
        // Other files in the folder are not journals.
        TestSupport::writeFile(StateFolder::path() + "/other.txt", "not a journal");
        // The folder now holds three files, and list must pass over the one without a journal
        // name.
        QCOMPARE(Journal::list().size(), 2);
        JournalEntry e;
        QVERIFY(Journal::read(first, &e));
        QCOMPARE(e.file, first);
        QCOMPARE(e.text, QStringLiteral("one, longer"));
        Journal::remove(first);
        QCOMPARE(Journal::list(), QStringList{second});
        QVERIFY(!Journal::read(first, &e));
    }

    // Jobs run in order: a journal made, grown by records and removed leaves
    // nothing, whatever the timing; a whole entry written replaces it.
    void writerWritesInOrder()
    {
        JournalWriter writer;
        const QString file = Journal::newFileName();
        const QString text = kSpecials + "\n" + QString::fromUtf8("\xf0\x9f\x90\x80");
        // The file grows the way a live document's does: header, first text, done, then a change
        // that swaps the three letters of "old" for the special characters.
        writer.create(file, Journal::header(QStringLiteral("Untitled:2"), std::nullopt));
        writer.append(file, Journal::appendRecord(QStringLiteral("old")) + Journal::doneRecord());
        writer.append(file, Journal::replaceRecord(0, 3, text));
        // The jobs run on the writer's thread; without the flush the read could come before them.
        writer.flush();
        JournalEntry e;
        QVERIFY(Journal::read(file, &e));
        QCOMPARE(e.text, text);
        // Unsaved text may be private, so neither the group nor others may read the file.
        QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // About 4 MB of records, meant to be still waiting when remove is called. An append
        // carried out after the removal would bring the file back, and the two checks at the end
        // would see it.
        for (int i = 0; i < 20; ++i)
            writer.append(file, Journal::replaceRecord(0, 0, QString(100000, QLatin1Char('a'))));
        writer.remove(file);
        writer.flush();
        QVERIFY(!QFile::exists(file));
        QVERIFY(stateFiles().isEmpty());
    }

    // A kill leaves the last record cut short: what came before it is the
    // text; a journal whose text never became whole is none.
    void cutShortJournals_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("text");
        const QByteArray head = Journal::header(QStringLiteral("Untitled:1"), std::nullopt);
        // Offsets are computed from the real records, so the cuts stay in place if the header's
        // length changes.
        const int afterDone = int(head.size() + Journal::appendRecord(u"abc").size() + Journal::doneRecord().size());
        // Five bytes of the first text record remain and done is missing, so there is no text to
        // give back.
        QTest::newRow("inside the first part") << int(head.size()) + 5 << false << QString();
        QTest::newRow("right after done") << afterDone << true << QStringLiteral("abc");
        // Nine bytes of the change remain. It is dropped as a whole, and "abc" stands as it was
        // before.
        QTest::newRow("inside a change") << afterDone + 9 << true << QStringLiteral("abc");
        // A cut of -1 leaves the bytes alone. The change takes out one character at position 1 and
        // puts in XY, so "abc" becomes "aXYc".
        QTest::newRow("whole") << -1 << true << QStringLiteral("aXYc");
    }
    void cutShortJournals()
    {
        QFETCH(int, cut);
        QFETCH(bool, whole);
        QFETCH(QString, text);
        QByteArray bytes = Journal::header(QStringLiteral("Untitled:1"), std::nullopt) + Journal::appendRecord(u"abc")
            + Journal::doneRecord() + Journal::replaceRecord(1, 1, u"XY");
        if (cut >= 0)
            bytes.truncate(cut);
        JournalEntry e;
        QCOMPARE(Journal::decode(bytes, &e), whole);
        if (whole)
            QCOMPARE(e.text, text);
    }

    // A write that fails (a full disk) is told once, and the journal takes
    // nothing more.
    void writerTellsAFailureOnce()
    {
        // On Linux each write to this device fails as if the disk were full. Systems without it
        // skip the test.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full to stand for a full disk");
        const QString file = Journal::newFileName();
        // The link bears the journal's name, so the writer opens the device where it expects its
        // own file.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), file));
        // The list and the mutex are declared outside the block because the handler refers to them
        // and must not outlive them.
        QStringList told;
        std::mutex mutex;
        {
            JournalWriter writer;
            writer.setFailureHandler([&](const QString &f, const QString &reason) {
                std::lock_guard lock(mutex);
                told.append(f + ": " + reason);
            });
            writer.create(file, Journal::header(QStringLiteral("Untitled:1"), std::nullopt));
            writer.append(file, Journal::appendRecord(u"text"));
            writer.append(file, Journal::doneRecord());
        }
        // Removes only the link, not the device. The writer is gone by now, so the list can be
        // read without the lock.
        QFile::remove(file);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.constFirst().startsWith(file + ": "), qPrintable(told.constFirst()));
        // The reason passed on must be the system's own, which speaks of no space left on the
        // device.
        QVERIFY2(told.constFirst().contains(QStringLiteral("space")), qPrintable(told.constFirst()));
    }

    // Given before the writer goes, a write is done.
    void writerFinishesOnDestruction()
    {
        // No flush on purpose: leaving the block is the only thing that waits for the job.
        const QString file = Journal::newFileName();
        {
            JournalWriter writer;
            writer.create(file, Journal::encode(JournalEntry{file, "Untitled:1", std::nullopt, "last words"}));
        }
        JournalEntry e;
        QVERIFY(Journal::read(file, &e));
        QCOMPARE(e.text, QStringLiteral("last words"));
    }

    // Out of a document every character comes back as it went in; a real
    // character whose second half looks like a stand-in stays whole.
    void documentTextRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("the three and CR") << kSpecials + "\r";
        QTest::newRow("at both ends") << QStringLiteral("\uFDD1a\u2029");
        // U+1F400 to U+1F403 are stored as D83D followed by DC00 to DC03. Going back, those second
        // halves must stay with their pairs, while the U+2029 right behind the last pair has to be
        // restored.
        QTest::newRow("emoji ending in DC00 to DC03")
            << QString::fromUtf8("\xf0\x9f\x90\x80\xf0\x9f\x90\x81\xf0\x9f\x90\x82\xf0\x9f\x90\x83") + QStringLiteral("\u2029");
        QTest::newRow("none of them") << QStringLiteral("plain\ntext");
    }

    void documentTextRoundTrip()
    {
        QFETCH(QString, text);
        const QString inside = DocumentText::toDocumentForm(text, DocumentText::Origin::File);
        // Each character is exchanged for exactly one other, so positions in the text stay the
        // same.
        QCOMPARE(inside.size(), text.size());
        for (QChar c : {QChar(0x2029), QChar(0xFDD0), QChar(0xFDD1), QChar(u'\r')})
            QVERIFY(!inside.contains(c));
        // A document holds '\n' as a block separator.
        QString raw = inside;
        // This U+2029 can only mean a block boundary, since the real ones have just been replaced.
        // Left in place, they would come back as line breaks.
        raw.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
        QCOMPARE(DocumentText::toFileForm(raw), text);
    }
};

JOTWELL_CORE_TEST_MAIN(tst_journal)
#include "tst_journal.moc"
