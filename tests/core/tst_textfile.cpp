/*
 * Checks how text files turn into a QString and back: finding the encoding and line ending,
 * decoding in parts, encoding, writing from a source, and refusing paths that cannot be read. The
 * helpers at the top build the expected bytes for UTF-16 one unit at a time and leave other
 * encodings to TestSupport. Most tests come in pairs: a _data function fills rows, and the
 * function of the same name runs once per row and fetches the columns by name. Several tests put
 * one path through both TextFile::read and DocumentReader::read, which have to agree.
 */
#include "TestSupport.h"

#include "core/DocumentReader.h"
#include "core/DocumentText.h"
#include "core/TextFile.h"
#include "core/TextSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <sys/stat.h>

namespace {

bool isUtf16(const TextFormat &format)
{
    return format.encoding == TextFormat::Utf16LE || format.encoding == TextFormat::Utf16BE;
}

// A UTF-16 file's bytes, BOM first, unit by unit; the text as it is, any
// lone surrogate included, so that broken files can be made too.
QByteArray utf16Bytes(const QString &text, bool bigEndian)
{
    // Neither mark holds a zero byte, so the constructor that stops at a terminator takes both
    // bytes.
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        // U+20AC splits into 20 and AC: written AC 20 in little endian, 20 AC in big endian.
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return bytes;
}

// The bytes of text in a file of format, built the plain way.
QByteArray fileBytes(const QString &text, const TextFormat &format)
{
    if (!isUtf16(format))
        return TestSupport::fileBytes(text, format);
    QString withEndings = text;
    // Line breaks are replaced while the text is still in code units, so that each CR and LF
    // becomes a full unit of two bytes. "a\n" as CR LF in little endian gives FF FE 61 00 0D 00 0A
    // 00.
    if (format.lineEnding != TextFormat::LF)
        withEndings.replace(QLatin1Char('\n'), format.lineEnding == TextFormat::CRLF ? QStringLiteral("\r\n") : QStringLiteral("\r"));
    return utf16Bytes(withEndings, format.encoding == TextFormat::Utf16BE);
}

// Both put the BOM first, so an empty text still gives two bytes.
QByteArray le(const QString &text) { return utf16Bytes(text, false); }
QByteArray be(const QString &text) { return utf16Bytes(text, true); }

const QString Pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two code units
// The halves of Pair, kept apart to build broken text. U+1F600 less 0x10000 is 0xF600; its upper
// ten bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
const QChar High(0xD83D);
const QChar Low(0xDE00);

} // namespace

