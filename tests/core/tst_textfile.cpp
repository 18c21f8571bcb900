#include "TestSupport.h"

#include "core/DocumentReader.h"
#include "core/DocumentText.h"
#include "core/LongLines.h"
#include "core/TextFile.h"
#include "core/TextSource.h"

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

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
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("lineEnding");
        QTest::newRow("CR LF") << QByteArray("ab\r\ncd\r\n") << "ab\ncd\n" << int(TextFormat::Utf8) << int(TextFormat::CRLF);
        QTest::newRow("CR") << QByteArray("ab\rcd\r") << "ab\ncd\n" << int(TextFormat::Utf8) << int(TextFormat::CR);
        QTest::newRow("lone CR in a CR LF file") << QByteArray("a\r\nb\rc") << "a\nb\rc" << int(TextFormat::Utf8) << int(TextFormat::CRLF);
        QTest::newRow("BOM, characters of 2, 3 and 4 bytes")
            << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\n")
            << QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\n") << int(TextFormat::Utf8Bom) << int(TextFormat::LF);
        QTest::newRow("U+FEFF inside the text") << QByteArray("a\xEF\xBB\xBF" "b") << QString::fromUtf8("a\xEF\xBB\xBF" "b")
                                                << int(TextFormat::Utf8) << int(TextFormat::LF);
        QTest::newRow("a second BOM is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QChar(0xFEFF) + QStringLiteral("x")
                                              << int(TextFormat::Utf8Bom) << int(TextFormat::LF);
        QTest::newRow("not UTF-8 near the end") << QByteArray("ok\nfine\ncaf\xE9") << QString::fromLatin1("ok\nfine\ncaf\xE9")
                                                << int(TextFormat::Latin1) << int(TextFormat::LF);
        QTest::newRow("a character cut off at the end") << QByteArray("ab\xC3") << QString::fromLatin1("ab\xC3")
                                                        << int(TextFormat::Latin1) << int(TextFormat::LF);
        QTest::newRow("BOM, then not UTF-8") << QByteArray("\xEF\xBB\xBF\xFF\r\n") << QString::fromLatin1("\xEF\xBB\xBF\xFF\n")
                                             << int(TextFormat::Latin1) << int(TextFormat::CRLF);
        QTest::newRow("empty") << QByteArray() << QString() << int(TextFormat::Utf8) << int(TextFormat::LF);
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

        // As a reader does: UTF-8 first, from the start again as Latin-1 if it fails.
        auto decodeParts = [](const QList<QByteArrayView> &parts, TextFormat *found) {
            for (const bool latin1 : {false, true}) {
                TextFile::Decoder d(latin1);
                QString out;
                for (int i = 0; i < parts.size(); ++i)
                    out += d.decode(parts[i], i == parts.size() - 1);
                if (!d.failed()) {
                    *found = d.format();
                    return out;
                }
            }
            return QStringLiteral("<failed>");
        };
        const QByteArrayView all(bytes);
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            TextFormat found;
            QCOMPARE(decodeParts({all.first(cut), all.sliced(cut)}, &found), text);
            QVERIFY2(found == expected, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        }
        QList<QByteArrayView> bytewise;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytewise.append(all.sliced(i, 1));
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
        const QString emoji = QString::fromUtf8("ab\xF0\x9F\x98\x80" "cd\n");
        QTest::newRow("utf-8, LF") << int(TextFormat::Utf8) << int(TextFormat::LF) << emoji;
        QTest::newRow("utf-8 with BOM, CR LF") << int(TextFormat::Utf8Bom) << int(TextFormat::CRLF) << emoji;
        QTest::newRow("utf-8, CR") << int(TextFormat::Utf8) << int(TextFormat::CR) << emoji;
        QTest::newRow("latin-1, CR LF") << int(TextFormat::Latin1) << int(TextFormat::CRLF) << QString::fromLatin1("caf\xe9 x\n");
        QTest::newRow("latin-1 that must become utf-8") << int(TextFormat::Latin1) << int(TextFormat::CRLF) << emoji;
    }

    void encodesLongTextsWhole()
    {
        QFETCH(int, encoding);
        QFETCH(int, lineEnding);
        QFETCH(QString, unit);
        const TextFormat format{TextFormat::Encoding(encoding), TextFormat::LineEnding(lineEnding)};
        for (int shift = 0; shift < unit.size(); ++shift) {
            const QString text = QString(shift, QLatin1Char('x')) + unit.repeated(100000);
            QVERIFY2(TextFile::encode(text, format) == TestSupport::fileBytes(text, format), qPrintable(QStringLiteral("shift %1").arg(shift)));
        }
    }

    // A document's text written as it is read from the document, a part at a
    // time: the bytes are those of the whole text, whatever falls on the parts.
    void writesADocumentPartByPart_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("text");
        const QString line = QString::fromLatin1("caf\xe9 lorem ipsum\n");
        const QString latin1 = line.repeated(70000);
        const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("latin-1, a character it cannot hold in a later part")
            << int(TextFormat::Latin1) << latin1 + QString::fromUtf8("\xe2\x82\xac") + line;
        QTest::newRow("latin-1 throughout") << int(TextFormat::Latin1) << latin1;
        QTest::newRow("surrogate pair across the first part's end")
            << int(TextFormat::Utf8) << QString((1 << 20) - 1, QLatin1Char('x')) + pair + line;
        QTest::newRow("lines longer than a block, characters a document uses inside")
            << int(TextFormat::Utf8Bom) << QString(30000, QLatin1Char('y')) + QString::fromUtf8("\xe2\x80\xa9\xef\xb7\x90\n") + line;
        QTest::newRow("empty") << int(TextFormat::Utf8) << QString();
    }
    void writesADocumentPartByPart()
    {
        QFETCH(int, encoding);
        QFETCH(QString, text);
        QTextDocument doc;
        QTextCursor c(&doc);
        LongLines::insert(c, DocumentText::toDocument(text));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.txt"));
        for (const auto ending : {TextFormat::LF, TextFormat::CRLF}) {
            const TextFormat format{TextFormat::Encoding(encoding), ending};
            DocumentSource source(&doc);
            QString error;
            QVERIFY2(TextFile::write(path, source, format, &error), qPrintable(error));
            QVERIFY(TestSupport::readFile(path) == TestSupport::fileBytes(text, format));
        }
    }

    void newTextInALatin1FileIsNotLost()
    {
        TextFormat latin1{TextFormat::Latin1, TextFormat::LF};
        QCOMPARE(TextFile::encode(QString::fromLatin1("caf\xe9"), latin1), QByteArray("caf\xe9"));
        // A character Latin-1 cannot hold: the file becomes UTF-8 rather than losing it.
        QCOMPARE(TextFile::encode(QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"), latin1), QByteArray("caf\xc3\xa9 \xe2\x82\xac"));
    }

    void workerReadSaysWhyItFailed()
    {
        QTemporaryDir dir;
        DocumentReader::Loaded r = DocumentReader::read(dir.path(), QFont());
        QCOMPARE(r.outcome, DocumentReader::Loaded::Failed);
        QVERIFY(!r.document);
        QVERIFY2(r.error.contains("folder"), qPrintable(r.error));
        r = DocumentReader::read(dir.filePath("missing.txt"), QFont());
        QCOMPARE(r.outcome, DocumentReader::Loaded::Failed);
        QVERIFY2(r.error.contains("No such file"), qPrintable(r.error));
    }
};

JOTWELL_CORE_TEST_MAIN(tst_textfile)
#include "tst_textfile.moc"
