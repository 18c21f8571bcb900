#include "TestSupport.h"

#include "core/DocumentJournal.h"
#include "core/DocumentReader.h"
#include "core/DocumentText.h"
#include "core/Journal.h"
#include "core/JournalWriter.h"
#include "core/SearchEngine.h"
#include "core/TextFile.h"
#include "core/TextSource.h"

#include <QBuffer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// The door between file text and a document: what goes in comes out as it
// went in, whatever the soft breaks of long lines, the characters a document
// takes for itself, and the line breaks of copied text.
namespace {

constexpr int Max = DocumentText::MaxBlock;

// Letters without blanks, so the blocks are cut exactly at the limit.
QString letters(int n, char16_t first = u'a')
{
    QString s(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        s[i] = QChar(char16_t(first + i % 26));
    return s;
}

QByteArray saved(const DocumentText &text, TextFormat format = {})
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    DocumentSource source(text);
    if (!TextFile::encodeTo(out, source, format))
        return "(not written)";
    return out.data();
}

// No block is longer than the limit, no block ends inside a surrogate pair,
// line breaks are exactly the separators that are not soft, and the marks in
// the document say the same.
void verifyShape(const DocumentText &text, const QString &model)
{
    const QTextDocument *doc = text.document();
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
        QVERIFY2(b.length() - 1 <= Max, qPrintable(QStringLiteral("block of %1").arg(b.length() - 1)));
        if (text.continuesLine(b.next()) && !b.text().isEmpty())
            QVERIFY(!b.text().back().isHighSurrogate());
    }
    QCOMPARE(text.lineBreaks(), int(model.count(u'\n')));
    QVERIFY(text.marksAgree());
}

} // namespace

