/*
 * Checks that text put in through LongLines reads, edits, searches and saves as whole lines,
 * although it is held in blocks of at most Max characters. The helpers build a fixture (letters,
 * fill), read the document back without soft breaks (textOf) and check where its blocks were cut
 * (verifyShape). The tests keep a plain QString as the model of what the document must say and
 * compare the two after an edit, a search or a trip through a journal. Positions in the tests
 * count text characters and skip soft breaks; a LineMap turns them into document positions before
 * a cursor uses them.
 */
#include "TestSupport.h"

#include "core/DocumentText.h"
#include "core/Journal.h"
#include "core/JournalWriter.h"
#include "core/LongLines.h"
#include "core/SearchEngine.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// Lines longer than a block may be are held as several blocks joined by soft
// breaks: the text, its positions, undo, search and journals must not see them.
namespace {

// Counts text characters only. QTextBlock::length() also counts the separator that ends a block,
// hence the length() - 1 in verifyShape.
constexpr int Max = LongLines::MaxBlock;

// Letters without blanks, so the blocks are cut exactly at the limit.
QString letters(int n, char16_t first = u'a')
{
    QString s(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        s[i] = QChar(char16_t(first + i % 26));
    return s;
}

// The document's text with '\n' for line breaks, soft breaks left out.
QString textOf(const QTextDocument &doc)
{
    const LineMap map(&doc);
    // characterCount() includes the separator of the last block and one character for each soft
    // break; neither is text, so both come off. A line of Max + 5 letters takes two blocks:
    // characterCount() is Max + 7, less 1, less 1 soft break, gives Max + 5.
    return map.text(&doc, 0, doc.characterCount() - 1 - map.softBreaks()).replace(QChar::ParagraphSeparator, u'\n');
}

void fill(QTextDocument &doc, const QString &text)
{
    // Turning undo off empties the undo stack and keeps the filling out of it, so the first undo()
    // in a test takes back the edit under test and not the fixture.
    doc.setUndoRedoEnabled(false);
    QTextCursor c(&doc);
    LongLines::insert(c, text);
    doc.setUndoRedoEnabled(true);
}

// No block is longer than the limit, no block ends inside a surrogate pair,
// and line breaks are exactly the blocks that continue nothing.
void verifyShape(const QTextDocument &doc, const QString &model)
{
    int hard = 0;
    for (QTextBlock b = doc.firstBlock(); b.isValid(); b = b.next()) {
        QVERIFY2(b.length() - 1 <= Max, qPrintable(QStringLiteral("block of %1").arg(b.length() - 1)));
        // Only cuts made by a soft break are checked, since a real line may end in whatever the
        // text holds there. back() needs a block that is not empty.
        if (b.next().isValid() && LongLines::continues(b.next()) && !b.text().isEmpty())
            QVERIFY(!b.text().back().isHighSurrogate());
        // The first block has no line break before it and is left out: two lines count as one
        // break.
        if (b.previous().isValid() && !LongLines::continues(b))
            ++hard;
    }
    QCOMPARE(hard, int(model.count(u'\n')));
}

} // namespace

class tst_longlines : public QObject {
    Q_OBJECT
private slots:
    void insertKeepsTextAndUndo_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("inserted");
        const QString longLine = letters(3 * Max + 123);
        QTest::newRow("long line into an empty document") << QString() << 0 << 0 << longLine;
        QTest::newRow("short and long lines") << QString() << 0 << 0
                                              << "short\n" + longLine + "\n\n" + letters(Max) + "\nend";
        // Max + 500 lies 500 characters into the second block, so these line breaks divide a block
        // that itself continues another.
        QTest::newRow("line breaks inside a continued block") << longLine << Max + 500 << 0 << "X\nY\n";
        QTest::newRow("line break right after a soft break") << longLine << Max << 0 << "\n";
        QTest::newRow("carriage return inside a continued block") << longLine << Max + 7 << 0 << "1\r2";
        // Takes 100 characters from each side of the first soft break; the next row takes just one
        // from each side.
        QTest::newRow("selection across a soft break replaced") << longLine << Max - 100 << 200 << "Z";
        QTest::newRow("selection across a soft break deleted") << longLine << Max - 1 << 2 << "";
        QTest::newRow("long text into the middle of a long line") << longLine << 2 * Max + 3 << 0 << longLine;
        // The halves of the pair are characters Max - 1 and Max, one on each side of a cut at the
        // limit; verifyShape demands that they stay together.
        QTest::newRow("surrogate pair at the cut")
            << QString() << 0 << 0 << letters(Max - 1) + QStringLiteral("\U0001F600") + letters(Max);
        QTest::newRow("blanks near the cut") << QString() << 0 << 0 << QString(QStringLiteral("word ")).repeated(3000);
    }
    void insertKeepsTextAndUndo()
    {
        QFETCH(QString, initial);
        QFETCH(int, at);
        QFETCH(int, selected);
        QFETCH(QString, inserted);
        QTextDocument doc;
        fill(doc, initial);
        QCOMPARE(textOf(doc), initial);

        const LineMap map(&doc);
        QTextCursor c(&doc);
        // at and selected are text positions, so both ends go through the map; otherwise each soft
        // break before them would shift them by one.
        c.setPosition(map.toDocument(at));
        c.setPosition(map.toDocument(at + selected), QTextCursor::KeepAnchor);
        LongLines::insert(c, inserted);

        QString model = initial;
        // A carriage return goes in as a line break, one character for one, so the cursor check
        // below can use inserted.size() as it is: three characters put in at Max + 7 leave the
        // cursor at Max + 10.
        model.replace(at, selected, QString(inserted).replace(u'\r', u'\n'));
        QCOMPARE(textOf(doc), model);
        verifyShape(doc, model);
        QCOMPARE(LineMap(&doc).toText(c.position()), at + int(inserted.size()));

        // One step to undo, and it brings back the line as it was.
        if (!initial.isEmpty()) {
            doc.undo();
            QCOMPARE(textOf(doc), initial);
            doc.redo();
            QCOMPARE(textOf(doc), model);
        }
    }