// Reading and writing text files; opening them in windows is in tst_documentloader,
// saving documents in tst_saving.
class tst_textfile : public QObject {
    Q_OBJECT
private slots:
    // A file read part by part, cut anywhere, decodes as it does whole.
    void decodesTheSameHoweverTheFileIsCut_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The enums cross the table as int. QFETCH has to name the same type as the column, and
        // the test casts the values back to TextFormat.
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("lineEnding");
        QTest::newRow("CR LF") << QByteArray("ab\r\ncd\r\n") << "ab\ncd\n" << int(TextFormat::Utf8) << int(TextFormat::CRLF);
        QTest::newRow("CR") << QByteArray("ab\rcd\r") << "ab\ncd\n" << int(TextFormat::Utf8) << int(TextFormat::CR);
        // Mixed line endings take the first one.
        QTest::newRow("lone CR in a CR LF file") << QByteArray("a\r\nb\rc") << "a\nb\nc" << int(TextFormat::Utf8) << int(TextFormat::CRLF);
        // The first line break decides the format, yet the other kinds still become \n in the
        // text. Written back, such a file would get LF throughout.
        QTest::newRow("CR LF and CR in a LF file") << QByteArray("a\nb\r\nc\rd") << "a\nb\nc\nd" << int(TextFormat::Utf8) << int(TextFormat::LF);
        // The literal is split after the BOM because a hex escape takes in all the hex digits that
        // follow: "\xBF" joined to "caf" would be read as one escape, BFCAF.
        QTest::newRow("BOM, characters of 2, 3 and 4 bytes")
            << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\n")
            << QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\n") << int(TextFormat::Utf8Bom) << int(TextFormat::LF);
        QTest::newRow("U+FEFF inside the text") << QByteArray("a\xEF\xBB\xBF" "b") << QString::fromUtf8("a\xEF\xBB\xBF" "b")
                                                << int(TextFormat::Utf8) << int(TextFormat::LF);
        // Six bytes of BOM and an x: the first three bytes select Utf8Bom and leave the text, the
        // next three stay in it as U+FEFF.
        QTest::newRow("a second BOM is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QChar(0xFEFF) + QStringLiteral("x")
                                              << int(TextFormat::Utf8Bom) << int(TextFormat::LF);
        // E9 opens a character of three bytes in UTF-8, but the file ends there. The failure shows
        // after two good lines, and those have to be decoded again as Latin-1 along with the rest.
        QTest::newRow("not UTF-8 near the end") << QByteArray("ok\nfine\ncaf\xE9") << QString::fromLatin1("ok\nfine\ncaf\xE9")
                                                << int(TextFormat::Latin1) << int(TextFormat::LF);
        // C3 asks for one more byte. That it is missing can be known only when the decoder is told
        // that the last part has come.
        QTest::newRow("a character cut off at the end") << QByteArray("ab\xC3") << QString::fromLatin1("ab\xC3")
                                                        << int(TextFormat::Latin1) << int(TextFormat::LF);
        // Once the file counts as Latin-1 its BOM is no mark any more, but three characters of
        // text: U+00EF, U+00BB and U+00BF. The CR LF is still recognised.
        QTest::newRow("BOM, then not UTF-8") << QByteArray("\xEF\xBB\xBF\xFF\r\n") << QString::fromLatin1("\xEF\xBB\xBF\xFF\n")
                                             << int(TextFormat::Latin1) << int(TextFormat::CRLF);
        // With no byte to judge by, the result is UTF-8 without BOM and LF.
        QTest::newRow("empty") << QByteArray() << QString() << int(TextFormat::Utf8) << int(TextFormat::LF);

        const int utf16LE = TextFormat::Utf16LE;
        const int utf16BE = TextFormat::Utf16BE;
        const int latin1 = TextFormat::Latin1;
        QTest::newRow("UTF-16 LE, CR LF, a pair outside the basic plane")
            << le("ab\r\n" + Pair + "\r\n") << "ab\n" + Pair + "\n" << utf16LE << int(TextFormat::CRLF);
        QTest::newRow("UTF-16 BE, CR, a pair between line breaks")
            << be("a\r" + Pair + "\r") << "a\n" + Pair + "\n" << utf16BE << int(TextFormat::CR);
        QTest::newRow("UTF-16 BE, lone CR in a CR LF file")
            << be(QStringLiteral("a\r\nb\rc")) << QStringLiteral("a\nb\nc") << utf16BE << int(TextFormat::CRLF);
        // U+010D is 0D 01 in LE, U+0A0D is 0D 0A: bytes that look like line breaks.
        QTest::newRow("UTF-16 LE, units whose bytes look like CR LF")
            << le(QString::fromUtf8("\xC4\x8D\xE0\xA8\x8D\n")) << QString::fromUtf8("\xC4\x8D\xE0\xA8\x8D\n") << utf16LE
            << int(TextFormat::LF);
        QTest::newRow("UTF-16 LE, U+FEFF after the BOM is text")
            << le(QChar(0xFEFF) + QStringLiteral("x")) << QChar(0xFEFF) + QStringLiteral("x") << utf16LE << int(TextFormat::LF);
        // Two bytes and no text: the encoding is kept even so, while the line ending falls back to
        // LF.
        QTest::newRow("UTF-16 BE, the BOM alone") << be(QString()) << QString() << utf16BE << int(TextFormat::LF);
        // Not UTF-16 after all: Latin-1, and no byte taken for a line break.
        const QByteArray odd = le(QStringLiteral("ab\r\ncd")) + 'x';
        // The bytes are 2 for the BOM, 12 for six units and the extra x, 15 in all. Each becomes
        // one character, zeros included, and the CR and LF among them stay as they are.
        QTest::newRow("UTF-16 of odd length") << odd << QString::fromLatin1(odd) << latin1 << int(TextFormat::LF);
        const QByteArray loneHigh = be(QStringLiteral("a\r\n") + High + QStringLiteral("b"));
        QTest::newRow("UTF-16, a high surrogate alone") << loneHigh << QString::fromLatin1(loneHigh) << latin1 << int(TextFormat::LF);
        // Only the first low surrogate is alone; the high and low after it form a valid pair. One
        // bad unit is enough to make the whole file Latin-1.
        const QByteArray loneLow = le(QStringLiteral("a\r") + Low + High + Low);
        QTest::newRow("UTF-16, a low surrogate alone") << loneLow << QString::fromLatin1(loneLow) << latin1 << int(TextFormat::LF);
        // The high surrogate might still get its partner until the end of the file, so this too is
        // settled with the last part.
        const QByteArray highAtEnd = le(QStringLiteral("ab\n") + High);
        QTest::newRow("UTF-16, a high surrogate at the end") << highAtEnd << QString::fromLatin1(highAtEnd) << latin1
                                                             << int(TextFormat::LF);
    }

