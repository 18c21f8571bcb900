/*
 * Runs find and replace on a real editor and compares the text, the selection and the engine's
 * stored position afterwards. One engine and one editor serve the whole run, so init() puts both
 * back to empty before each test function and each data row. The replaceAll rows carry the input,
 * the expected result and the caret position that must be left.
 */
#include "AppFixture.h"

#include "dialogs/EditorSearch.h"
#include "documents/TextEditor.h"

// The search engine applied to an editor: the selection it leaves is cut to
// the text, and Replace All is one undo step. The search rules themselves are
// in tst_search.
class tst_editorsearch : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // A fresh engine drops the search text, direction and position that an earlier row left
        // behind.
        engine = SearchEngine();
        editor.setText(QString());
    }

    void findNextSelectsTheMatchOrKeepsTheSelection()
    {
        editor.setText(QStringLiteral("abc abc"));
        // The selection begins inside the first "abc", so the search passes over it and lands on
        // the one at 4.
        editor.setSelection(1, 2);
        engine.state().findText = QStringLiteral("abc");
        QVERIFY(EditorSearch::findNext(engine, &editor));
        QCOMPARE(editor.selStart(), 4);
        QCOMPARE(editor.selLength(), 3);
        QVERIFY(!EditorSearch::findNext(engine, &editor));
        QCOMPARE(editor.selStart(), 4);
        QCOMPARE(editor.selLength(), 3);
        QCOMPARE(engine.state().findPos, 4);
        // A null editor counts as nothing found.
        QVERIFY(!EditorSearch::findNext(engine, nullptr));
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("finalSelStart");

        QTest::newRow("the last match is nearer the end than the search text is long")
            << "one two one" << "one" << "1" << 1 << 0 << "1 two 1" << 2 << 6;
        QTest::newRow("everything deleted") << "ababab" << "ab" << "" << 1 << 0 << "" << 3 << 0;
        // Deleting "ab" at 1 leaves a new "ab", which is not searched again: one replacement, not
        // two.
        QTest::newRow("a match the deletion joins") << "aabb" << "ab" << "" << 1 << 0 << "ab" << 1 << 1;
        QTest::newRow("up from the end") << "aaaa" << "a" << "b" << 0 << 4 << "bbbb" << 4 << 0;
        QTest::newRow("no match keeps the selection") << "abc" << "z" << "x" << 1 << 1 << "abc" << 0 << 1;
    }

    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(int, direction);
        QFETCH(int, selStart);
        QFETCH(QString, result);
        QFETCH(int, count);
        QFETCH(int, finalSelStart);

        editor.setText(text);
        editor.setSelection(selStart, 0);
        SearchState &st = engine.state();
        st.findText = find;
        st.replaceText = replacement;
        st.direction = SearchState::Direction(direction);

        QCOMPARE(EditorSearch::replaceAll(engine, &editor), count);
        QCOMPARE(editor.text(), result);
        QCOMPARE(editor.selStart(), finalSelStart);
        // The selection has the length of the search text, cut at the end: "1 two 1" has 7
        // characters, so from 6 only 1 of the 3 is left.
        if (count > 0)
            QCOMPARE(editor.selLength(), qMin(int(find.size()), editor.length() - finalSelStart));
        QCOMPARE(st.findPos, finalSelStart);
        if (count > 0) {
            editor.undo();
            QCOMPARE(editor.text(), text); // one undo step takes it all back
        }
    }

private:
    SearchEngine engine;
    TextEditor editor;
};

JOTWELL_TEST_MAIN(tst_editorsearch)
#include "tst_editorsearch.moc"