    void positionsMapBothWays()
    {
        QTextDocument doc;
        const QString model = "ab\n" + letters(2 * Max + 10) + "\ncd";
        fill(doc, model);
        const LineMap map(&doc);
        QCOMPARE(map.softBreaks(), 2);
        // The long line starts at text position 3, so its cuts come just before 3 + Max and 3 + 2
        // * Max. The list takes the line break at 2, both sides of the first cut, the first
        // character after the second cut, and both ends of the text.
        for (int p : {0, 2, 3, 3 + Max - 1, 3 + Max, 3 + Max + 1, 3 + 2 * Max, int(model.size()) - 1}) {
            const int d = map.toDocument(p);
            QCOMPARE(map.toText(d), p);
            QCOMPARE(DocumentText::fromDocument(doc.characterAt(d), QChar()), model.at(p));
        }
        QCOMPARE(map.text(&doc, 3 + Max - 2, 3 + Max + 2), model.mid(3 + Max - 2, 4));
    }

    void searchSeesOneLine_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<bool>("wholeWord");
        QTest::newRow("match across a soft break") << "NEEDLE" << "pin" << false;
        QTest::newRow("whole word across a soft break") << "NEEDLE" << "x\ny" << true;
        QTest::newRow("replacement longer than a block") << "NEEDLE" << letters(Max + 50, u'A') << false;
        QTest::newRow("a line break never matches a soft break") << "z\na" << "-" << false;
    }
    void searchSeesOneLine()
    {
        QFETCH(QString, find);
        QFETCH(QString, replace);
        QFETCH(bool, wholeWord);
        // NEEDLE straddles each of the two soft breaks.
        QString model = letters(3 * Max);
        // The eight characters start at k * Max - 4, so NEE ends one block and DLE starts the
        // next. They take the place of eight letters, which keeps the length, and the hyphen
        // behind them lets the whole-word row match.
        for (int k = 1; k <= 2; ++k)
            model.replace(k * Max - 4, 8, QStringLiteral("-NEEDLE-"));
        model += "\nzz\nab";
        QTextDocument doc;
        fill(doc, model);
        QCOMPARE(LineMap(&doc).softBreaks(), 2);

        SearchEngine engine;
        engine.state().findText = find;
        engine.state().replaceText = replace;
        engine.state().wholeWord = wholeWord;
        engine.state().matchCase = true;
        TextSelection sel{0, 0};
        QVERIFY(engine.findNext(&doc, sel));
        QCOMPARE(sel.start, int(model.indexOf(find)));
        QCOMPARE(sel.length, int(find.size()));

        // findNext has moved sel to its match; Replace All starts from the selection, so sel goes
        // back to the top.
        sel = TextSelection{0, 0};
        engine.state().fromStart = true;
        const int count = engine.replaceAll(&doc, sel);
        QCOMPARE(count, int(model.count(find)));
        QCOMPARE(textOf(doc), QString(model).replace(find, replace));
        doc.undo();
        QCOMPARE(textOf(doc), model);
    }

    // Replacements that make their blocks grow past the limit split them,
    // before or after the match: the matches after it must still be found
    // where they are.
    void replaceAllAsBlocksGrow_data()
    {
        QTest::addColumn<QString>("line");
        // 4000 matches in 48,000 characters; each replacement adds two, so the text ends up 8,000
        // characters longer.
        QTest::newRow("words") << QStringLiteral("zebra dolor ").repeated(4000);
        QTest::newRow("no blanks") << QStringLiteral("zebra-dolor-").repeated(4000);
    }
    void replaceAllAsBlocksGrow()
    {
        QFETCH(QString, line);
        QTextDocument doc;
        fill(doc, line);
        SearchEngine engine;
        engine.state().findText = QStringLiteral("zebra");
        engine.state().replaceText = QStringLiteral("giraffe");
        engine.state().fromStart = true;
        TextSelection sel{0, 0};
        QCOMPARE(engine.replaceAll(&doc, sel), 4000);
        const QString model = QString(line).replace(QStringLiteral("zebra"), QStringLiteral("giraffe"));
        QCOMPARE(textOf(doc), model);
        verifyShape(doc, model);
    }

    void journalLeavesSoftBreaksOut()
    {
        QTextDocument doc;
        const QString model = letters(2 * Max + 5) + "\n\u2029kept\n" + letters(Max + 1);
        fill(doc, DocumentText::toDocument(model));
        JournalEntry entry;
        entry.file = Journal::newFileName();
        entry.caption = QStringLiteral("Untitled:1");
        entry.text = LongLines::markedText(&doc, 0, doc.characterCount());
        {
            // The inner scope destroys the writer before the journal is read.
            JournalWriter writer;
            writer.start(entry);
        }
        JournalEntry back;
        QVERIFY(Journal::read(entry.file, &back));
        QCOMPARE(back.text, model);
        Journal::remove(entry.file);
    }
};

JOTWELL_CORE_TEST_MAIN(tst_longlines)
#include "tst_longlines.moc"