class tst_documenttext : public QObject {
    Q_OBJECT
private slots:
    void replaceKeepsTextAndUndo_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QString>("expected");
        const QString longLine = letters(3 * Max + 123);
        auto replaced = [](QString s, int at, int n, const QString &with) { return s.replace(at, n, with); };
        QTest::newRow("long line into an empty document") << QString() << 0 << 0 << longLine << false << longLine;
        const QString mixed = "short\n" + longLine + "\n\n" + letters(Max) + "\nend";
        QTest::newRow("short and long lines") << QString() << 0 << 0 << mixed << false << mixed;
        QTest::newRow("line breaks inside a continued block")
            << longLine << Max + 500 << 0 << "X\nY\n" << false << replaced(longLine, Max + 500, 0, "X\nY\n");
        QTest::newRow("line break right after a soft break")
            << longLine << Max << 0 << "\n" << false << replaced(longLine, Max, 0, "\n");
        QTest::newRow("copied CR LF inside a continued block")
            << longLine << Max + 7 << 0 << "X\r\nY" << true << replaced(longLine, Max + 7, 0, "X\nY");
        QTest::newRow("copied CR inside a continued block")
            << longLine << Max + 7 << 0 << "1\r2" << true << replaced(longLine, Max + 7, 0, "1\n2");
        QTest::newRow("a file's CR is a character")
            << longLine << Max + 7 << 0 << "1\r2" << false << replaced(longLine, Max + 7, 0, "1\r2");
        QTest::newRow("selection across a soft break replaced")
            << longLine << Max - 100 << 200 << "Z" << false << replaced(longLine, Max - 100, 200, "Z");
        QTest::newRow("selection across a soft break deleted")
            << longLine << Max - 1 << 2 << "" << false << replaced(longLine, Max - 1, 2, "");
        // The merged block must not take the mark of the last one.
        const QString twoLines = letters(5000) + "\nbbbb";
        QTest::newRow("deletion from a continued block's start into the next line")
            << twoLines << Max << 5000 - Max + 3 << "" << false << letters(Max) + "bb";
        QTest::newRow("typing over it") << twoLines << Max << 5000 - Max + 3 << "T" << false << letters(Max) + "Tbb";
        const QString hardThenLong = "ab\n" + letters(Max + 10);
        QTest::newRow("deletion from a line's start into a continued block")
            << hardThenLong << 3 << Max + 2 << "" << false << "ab\n" + letters(Max + 10).mid(Max + 2);
        QTest::newRow("long text into the middle of a long line")
            << longLine << 2 * Max + 3 << 0 << longLine << false << replaced(longLine, 2 * Max + 3, 0, longLine);
        const QString pairAtCut = letters(Max - 1) + QStringLiteral("\U0001F600") + letters(Max);
        QTest::newRow("surrogate pair at the cut") << QString() << 0 << 0 << pairAtCut << false << pairAtCut;
        const QString words = QString(QStringLiteral("word ")).repeated(3000);
        QTest::newRow("blanks near the cut") << QString() << 0 << 0 << words << false << words;
        const QString inside = QStringLiteral("para\u2029graph \uFDD0frame\uFDD1 \r end \U0001D403\U0001F403");
        QTest::newRow("the characters a document takes, and pairs ending in stand-ins")
            << longLine << Max - 3 << 0 << inside << false << replaced(longLine, Max - 3, 0, inside);
        QTest::newRow("a lone surrogate becomes U+FFFD")
            << QString() << 0 << 0 << QString::fromUtf16(u"a\xDC00" u"b\xD800") << false
            << QString::fromUtf16(u"a\uFFFDb\uFFFD");
    }
    void replaceKeepsTextAndUndo()
    {
        QFETCH(QString, initial);
        QFETCH(int, at);
        QFETCH(int, selected);
        QFETCH(QString, inserted);
        QFETCH(bool, copied);
        QFETCH(QString, expected);
        QTextDocument doc;
        DocumentText text(&doc);
        text.setText(initial);
        QCOMPARE(text.text(), initial);

        QTextCursor c = text.cursor(at, at + selected);
        text.replace(c, inserted, copied ? DocumentText::Origin::Foreign : DocumentText::Origin::File);
        QCOMPARE(text.text(), expected);
        verifyShape(text, expected);
        QCOMPARE(saved(text), expected.toUtf8());
        QCOMPARE(text.range(c).end, at + int(expected.size() - initial.size()) + selected);

        // One step to undo, and it brings back the line as it was.
        if (!initial.isEmpty()) {
            text.undo();
            QCOMPARE(text.text(), initial);
            QVERIFY(text.marksAgree());
            text.redo();
            QCOMPARE(text.text(), expected);
            QVERIFY(text.marksAgree());
        }
    }

    void positionsMapBothWays()
    {
        QTextDocument doc;
        DocumentText text(&doc);
        const QString model = "ab\n" + letters(2 * Max + 10) + "\ncd";
        text.setText(model);
        QCOMPARE(text.softBreaks(), (QList<int>{3 + Max, 3 + 2 * Max}));
        for (int p : {0, 2, 3, 3 + Max - 1, 3 + Max, 3 + Max + 1, 3 + 2 * Max, int(model.size()) - 1}) {
            QCOMPARE(text.toText(text.toDocument(p)), p);
            QCOMPARE(text.at(p), model.at(p));
        }
        QCOMPARE(text.text(3 + Max - 2, 3 + Max + 2), model.mid(3 + Max - 2, 4));
        QCOMPARE(text.length(), int(model.size()));
    }

    // A position inside a surrogate pair moves out of it, so that nothing
    // ever cuts a character in two.
    void cursorsNeverSplitPairs()
    {
        QTextDocument doc;
        DocumentText text(&doc);
        text.setText(QStringLiteral("a\U0001D403b"));
        QCOMPARE(text.range(text.cursor(2, 2)).start, 1);
        const DocumentText::Range r = text.range(text.cursor(2, 3));
        QCOMPARE(r.start, 1);
        QCOMPARE(r.end, 3);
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
        QTest::newRow("a real U+2029 is found and put in") << "\u2029" << "<\u2029>" << false;
        // U+10400 is D801 DC00: its second half is no U+2029.
        QTest::newRow("a pair's second half is no stand-in") << "\u2029c" << "-" << false;
    }
    void searchSeesOneLine()
    {
        QFETCH(QString, find);
        QFETCH(QString, replace);
        QFETCH(bool, wholeWord);
        // NEEDLE straddles each of the two soft breaks.
        QString model = letters(3 * Max);
        for (int k = 1; k <= 2; ++k)
            model.replace(k * Max - 4, 8, QStringLiteral("-NEEDLE-"));
        model += "\nzz\nab\u2029cd\U00010400cd";
        QTextDocument doc;
        DocumentText text(&doc);
        text.setText(model);
        QCOMPARE(text.softBreaks().size(), 2);

        SearchEngine engine;
        engine.state().findText = find;
        engine.state().replaceText = replace;
        engine.state().wholeWord = wholeWord;
        engine.state().matchCase = true;
        TextSelection sel{0, 0};
        QVERIFY(engine.findNext(text, sel));
        QCOMPARE(sel.start, int(model.indexOf(find)));
        QCOMPARE(sel.length, int(find.size()));

        sel = TextSelection{0, 0};
        engine.state().fromStart = true;
        const int count = engine.replaceAll(text, sel);
        QCOMPARE(count, int(model.count(find)));
        const QString expected = QString(model).replace(find, replace);
        QCOMPARE(text.text(), expected);
        QCOMPARE(saved(text), expected.toUtf8());
        text.undo();
        QCOMPARE(text.text(), model);
    }

    // Replacements that make their blocks grow past the limit split them,
    // before or after the match: the matches after it must still be found
    // where they are.
    void replaceAllAsBlocksGrow_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("words") << QStringLiteral("zebra dolor ").repeated(4000);
        QTest::newRow("no blanks") << QStringLiteral("zebra-dolor-").repeated(4000);
    }
    void replaceAllAsBlocksGrow()
    {
        QFETCH(QString, line);
        QTextDocument doc;
        DocumentText text(&doc);
        text.setText(line);
        SearchEngine engine;
        engine.state().findText = QStringLiteral("zebra");
        engine.state().replaceText = QStringLiteral("giraffe");
        engine.state().fromStart = true;
        TextSelection sel{0, 0};
        QCOMPARE(engine.replaceAll(text, sel), 4000);
        const QString model = QString(line).replace(QStringLiteral("zebra"), QStringLiteral("giraffe"));
        QCOMPARE(text.text(), model);
        verifyShape(text, model);
    }

    // Copied text comes in parts; a CR LF or a pair cut between two parts is
    // still one line break, one character.
    void partsJoinAgain_data()
    {
        QTest::addColumn<int>("cut");
        for (int cut : {1, 2, 3, 4, 5})
            QTest::addRow("cut at %d", cut) << cut;
    }
    void partsJoinAgain()
    {
        QFETCH(int, cut);
        const QString copied = QStringLiteral("a\r\nb\U0001F600c\r");
        QTextDocument doc;
        DocumentText text(&doc);
        text.setText(letters(Max + 3));
        DocumentText::Inserter in(text, text.cursor(Max + 1, Max + 1), DocumentText::Origin::Foreign);
        in.add(QStringView(copied).left(cut));
        in.add(QStringView(copied).mid(cut), true);
        QCOMPARE(text.text(), QString(letters(Max + 3)).insert(Max + 1, QStringLiteral("a\nb\U0001F600c\n")));
        QVERIFY(text.marksAgree());
    }

    // A large copy becomes a document on a worker in parts of a million
    // characters: a CR LF across the cut is one line break.
    void largeCopyWithCrLfAcrossAPart()
    {
        QString copied = letters((1 << 20) - 1) + QStringLiteral("\r\nend\r\nmore");
        DocumentReader::Loaded built = DocumentReader::fromText(copied, QFont());
        QVERIFY(built.document);
        DocumentText text(built.document.get());
        QCOMPARE(text.text(), QString(copied).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QCOMPARE(text.lineBreaks(), 2);
    }

    // A journal follows every change as file text: soft breaks out, every
    // character of every plane in, also one whose second half looks like
    // something the document uses.
    void journalFollowsTheText()
    {
        QTextDocument doc;
        DocumentText text(&doc);
        JournalWriter writer;
        const QString start = letters(2 * Max + 5) + "\n\u2029kept\r\n" + letters(Max + 1);
        text.setText(start);
        DocumentJournal journal(&writer);
        journal.follow(&text);
        journal.setCaption(QStringLiteral("Untitled:1"));
        journal.setModified(true);
        QString model = start;
        const QString pairs = QStringLiteral("\U0001D403\U0001F403\U00020003");
        for (int at : {Max - 1, 0, 2 * Max + 6, int(model.size())}) {
            QTextCursor c = text.cursor(at, at + 2);
            text.replace(c, pairs);
            model.replace(at, qMin(2, int(model.size()) - at), pairs);
        }
        text.undo();
        text.redo();
        QCOMPARE(text.text(), model);
        journal.flush();
        writer.flush();
        JournalEntry back;
        QVERIFY(Journal::read(journal.file(), &back));
        QCOMPARE(back.text, model);
        QCOMPARE(back.caption, QStringLiteral("Untitled:1"));
        journal.setModified(false);
        writer.flush();
        QVERIFY(!QFile::exists(back.file));
    }
};

JOTWELL_CORE_TEST_MAIN(tst_documenttext)
#include "tst_documenttext.moc"