    void decodesTheSameHoweverTheFileIsCut()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, encoding);
        QFETCH(int, lineEnding);
        const TextFormat expected{TextFormat::Encoding(encoding), TextFormat::LineEnding(lineEnding)};
        TextFormat format;
        QCOMPARE(TextFile::decode(bytes, &format), text);
        QVERIFY(format == expected);
        QVERIFY(TextFile::detect(bytes) == expected);

        // As a reader does: UTF-8 first, from the start again as Latin-1 if it fails.
        auto decodeParts = [](const QList<QByteArrayView> &parts, TextFormat *found) {
            // Each pass gets a new decoder and a new output string, since a failed pass may
            // already have given out text that must be dropped. There is no third pass for UTF-16,
            // so these two have to find it by themselves.
            for (const bool latin1 : {false, true}) {
                TextFile::Decoder d(latin1);
                QString out;
                // The second argument is true for the last part alone and tells the decoder that
                // nothing more follows.
                for (int i = 0; i < parts.size(); ++i)
                    out += d.decode(parts[i], i == parts.size() - 1);
                // Asked only after the last part, because a character cut off at the end of the
                // file is no failure before that.
                if (!d.failed()) {
                    *found = d.format();
                    return out;
                }
            }
            // No row expects this text, so a failure of both passes shows up as a mismatch in the
            // comparison.
            return QStringLiteral("<failed>");
        };
        // The views below borrow their bytes from this array, which has to stay unchanged until
        // the test ends.
        const QByteArrayView all(bytes);
        // The bound is inclusive, so the cut also falls before the first byte and after the last,
        // leaving one part empty. In "ab\r\ncd\r\n" a cut at 3 parts the CR from its LF, which
        // must still give one line break.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            TextFormat found;
            QCOMPARE(decodeParts({all.first(cut), all.sliced(cut)}, &found), text);
            QVERIFY2(found == expected, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        }
        // One byte per part is the hardest case: a character of four bytes arrives over four
        // calls, and a UTF-16 pair does too.
        QList<QByteArrayView> bytewise;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytewise.append(all.sliced(i, 1));
        // The decoder must settle what it holds back without any new byte. For the empty file this
        // is the one part in the list; without it the decoder would not be called at all.
        bytewise.append(QByteArrayView()); // the end of the file comes as an empty part
        QCOMPARE(decodeParts(bytewise, &format), text);
        QVERIFY(format == expected);
    }

    // Texts longer than the writer's parts, with a surrogate pair at every offset.
    void encodesLongTextsWhole_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("lineEnding");
        QTest::addColumn<QString>("unit");
        // Seven code units: a, b, the two of the pair, c, d and the line break.
        const QString emoji = QString::fromUtf8("ab\xF0\x9F\x98\x80" "cd\n");
        QTest::newRow("utf-8, LF") << int(TextFormat::Utf8) << int(TextFormat::LF) << emoji;
        QTest::newRow("utf-8 with BOM, CR LF") << int(TextFormat::Utf8Bom) << int(TextFormat::CRLF) << emoji;
        QTest::newRow("utf-8, CR") << int(TextFormat::Utf8) << int(TextFormat::CR) << emoji;
        QTest::newRow("latin-1, CR LF") << int(TextFormat::Latin1) << int(TextFormat::CRLF) << QString::fromLatin1("caf\xe9 x\n");
        QTest::newRow("latin-1 that must become utf-8") << int(TextFormat::Latin1) << int(TextFormat::CRLF) << emoji;
        QTest::newRow("utf-16 LE, CR LF") << int(TextFormat::Utf16LE) << int(TextFormat::CRLF) << emoji;
        QTest::newRow("utf-16 BE, CR") << int(TextFormat::Utf16BE) << int(TextFormat::CR) << emoji;
    }

    void encodesLongTextsWhole()
    {
        QFETCH(int, encoding);
        QFETCH(int, lineEnding);
        QFETCH(QString, unit);
        const TextFormat format{TextFormat::Encoding(encoding), TextFormat::LineEnding(lineEnding)};
        // Each shift moves the repeated unit on by one, from 0 to 6 for a unit of seven. A fixed
        // boundary in the text therefore meets each position within the unit once, the middle of
        // the pair among them.
        for (int shift = 0; shift < unit.size(); ++shift) {
            // 100,000 units of seven characters make at least 700,000 code units.
            const QString text = QString(shift, QLatin1Char('x')) + unit.repeated(100000);
            QVERIFY2(TextFile::encode(text, format) == fileBytes(text, format), qPrintable(QStringLiteral("shift %1").arg(shift)));
        }
    }

    // A document's text written as it is read from the document, a part at a
    // time: the bytes are those of the whole text, whatever falls on the parts.
    void writesADocumentPartByPart_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("text");
        const QString line = QString::fromLatin1("caf\xe9 lorem ipsum\n");
        // 17 characters repeated 70,000 times make 1,190,000, more than the 1,048,576 of 1 << 20.
        // The euro sign added in the first row thus comes after a long stretch that fits Latin-1.
        // That stretch must end up as UTF-8 as well, with its E9 turned into C3 A9.
        const QString latin1 = line.repeated(70000);
        const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("latin-1, a character it cannot hold in a later part")
            << int(TextFormat::Latin1) << latin1 + QString::fromUtf8("\xe2\x82\xac") + line;
        QTest::newRow("latin-1 throughout") << int(TextFormat::Latin1) << latin1;
        // The x's fill offsets 0 to 1,048,574, which puts the high surrogate at 1,048,575 and the
        // low one at 1,048,576, on either side of the boundary at 1 << 20.
        QTest::newRow("surrogate pair across the first part's end")
            << int(TextFormat::Utf8) << QString((1 << 20) - 1, QLatin1Char('x')) + pair + line;
        // The two characters are U+2029 and U+FDD0, which QTextDocument uses for the end of a
        // block and the start of a frame. toPlainText() would turn both into \n; here they must
        // reach the file as themselves.
        QTest::newRow("lines longer than a block, characters a document uses inside")
            << int(TextFormat::Utf8Bom) << QString(30000, QLatin1Char('y')) + QString::fromUtf8("\xe2\x80\xa9\xef\xb7\x90\n") + line;
        QTest::newRow("utf-16, surrogate pair across the first part's end")
            << int(TextFormat::Utf16BE) << QString((1 << 20) - 1, QLatin1Char('x')) + pair + line;
        QTest::newRow("empty") << int(TextFormat::Utf8) << QString();
    }
    void writesADocumentPartByPart()
    {
        QFETCH(int, encoding);
        QFETCH(QString, text);
        QTextDocument doc;
        DocumentText content(&doc);
        content.setText(text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.txt"));
        // Both rounds write to the same path, so the second has to replace the file of the first
        // completely. Each takes a new source and so reads the document from its beginning.
        for (const auto ending : {TextFormat::LF, TextFormat::CRLF}) {
            const TextFormat format{TextFormat::Encoding(encoding), ending};
            DocumentSource source(content);
            QString error;
            QVERIFY2(TextFile::write(path, source, format, &error), qPrintable(error));
            QVERIFY(TestSupport::readFile(path) == fileBytes(text, format));
        }
    }

    // A text that starts over shorter while it is written (a document edited
    // during its save) leaves nothing of the longer first try, in every encoding.
    void writesATextThatStartsOver_data()
    {
        QTest::addColumn<int>("encoding");
        for (const auto e : {TextFormat::Utf8, TextFormat::Utf8Bom, TextFormat::Latin1, TextFormat::Utf16LE})
            QTest::addRow("encoding %d", int(e)) << int(e);
    }
    void writesATextThatStartsOver()
    {
        QFETCH(int, encoding);
        // The first try gives two long parts, then the text is new and short.
        class Shrinking : public TextSource {
        public:
            // Does nothing, so a rewind does not bring back parts already given; only startsOver()
            // moves the source on to its second text.
            void rewind() override {}
            bool next(QString &part) override
            {
                // Two parts before starting over, one after. The calls give 100,000 L's twice and
                // then false; once startsOver() has returned true, they give "short\n" and then
                // false again.
                if (m_given >= (m_over ? 1 : 2))
                    return false;
                part = m_over ? QStringLiteral("short\n") : QString(100000, QLatin1Char('L'));
                ++m_given;
                return true;
            }
            bool startsOver() override
            {
                // True just once: a source that kept starting over would keep its writer going
                // without end.
                if (m_over)
                    return false;
                m_over = true;
                m_given = 0;
                return true;
            }

        private:
            int m_given = 0;
            bool m_over = false;
        };
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.txt"));
        // The old file is far longer than the text that must remain, so leftovers of it would show
        // just as those of the first try would.
        TestSupport::writeFile(path, QByteArray(300000, 'o'));
        const TextFormat format{TextFormat::Encoding(encoding), TextFormat::LF};
        Shrinking source;
        QString error;
        QVERIFY2(TextFile::write(path, source, format, &error), qPrintable(error));
        // What remains is 6 bytes in UTF-8 and Latin-1, 9 with the UTF-8 BOM and 14 in UTF-16.
        QCOMPARE(TestSupport::readFile(path), fileBytes(QStringLiteral("short\n"), format));
    }

    void newTextInALatin1FileIsNotLost()
    {
        TextFormat latin1{TextFormat::Latin1, TextFormat::LF};
        // Characters up to U+00FF take one byte each. The euro sign below is U+20AC, and it
        // changes the whole text: the é next to it becomes C3 A9 too, and no BOM is added.
        QCOMPARE(TextFile::encode(QString::fromLatin1("caf\xe9"), latin1), QByteArray("caf\xe9"));
        // A character Latin-1 cannot hold: the file becomes UTF-8 rather than losing it.
        QCOMPARE(TextFile::encode(QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"), latin1), QByteArray("caf\xc3\xa9 \xe2\x82\xac"));
    }

    // Opened and saved unedited, a UTF-16 file keeps every byte; one that is
    // not valid UTF-16 is Latin-1, and keeps every byte too.
    void utf16FilesKeepEveryByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("lineEnding");
        // The text gets one kind of line ending throughout. A mixture would come back as the first
        // kind found and so could not keep its bytes.
        const QString text = QString::fromUtf8("caf\xC3\xA9 ") + Pair + QStringLiteral("\n\nlast line\n");
        for (const auto encoding : {TextFormat::Utf16LE, TextFormat::Utf16BE}) {
            for (const auto ending : {TextFormat::LF, TextFormat::CRLF, TextFormat::CR}) {
                const TextFormat format{encoding, ending};
                QTest::addRow("%s, %s", encoding == TextFormat::Utf16LE ? "LE" : "BE",
                              ending == TextFormat::LF ? "LF" : ending == TextFormat::CRLF ? "CR LF" : "CR")
                    << fileBytes(text, format) << int(encoding) << int(ending);
            }
        }
        const int latin1 = TextFormat::Latin1;
        // LF is expected although the units spell CR LF. Were the format CR LF, writing would put
        // a 0D before each 0A and change the file; with LF the characters go out as they came in.
        QTest::newRow("odd length, CR LF") << le(QStringLiteral("a\r\nb\r\n")) + 'c' << latin1 << int(TextFormat::LF);
        QTest::newRow("a high surrogate alone, CR LF") << be(QStringLiteral("a\r\n") + High + QStringLiteral("\r\n")) << latin1
                                                       << int(TextFormat::LF);
        QTest::newRow("a low surrogate alone, CR") << le(QStringLiteral("a\r") + Low + QStringLiteral("\r")) << latin1
                                                   << int(TextFormat::LF);
    }

    void utf16FilesKeepEveryByte()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(int, lineEnding);
        const TextFormat expected{TextFormat::Encoding(encoding), TextFormat::LineEnding(lineEnding)};
        QTemporaryDir dir;
        const QString path = TestSupport::writeFile(dir.filePath("in.txt"), bytes);
        QString text;
        TextFormat format;
        QString error;
        QVERIFY2(TextFile::read(path, &text, &format, &error), qPrintable(error));
        QVERIFY(format == expected);
        const QString out = dir.filePath("out.txt");
        // Writes with the format just read, not with the expected one, as saving an unedited file
        // would.
        QVERIFY2(TextFile::write(out, text, format, &error), qPrintable(error));
        QCOMPARE(TestSupport::readFile(out), bytes);
        // The reader for large files finds the same.
        const DocumentReader::Loaded r = DocumentReader::read(path, QFont());
        QCOMPARE(r.outcome, DocumentReader::Loaded::Done);
        QVERIFY(r.format == expected);
    }

    // Whatever the editor's text holds, a UTF-16 file stays valid UTF-16.
    void loneSurrogatesAreNotWrittenToUtf16()
    {
        // The first High is followed by b, the first Low preceded by it, and the last two units
        // have no partner in order. Each of these four becomes one U+FFFD while Pair stays whole,
        // so the length remains eight units.
        const QString text = QStringLiteral("a") + High + QStringLiteral("b") + Low + Pair + Low + High;
        const QString written = QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("b") + QChar(0xFFFD) + Pair
            + QChar(0xFFFD) + QChar(0xFFFD);
        QCOMPARE(TextFile::encode(text, {TextFormat::Utf16BE, TextFormat::LF}), be(written));
    }

    // Only regular files are read: a FIFO would block the reader, a device
    // would feed it without end.
    void refusesWhatIsNotARegularFile_data()
    {
        // The kind names the case and, for /dev/zero, is the path itself; the other column is a
        // word the error must contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("FIFO") << "fifo" << "pipe";
        QTest::newRow("folder") << "folder" << "folder";
        QTest::newRow("/dev/zero") << "/dev/zero" << "device";
        QTest::newRow("link to a FIFO") << "link to fifo" << "pipe";
        QTest::newRow("link to a folder") << "link to folder" << "folder";
    }

    void refusesWhatIsNotARegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString fifo = dir.filePath("fifo");
        // Mode 0600 lets the owner read, so the refusal cannot come from missing permission.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString folder = dir.filePath("folder");
        QVERIFY(QDir().mkdir(folder));
        QString path = kind == "fifo" ? fifo : kind == "folder" ? folder : kind;
        if (kind.startsWith("link to ")) {
            path = dir.filePath("link");
            // "link to " has eight characters, so mid(8) leaves "fifo" or "folder", the name of
            // the entry made above.
            QVERIFY(QFile::link(dir.filePath(kind.mid(8)), path));
        }
        // exists() follows links. The FIFO, the folder and the links to them were just made, so
        // this can skip only the device.
        if (!QFileInfo::exists(path))
            QSKIP("No such device here");
        // A reader that opened the FIFO would wait here for a writer that never comes.
        QString text;
        TextFormat format;
        QString error;
        QVERIFY(!TextFile::read(path, &text, &format, &error));
        // The message names the path as it was asked for: for a link, the link and not its target.
        QVERIFY2(error.contains(path + " is not a regular file"), qPrintable(error));
        QVERIFY2(error.contains(says), qPrintable(error));
        const DocumentReader::Loaded r = DocumentReader::read(path, QFont());
        QCOMPARE(r.outcome, DocumentReader::Loaded::Failed);
        QVERIFY(!r.document);
        QVERIFY2(r.error.contains(path + " is not a regular file"), qPrintable(r.error));
        // The error pointer may be null for a caller that needs no message.
        QVERIFY(!TextFile::openForReading(path, nullptr));
    }

    void opensRegularFilesThroughLinks()
    {
        QTemporaryDir dir;
        const QString file = TestSupport::writeFile(dir.filePath("a.txt"), "one\r\ntwo");
        const QString link = dir.filePath("link");
        QVERIFY(QFile::link(file, link));
        QString text;
        TextFormat format;
        QString error;
        QVERIFY2(TextFile::read(link, &text, &format, &error), qPrintable(error));
        QCOMPARE(text, QStringLiteral("one\ntwo"));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // argument.
        QVERIFY(format == (TextFormat{TextFormat::Utf8, TextFormat::CRLF}));
        const DocumentReader::Loaded r = DocumentReader::read(link, QFont());
        QCOMPARE(r.outcome, DocumentReader::Loaded::Done);
        QCOMPARE(r.document->toPlainText(), QStringLiteral("one\ntwo"));
    }

    // Files whose size says nothing of their content: the kernel's say they
    // are empty, and still open.
    void readsPastASizeOfNought()
    {
        // The kernel makes this content at the moment of reading. A reader that took the size of 0
        // at its word would succeed with an empty text, which is why the content is checked below.
        const QString path = QStringLiteral("/proc/self/status");
        if (QFileInfo(path).size() != 0)
            QSKIP("No kernel file of size 0 here");
        QString text;
        TextFormat format;
        QString error;
        QVERIFY2(TextFile::read(path, &text, &format, &error), qPrintable(error));
        QVERIFY2(text.contains("Name:"), qPrintable(text.left(200)));
    }

    // Opened, then grown past what a reader lets it grow: the reading stops.
    void stopsAFileThatKeepsGrowing()
    {
        QTemporaryDir dir;
        const QString path = TestSupport::writeFile(dir.filePath("log.txt"), "start\n");
        QString error;
        // Opened while it is 6 bytes long. The growth then comes through the path, behind the open
        // file, so a check of the size at opening cannot catch it.
        const std::unique_ptr<QFile> f = TextFile::openForReading(path, &error);
        QVERIFY2(f, qPrintable(error));
        // Sparse, as the growth needs no content.
        QVERIFY(QFile::resize(path, 6 + 65 * 1024 * 1024));
        QByteArray part(1024 * 1024, Qt::Uninitialized);
        qint64 total = 0;
        qint64 n;
        // read() gives 0 at the end of a file and -1 on an error. Both end the loop, and the
        // comparison after it tells them apart.
        while ((n = f->read(part.data(), part.size())) > 0)
            total += n;
        QCOMPARE(n, qint64(-1));
        QVERIFY2(f->errorString().contains("kept growing"), qPrintable(f->errorString()));
        // The file is now 65 MiB and 6 bytes long, so a smaller total shows that the reading
        // stopped before the end.
        QVERIFY(total < 65 * 1024 * 1024);
    }

    void failsOnFilesTooLargeAndMissing_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("says");
        // One byte over the limit, the smallest size that has to be refused. The -1 in the next
        // row means that no file is made.
        QTest::newRow("larger than 1 GiB") << TextFile::MaxReadBytes + 1 << "larger than 1 GiB";
        QTest::newRow("missing") << qint64(-1) << "No such file";
    }

    void failsOnFilesTooLargeAndMissing()
    {
        QFETCH(qint64, size);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath("file.txt");
        if (size >= 0) {
            // Sparse: no disk space taken.
            QFile f(path);
            // The file closes at the end of this block, before either reader opens it.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(size));
        }
        QString text;
        TextFormat format;
        QString error;
        QVERIFY(!TextFile::read(path, &text, &format, &error));
        QVERIFY2(error.contains(says), qPrintable(error));
        const DocumentReader::Loaded r = DocumentReader::read(path, QFont());
        QCOMPARE(r.outcome, DocumentReader::Loaded::Failed);
        QVERIFY2(r.error.contains(says), qPrintable(r.error));
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so its moc output has to be included
// here, after the class.
JOTWELL_CORE_TEST_MAIN(tst_textfile)
#include "tst_textfile.moc"
