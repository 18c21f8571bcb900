/*
 * Puts lines longer than DocumentText::MaxBlock into the editor, so that one line of text is
 * spread over several blocks of the document. Key presses, selections and a load and save are then
 * compared with the same operation on a plain QString. Two ways of counting meet here: a soft
 * break takes up a position in the document but none in the text, and the expected values are in
 * text positions.
 */
#include "AppFixture.h"

#include "core/DocumentReader.h"
#include "core/FileSaver.h"
#include "core/DocumentText.h"
#include "documents/TextEditor.h"

#include <QTemporaryDir>
#include <QTextBlock>

// The editor on lines longer than a block: what the user types, selects and
// saves is the text itself, wherever the soft breaks fall.
namespace {

// The first soft break of a long line falls after this many characters, so the positions below are
// worked out from it.
constexpr int Max = DocumentText::MaxBlock;

// Neighbouring letters differ, so a character lost, doubled or shifted at a cut shows up in a
// comparison; letters(28) ends in "zab". The string starts uninitialized and the loop has to fill
// every place.
QString letters(int n)
{
    QString s(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        s[i] = QChar(char16_t(u'a' + i % 26));
    return s;
}

// Where the caret goes before the key: a document position, so that both
// sides of a soft break can be reached.
enum class Caret { EndOfFirstBlock, StartOfSecondBlock, MiddleOfSecondBlock };

// Needs a document with at least two blocks. With a first block of Max characters, its end is
// document position Max and the second block starts at Max + 1, yet both are text position Max.
int docPosition(const TextEditor &e, Caret where)
{
    const QTextBlock second = e.content().document()->firstBlock().next();
    switch (where) {
    case Caret::EndOfFirstBlock: return second.position() - 1;
    case Caret::StartOfSecondBlock: return second.position();
    case Caret::MiddleOfSecondBlock: return second.position() + 10;
    }
    // Reached only by a value outside the enum.
    return 0;
}

} // namespace

// Lets Caret be a test data column; the macro has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Caret)

class tst_longlineeditor : public QObject {
    Q_OBJECT
private slots:
    void keysTakeTextCharacters_data()
    {
        QTest::addColumn<Caret>("caret");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<int>("changedAt");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("added");
        // The key must take a real character, not the soft break: Backspace removes the one before
        // text position Max, at Max - 1, and Delete in the next row the one at Max.
        QTest::newRow("backspace after a soft break") << Caret::StartOfSecondBlock << int(Qt::Key_Backspace) << "" << Max - 1 << 1 << "";
        QTest::newRow("delete before a soft break") << Caret::EndOfFirstBlock << int(Qt::Key_Delete) << "" << Max << 1 << "";
        // Ten characters into the second block is text position Max + 10. The key carries a
        // carriage return, but the text receives a line feed.
        QTest::newRow("enter in a continued block") << Caret::MiddleOfSecondBlock << int(Qt::Key_Return) << "\r" << Max + 10 << 0 << "\n";
        QTest::newRow("enter after a soft break") << Caret::StartOfSecondBlock << int(Qt::Key_Enter) << "\r" << Max << 0 << "\n";
        QTest::newRow("typing in a continued block") << Caret::MiddleOfSecondBlock << int(Qt::Key_X) << "x" << Max + 10 << 0 << "x";
    }
    void keysTakeTextCharacters()
    {
        QFETCH(Caret, caret);
        QFETCH(int, key);
        QFETCH(QString, keyText);
        QFETCH(int, changedAt);
        QFETCH(int, removed);
        QFETCH(QString, added);
        TextEditor e;
        const QString line = letters(3 * Max);
        e.setText(line);
        // Makes sure the second block continues the line; with a real line break there the rows
        // would test something else.
        QVERIFY(e.content().continuesLine(e.content().document()->firstBlock().next()));
        QTextCursor c(e.content().document());
        c.setPosition(docPosition(e, caret));
        // A document position: both sides of the soft break can be reached.
        static_cast<QPlainTextEdit &>(e).setTextCursor(c);

        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, keyText);
        QApplication::sendEvent(&e, &press);

        QString expected = line;
        expected.replace(changedAt, removed, added);
        QCOMPARE(e.text(), expected);
        QCOMPARE(e.length(), int(expected.size()));
        // Each line feed counts twice here: after Enter the text has 3 * Max + 1 characters and a
        // CRLF size of 3 * Max + 2.
        QCOMPARE(e.sizeCrLf(), qint64(expected.size() + expected.count(u'\n')));
        QCOMPARE(e.selStart(), changedAt + int(added.size()));
        // A single undo has to bring back the whole line.
        e.undo();
        QCOMPARE(e.text(), line);
    }

    void selectionUsesTextPositions()
    {
        TextEditor e;
        const QString text = "first\n" + letters(2 * Max + 9) + "\nlast";
        e.setText(text);
        QCOMPARE(e.length(), int(text.size()));
        // "first\n" takes 6 characters, so these are the last character of the long line's first
        // block, the first of its second and the first of its third. The selection reaches three
        // characters to either side.
        for (int at : {6 + Max - 1, 6 + Max, 6 + 2 * Max}) {
            QCOMPARE(e.characterAt(at), text.at(at));
            e.setSelection(at - 3, 6);
            QCOMPARE(e.selStart(), at - 3);
            QCOMPARE(e.selLength(), 6);
            QCOMPARE(e.selText(), text.mid(at - 3, 6));
        }
        // What is pasted joins the line where it is put, whatever its length.
        e.setSelection(6 + Max - 2, 4);
        // Longer than a block, and it ends with a line feed and U+2029, which Qt's documents
        // otherwise take as a paragraph separator; here it must come back as a character.
        const QString pasted = letters(Max + 100) + "\n\u2029";
        e.setSelText(pasted);
        QCOMPARE(e.text(), QString(text).replace(6 + Max - 2, 4, pasted));
        QCOMPARE(e.selStart(), 6 + Max - 2 + int(pasted.size()));
    }

    void fileWithLongLinesRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray longLine = letters(3 * Max + 7).toUtf8();
        QTest::newRow("one long line, no line break") << longLine;
        QTest::newRow("CRLF, long and short lines") << QByteArray("head\r\n" + longLine + "\r\n\r\n" + longLine + "\r\n");
        // The emoji is two UTF-16 units at Max - 1 and Max, so a cut after exactly Max units would
        // split the pair.
        QTest::newRow("non-ASCII at the cuts")
            << QByteArray(QString(letters(Max - 1) + QStringLiteral("\U0001F600\u00e9\u2029") + letters(Max)).toUtf8());
        // The byte E9 followed by a blank is not valid UTF-8, so this file has to be read and
        // written back as Latin-1.
        QTest::newRow("Latin-1 with blanks") << QByteArray("caf\xe9 ").repeated(3 * Max / 5);
    }
    void fileWithLongLinesRoundTrips()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = TestSupport::writeFile(dir.filePath(QStringLiteral("long.txt")), bytes);
        DocumentReader::Loaded loaded = DocumentReader::read(path, QFont());
        QCOMPARE(loaded.outcome, DocumentReader::Loaded::Done);
        TextEditor e;
        e.adoptDocument(std::move(loaded.document));
        QVERIFY(e.content().document()->blockCount() >= 3);
        // QTextBlock::length() counts the block's separator too, hence the 1 taken off.
        for (QTextBlock b = e.content().document()->firstBlock(); b.isValid(); b = b.next())
            QVERIFY(b.length() - 1 <= Max);

        const QString copy = dir.filePath(QStringLiteral("copy.txt"));
        // Only the document was moved out of loaded; its format is still needed here, so that
        // encoding and line ends are written as they were read.
        QVERIFY(FileSaver::save(copy, e.text(), loaded.format, BackupPolicy{}).ok);
        QCOMPARE(TestSupport::readFile(copy), bytes);
    }
};

JOTWELL_TEST_MAIN(tst_longlineeditor)
#include "tst_longlineeditor.moc"
