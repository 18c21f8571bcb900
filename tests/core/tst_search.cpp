/*
 * Checks find next and Replace All of SearchEngine in two ways: against tables of fixed cases, and
 * against slow reference versions that work on a plain string. The tests share one engine, one
 * document and one selection, sel. A search takes its start from sel and from findPos and
 * fromStart in the engine's state, and writes its result back to them, so the outcome of a call
 * depends on the calls before it. For that reason init() renews the engine before each test and
 * row, and setText() resets sel.
 */
#include "TestSupport.h"

#include "core/ReplaceAllRun.h"
#include "core/SearchEngine.h"

#include <QRandomGenerator>
#include <QTextDocument>
#include "core/DocumentText.h"

namespace {

// ASCII letters and digits only: an underscore or an accented letter after a match does not stop
// it from being a whole word.
bool isWordChar(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// The search rule spelt out on a copy of the whole text, one candidate at a
// time. The engine reads the document in pieces; both must agree.
bool referenceFind(const QString &text, int &selStart, int &selLength, SearchState &st)
{
    // Up is whatever is not Down, so a direction value of 0, 2 or 7 searches up.
    const bool down = st.direction == SearchState::Direction::Down;
    const int S = selStart;
    // A selection still at findPos has not moved since the last search, so the start steps one
    // position on; otherwise the same match would be found for ever. In abab with caret and
    // findPos at 0, a search down for ab starts at 1 and finds 2. With fromStart set, or the caret
    // elsewhere, there is no step.
    int k = S == st.findPos ? (down ? 1 : -1) : 0;
    if (st.fromStart)
        k = 0;
    int c = S + k;
    QString P = st.findText;
    QString T = text;
    // Each character is upper-cased alone, which keeps the length, so a position in T is the same
    // position in text. It also means that ß stays ß and does not match SS, while a dotless i
    // becomes I.
    if (!st.matchCase) {
        for (QChar &ch : P)
            ch = ch.toUpper();
        for (QChar &ch : T)
            ch = ch.toUpper();
    }
    const int L = int(P.size());
    int d = 0; // 1-based
    while (L > 0) {
        if (down) {
            // c is 0-based here and a match right at c counts.
            const qsizetype i = T.indexOf(P, c);
            d = i < 0 ? 0 : int(i) + 1;
        } else {
            d = 0;
            // dd is 1-based and starts at c, so the first candidate is index c - 1, one before the
            // caret. In aaaaa from caret 5 the first find is 4; the next call steps c down to 3
            // and finds 2, passing over 3. Near the end mid() returns fewer than L characters,
            // which cannot equal P, so a match has to fit.
            for (int dd = c; dd >= 1; --dd) {
                if (T.mid(dd - 1, L) == P) {
                    d = dd;
                    break;
                }
            }
        }
        if (d == 0 || !st.wholeWord)
            break;
        const int after = d - 1 + L;
        if (after >= T.size() || !isWordChar(T.at(after)))
            break;
        // Moves by one only, so going up the same rejected match may turn up several times before
        // c has passed it. Down in catcat cat: the match at 0 has c behind it, c becomes 1, and
        // the match at 3 is taken because a space follows.
        c += down ? 1 : -1;
    }
    if (d > 0) {
        selStart = d - 1;
        selLength = L;
    }
    // Set after a failed search as well, where selStart has not changed. The next call then finds
    // the caret at findPos and steps on by one.
    st.findPos = selStart;
    st.fromStart = false;
    return d > 0;
}

// Lone halves of a pair become U+FFFD, as on the way into a document.
QString wholePairs(QString s)
{
    // A proper pair is stepped over as a whole, so its second half is not taken for a lone one.
    // One character replaces one, so the length and all positions stay the same.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        else if (s.at(i).isSurrogate())
            s[i] = QChar::ReplacementCharacter;
    }
    return s;
}

// Replace All spelt out on a plain string: find, replace, go on after (down)
// or before (up) what was put in. Returns the count; *last is where the last
// replacement went.
int referenceReplaceAll(QString &t, int selStart, int selLength, const SearchState &st, int *last)
{
    // Works on t in place and looks at neither findPos nor fromStart: the start comes from the
    // selection alone. *last is written only when something is replaced, so the caller sets it
    // beforehand.
    const bool down = st.direction == SearchState::Direction::Down;
    auto upper = [&](QString s) {
        if (!st.matchCase)
            for (QChar &ch : s)
                ch = ch.toUpper();
        return s;
    };
    // A search text cut out of a random text may begin or end with half a pair, which becomes
    // U+FFFD here and then does not match the whole pair in the text.
    const QString P = upper(wholePairs(st.findText));
    const QString R = wholePairs(st.replaceText);
    const int L = int(P.size());
    // Tests one place in t as it is now, after the replacements made so far. The bounds come
    // first, so that mid() yields exactly L characters and the character behind the match exists
    // when it is read.
    auto matchAt = [&](int p) {
        if (p < 0 || p + L > t.size() || upper(t.mid(p, L)) != P)
            return false;
        // Upper-cased like the match itself, so with case off a dotless i behind it counts as a
        // letter, as in referenceFind.
        return !st.wholeWord || p + L == t.size() || !isWordChar(upper(t.mid(p + L, 1)).at(0));
    };
    // An empty search text would match at every position.
    if (L == 0)
        return 0;
    int count = 0;
    if (down) {
        for (int p = selStart;; ++p) {
            // Compared with the current size, since each replacement may lengthen or shorten t.
            if (p + L > t.size())
                break;
            if (!matchAt(p))
                continue;
            t.replace(p, L, R);
            *last = p;
            ++count;
            // With the ++p of the loop this goes on right behind the replacement, so text just put
            // in is not searched. Deleting ab from aabb: the match at 1 leaves ab, p goes to 0 and
            // then back to 1, where nothing fits any more, so the ab that was joined together
            // stays.
            p += int(R.size()) - 1;
        }
    } else {
        // A match must start before the end of the selection and fit into the text, though it may
        // reach past the selection. In one one with the first word selected, p starts at min(2, 4)
        // = 2 and comes down to the match at 0; the second word is left alone.
        for (int p = qMin(selStart + selLength - 1, int(t.size()) - L); p >= 0; --p) {
            if (!matchAt(p))
                continue;
            t.replace(p, L, R);
            *last = p;
            ++count;
            // With the --p of the loop this goes L places back, so the next match ends at or
            // before the start of this one. The text before p has not changed, so positions there
            // still hold.
            p -= L - 1;
        }
    }
    return count;
}

} // namespace

class tst_search : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Qt Test calls init() before each data row too, so no row inherits the options or findPos
        // of the one before.
        engine = SearchEngine();
        setText(QString());
    }

    // Tests that leave the direction unset rely on this default.
    void freshStateSearchesDown() { QCOMPARE(engine.state().direction, SearchState::Direction::Down); }

    // Each row is a series of calls on one state. Direction is given as a number, 1 for down;
    // findPos and fresh are what the state holds before the first call, and fresh goes into
    // fromStart.
    void findNextSequence_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("matchCase");
        QTest::addColumn<int>("wholeWord");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<int>("findPos");
        QTest::addColumn<bool>("fresh");
        // Start of the selected match after each call; -1: nothing found.
        QTest::addColumn<QList<int>>("expected");

        QTest::newRow("down fresh finds the match at the caret, then each next, then stops")
            << "abc abc abc" << "abc" << 0 << 0 << 1 << 0 << 0 << 0 << true << QList<int>{0, 4, 8, -1, -1};
        // Continuing moves one position, not the length of the match, so the finds are 0, 1 and 2;
        // at 3 the search text no longer fits.
        QTest::newRow("down finds overlapping matches in turn")
            << "aaaa" << "aa" << 0 << 0 << 1 << 0 << 0 << 0 << true << QList<int>{0, 1, 2, -1};
        QTest::newRow("up continuing skips one position")
            << "aaaaa" << "a" << 0 << 0 << 0 << 5 << 0 << 0 << true << QList<int>{4, 2, 0, -1};
        QTest::newRow("up fresh first candidate is one before the caret")
            << "abab" << "ab" << 0 << 0 << 0 << 3 << 0 << 0 << true << QList<int>{2, 0, -1};
        // The first candidate is index 1, where the text reads ba; only then comes 0.
        QTest::newRow("up fresh from caret 2 skips the match starting at the caret")
            << "abab" << "ab" << 0 << 0 << 0 << 2 << 0 << 0 << true << QList<int>{0, -1};
        QTest::newRow("any direction but 1 searches up")
            << "ab ab" << "ab" << 0 << 0 << 7 << 5 << 0 << 0 << true << QList<int>{3, 0, -1};
        QTest::newRow("no wrap-around down")
            << "ab ab" << "ab" << 0 << 0 << 1 << 4 << 0 << 0 << true << QList<int>{-1};
        QTest::newRow("no wrap-around up")
            << "ab ab" << "ab" << 0 << 0 << 0 << 0 << 0 << 0 << true << QList<int>{-1};
        QTest::newRow("case off finds every form")
            << "Word word WORD" << "wORd" << 0 << 0 << 1 << 0 << 0 << 0 << true << QList<int>{0, 5, 10, -1};
        QTest::newRow("case on finds only the exact form")
            << "Word word WORD" << "word" << 1 << 0 << 1 << 0 << 0 << 0 << true << QList<int>{5, -1};
        QTest::newRow("case off upper-cases each character alone")
            << "STRASSE straße" << "straße" << 0 << 0 << 1 << 0 << 0 << 0 << true << QList<int>{8, -1};
        QTest::newRow("case off: dotless i is an I")
            << "ı" << "i" << 0 << 0 << 1 << 0 << 0 << 0 << true << QList<int>{0};
        QTest::newRow("case on: dotless i is not an i")
            << "ı" << "i" << 1 << 0 << 1 << 0 << 0 << 0 << true << QList<int>{-1};
        // Six words at 0, 4, 8, 12, 17 and 21, each followed by something that isWordChar refuses
        // or by the end.
        QTest::newRow("whole word: space, full stop, underscore, non-ASCII letter, line break, end accepted")
            << "cat cat.cat_caté cat\ncat" << "cat" << 0 << 1 << 1 << 0 << 0 << 0 << true
            << QList<int>{0, 4, 8, 12, 17, 21, -1};
        QTest::newRow("whole word: ASCII letter or digit after rejected")
            << "cats cat9 catZ" << "cat" << 0 << 1 << 1 << 0 << 0 << 0 << true << QList<int>{-1};
        QTest::newRow("whole word: letters before are not looked at")
            << "bobcat cats" << "cat" << 0 << 1 << 1 << 0 << 0 << 0 << true << QList<int>{3, -1};
        QTest::newRow("whole word up: nearest passing match")
            << "cat cats catx" << "cat" << 0 << 1 << 0 << 13 << 0 << 0 << true << QList<int>{0, -1};
        QTest::newRow("whole word: a rejected match is passed over, the next taken")
            << "catcat cat" << "cat" << 0 << 1 << 1 << 0 << 0 << 0 << true << QList<int>{3, 7, -1};
        QTest::newRow("empty search text finds nothing and keeps the selection")
            << "abc" << "" << 0 << 0 << 1 << 1 << 2 << 0 << true << QList<int>{-1};
        QTest::newRow("caret at FindPos without fresh start steps one first")
            << "abab" << "ab" << 0 << 0 << 1 << 0 << 0 << 0 << false << QList<int>{2, -1};
        // findPos is 3 and the caret 0, so there is no step and the match at the caret itself is
        // found.
        QTest::newRow("caret away from FindPos is a fresh search")
            << "abab" << "ab" << 0 << 0 << 1 << 0 << 0 << 3 << false << QList<int>{0, 2, -1};
        // The selection covers all four characters; a search from its end would find nothing.
        QTest::newRow("search starts at the selection start, not its end")
            << "abab" << "ab" << 0 << 0 << 1 << 0 << 4 << 0 << true << QList<int>{0, 2};
        QTest::newRow("a line break counts one and can be searched for")
            << "ab\ncd\ncd" << "b\nc" << 0 << 0 << 1 << 0 << 0 << 0 << true << QList<int>{1, -1};
        QTest::newRow("line break alone, down")
            << "ab\ncd\ncd" << "\n" << 0 << 0 << 1 << 0 << 0 << 0 << true << QList<int>{2, 5, -1};
        // The document keeps a line break as a paragraph separator inside, but a search text
        // holding that character must not match one.
        QTest::newRow("paragraph separator is not a line break in the search text")
            << "ab\ncd" << QString(QChar::ParagraphSeparator) << 0 << 0 << 1 << 0 << 0 << 0 << true << QList<int>{-1};
        QTest::newRow("match must fit before the end, up")
            << "aba" << "ab" << 0 << 0 << 0 << 3 << 0 << 0 << true << QList<int>{0, -1};
    }

    void findNextSequence()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(int, matchCase);
        QFETCH(int, wholeWord);
        QFETCH(int, direction);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(int, findPos);
        QFETCH(bool, fresh);
        QFETCH(QList<int>, expected);

        setText(text);
        // Has to follow setText(), which clears the selection.
        sel = TextSelection{selStart, selLength};
        // A reference into the engine, so the checks after each call see what the engine wrote to
        // its own state.
        SearchState &st = engine.state();
        st.findText = find;
        st.matchCase = matchCase;
        st.wholeWord = wholeWord;
        st.direction = SearchState::Direction(direction);
        st.findPos = findPos;
        st.fromStart = fresh;

        // Nothing is reset between calls: each one starts from the selection and findPos the last
        // one left, as when the user repeats the search.
        for (int i = 0; i < expected.size(); ++i) {
            const int before = sel.start;
            const int beforeLength = sel.length;
            const bool found = engine.findNext(content, sel);
            const QByteArray call = "call " + QByteArray::number(i + 1);
            QVERIFY2(found == (expected[i] >= 0), call.constData());
            if (found) {
                QCOMPARE(sel.start, expected[i]);
                QCOMPARE(sel.length, int(find.size()));
            } else {
                // A failed search leaves the selection as it was, its length included.
                QCOMPARE(sel.start, before);
                QCOMPARE(sel.length, beforeLength);
            }
            // Holds after a hit and after a miss alike; the step of the next call depends on it.
            QCOMPARE(st.findPos, sel.start);
            QVERIFY(!st.fromStart);
        }
        QCOMPARE(content.text(), text);
    }

    void afterAFailedSearchTheNextStepsOnePosition()
    {
        setText(QStringLiteral("cat"));
        SearchState &st = engine.state();
        st.findText = QStringLiteral("dog");
        st.fromStart = true;
        QVERIFY(!engine.findNext(content, sel));
        // The miss has put findPos on the caret, so the next search takes it for a continued one
        // and starts at 1, past the cat at 0. Setting fromStart takes the step away again.
        QCOMPARE(st.findPos, 0);
        st.findText = QStringLiteral("cat");
        QVERIFY(!engine.findNext(content, sel)); // continues from position 1
        st.fromStart = true;
        QVERIFY(engine.findNext(content, sel));
        QCOMPARE(sel.start, 0);
    }

    // The engine reads the text in pieces from the caret on: with the caret
    // at every distance from the match, the match falls on every seam.
    void matchesAcrossReadingPieces()
    {
        const int gap = 3000;
        const QString text = QString(gap, QLatin1Char('x')) + QStringLiteral("NeEdle") + QString(gap, QLatin1Char('x'));
        setText(text);
        SearchState &st = engine.state();
        st.findText = QStringLiteral("needle");
        // Going down, the match begins distance characters after the caret; going up, it ends
        // distance characters before it. At 0 the caret touches the match. fromStart is set before
        // each search because a search clears it.
        for (int distance = 0; distance <= gap; ++distance) {
            st.direction = SearchState::Direction::Down;
            st.fromStart = true;
            sel = TextSelection{gap - distance, 0};
            QVERIFY2(engine.findNext(content, sel) && sel.start == gap, qPrintable(QString::number(distance)));
            st.direction = SearchState::Direction::Up;
            st.fromStart = true;
            sel = TextSelection{gap + 6 + distance, 0};
            QVERIFY2(engine.findNext(content, sel) && sel.start == gap, qPrintable(QString::number(distance)));
        }
    }

    void farMatchInALargeDocument()
    {
        // 3 MB in lines of 100 characters; "wordy" everywhere but at two places.
        QString line = QStringLiteral("wordy ").repeated(16) + QStringLiteral("wor\n");
        QString text = line.repeated(30'000);
        // Both numbers are a multiple of 100, the start of a line, plus whole words of six
        // characters: the fourth word of one line and the sixth of another. Overwriting the y at +
        // 4 turns wordy into word followed by a space or a full stop, which is a whole word, and
        // leaves every position as it was.
        const int first = 1'200'000 + 6 * 3;
        const int second = 2'500'000 + 6 * 5;
        text.replace(first + 4, 1, QStringLiteral(" "));
        text.replace(second + 4, 1, QStringLiteral("."));
        setText(text);
        SearchState &st = engine.state();
        st.findText = QStringLiteral("WORD");
        st.wholeWord = true;
        st.fromStart = true;
        QVERIFY(engine.findNext(content, sel));
        QCOMPARE(sel.start, first);
        QVERIFY(engine.findNext(content, sel));
        QCOMPARE(sel.start, second);
        // With no wrap-around there is no third match; sel stays on the second until it is set to
        // the end for the way up.
        QVERIFY(!engine.findNext(content, sel));
        st.direction = SearchState::Direction::Up;
        st.fromStart = true;
        sel = TextSelection{int(text.size()), 0};
        QVERIFY(engine.findNext(content, sel));
        QCOMPARE(sel.start, second);
        QVERIFY(engine.findNext(content, sel));
        QCOMPARE(sel.start, first);
        QVERIFY(!engine.findNext(content, sel));
    }

    // Random texts, options and caret moves: the engine and the rule spelt out agree.
    void agreesWithTheRuleOnRandomTexts()
    {
        // The seed is fixed, so a failure named by scenario and call comes back in the next run.
        QRandomGenerator rng(20240611);
        // Few different characters, some listed twice, make matches frequent. The dotless i tests
        // upper-casing; the underscore, the digit and the full stop test the whole-word rule.
        const QString alphabet = QStringLiteral("aaAAbb  \n_1ı.");
        auto randomString = [&](int n) {
            QString s;
            for (int i = 0; i < n; ++i)
                s += alphabet.at(rng.bounded(int(alphabet.size())));
            return s;
        };
        for (int scenario = 0; scenario < 300; ++scenario) {
            const QString text = randomString(rng.bounded(0, 4000));
            const int n = int(text.size());
            setText(text);
            SearchState &st = engine.state();
            SearchState ref;
            // Three times out of four the search text is cut from the text, one to four characters
            // long, so that it does occur; otherwise it is random and may be empty.
            if (n > 0 && rng.bounded(4) != 0) {
                const int at = rng.bounded(n);
                st.findText = text.mid(at, rng.bounded(1, 5));
            } else {
                st.findText = randomString(rng.bounded(0, 4));
            }
            st.matchCase = rng.bounded(2);
            st.wholeWord = rng.bounded(2);
            // Takes in 2, which is neither named direction and searches up.
            st.direction = SearchState::Direction(rng.bounded(3));
            const int caret = rng.bounded(n + 1);
            // At most 3 and never past the end of the text.
            const int length = rng.bounded(qMin(3, n - caret) + 1);
            // Half the time findPos is put on the caret, so that continued searches come up as
            // often as fresh ones.
            st.findPos = rng.bounded(2) ? caret : rng.bounded(n + 1);
            st.fromStart = rng.bounded(2);
            sel = TextSelection{caret, length};
            // A copy, not a reference: the engine changes st, the rule changes ref, and the two
            // are compared after each call.
            ref = st;
            int refStart = caret;
            int refLength = length;
            for (int call = 0; call < 12; ++call) {
                // What a user might do between searches. Every change is made on both sides, or
                // they would part for reasons that have nothing to do with the search; moving the
                // caret leaves findPos behind.
                if (rng.bounded(6) == 0) {
                    st.fromStart = ref.fromStart = true;
                } else if (rng.bounded(8) == 0) {
                    refStart = rng.bounded(n + 1);
                    refLength = 0;
                    sel = TextSelection{refStart, 0};
                } else if (rng.bounded(10) == 0) {
                    // The comparison counts as 1 or 0, so Down turns into 0 and any other value
                    // into Down.
                    st.direction = ref.direction = SearchState::Direction(1 - (st.direction == SearchState::Direction::Down));
                }
                const bool expected = referenceFind(text, refStart, refLength, ref);
                const bool found = engine.findNext(content, sel);
                const QByteArray where = "scenario " + QByteArray::number(scenario) + " call " + QByteArray::number(call);
                QVERIFY2(found == expected, where.constData());
                QVERIFY2(sel.start == refStart && sel.length == refLength, where.constData());
                QVERIFY2(st.findPos == ref.findPos && st.fromStart == ref.fromStart, where.constData());
            }
        }
    }

    // selStart and selLength decide where the run begins: down from the selection's start, up from
    // its end. finalSelStart is where the last replacement went in the finished text, or the old
    // selection start when there was none.
    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("matchCase");
        QTest::addColumn<int>("wholeWord");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("finalSelStart");

        QTest::newRow("down from the start")
            << "one two one" << "one" << "1" << 0 << 0 << 1 << 0 << 0 << "1 two 1" << 2 << 6;
        QTest::newRow("down from the middle leaves earlier matches")
            << "one two one" << "one" << "1" << 0 << 0 << 1 << 4 << 0 << "one two 1" << 1 << 8;
        QTest::newRow("up from the middle leaves later matches")
            << "one two one" << "one" << "1" << 0 << 0 << 0 << 4 << 0 << "1 two one" << 1 << 0;
        QTest::newRow("up starts at the end of the selection")
            << "one one" << "one" << "1" << 0 << 0 << 0 << 0 << 3 << "1 one" << 1 << 0;
        QTest::newRow("down starts at the selection start")
            << "one one" << "one" << "1" << 0 << 0 << 1 << 0 << 3 << "1 1" << 2 << 2;
        QTest::newRow("up replaces neighbouring one-character matches")
            << "aaaa" << "a" << "b" << 0 << 0 << 0 << 4 << 0 << "bbbb" << 4 << 0;
        QTest::newRow("down deletes neighbouring matches")
            << "ababab" << "ab" << "" << 0 << 0 << 1 << 0 << 0 << "" << 3 << 0;
        QTest::newRow("replacement containing the search text ends")
            << "a a" << "a" << "aa" << 0 << 0 << 1 << 0 << 0 << "aa aa" << 2 << 3;
        // The first replacement gives baa and the search goes on at 2, behind ba; the second gives
        // baba. Going on at 1 would find the a just put in, again and again.
        QTest::newRow("replacement containing the search text after its first character ends")
            << "aa" << "a" << "ba" << 0 << 0 << 1 << 0 << 0 << "baba" << 2 << 2;
        // The a at 1 is replaced first, then the one at 0; what was put in lies behind the search
        // and is not reached.
        QTest::newRow("up with a replacement containing the search text ends")
            << "aa" << "a" << "aa" << 0 << 0 << 0 << 2 << 0 << "aaaa" << 2 << 0;
        QTest::newRow("case off replaces every form, never the replacement")
            << "aA" << "a" << "Aa" << 0 << 0 << 1 << 0 << 0 << "AaAa" << 2 << 2;
        QTest::newRow("a match the deletion joins is not looked at again")
            << "aabb" << "ab" << "" << 0 << 0 << 1 << 0 << 0 << "ab" << 1 << 1;
        QTest::newRow("empty search text changes nothing")
            << "abc" << "" << "x" << 0 << 0 << 1 << 1 << 0 << "abc" << 0 << 1;
        QTest::newRow("no match changes nothing")
            << "abc" << "z" << "x" << 0 << 0 << 1 << 1 << 0 << "abc" << 0 << 1;
        QTest::newRow("whole words only")
            << "cat cats cat" << "cat" << "dog" << 0 << 1 << 1 << 0 << 0 << "dog cats dog" << 2 << 9;
        QTest::newRow("case off")
            << "Cat cAT" << "cat" << "dog" << 0 << 0 << 1 << 0 << 0 << "dog dog" << 2 << 4;
        QTest::newRow("case on")
            << "Cat cat" << "cat" << "dog" << 1 << 0 << 1 << 0 << 0 << "Cat dog" << 1 << 4;
        QTest::newRow("line breaks are found and put in")
            << "x\ny\nx" << "\n" << " - " << 0 << 0 << 1 << 0 << 0 << "x - y - x" << 2 << 5;
        QTest::newRow("replacement with a line break")
            << "a b c" << " " << "\n" << 0 << 0 << 1 << 0 << 0 << "a\nb\nc" << 2 << 3;
    }

    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(int, matchCase);
        QFETCH(int, wholeWord);
        QFETCH(int, direction);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, result);
        QFETCH(int, count);
        QFETCH(int, finalSelStart);

        setText(text);
        sel = TextSelection{selStart, selLength};
        SearchState &st = engine.state();
        st.findText = find;
        st.replaceText = replacement;
        st.matchCase = matchCase;
        st.wholeWord = wholeWord;
        st.direction = SearchState::Direction(direction);

        QCOMPARE(engine.replaceAll(content, sel), count);
        QCOMPARE(content.text(), result);
        QCOMPARE(sel.start, finalSelStart);
        // The whole search text's length; an editor cuts it to the text (tst_editorsearch).
        if (count > 0)
            QCOMPARE(sel.length, int(find.size()));
        // Without a replacement too, findPos ends on the selection's start, which has then not
        // moved.
        QCOMPARE(st.findPos, finalSelStart);
        if (count > 0) {
            content.undo();
            QCOMPARE(content.text(), text); // one undo step takes it all back
        }
    }

    // Random texts with line breaks, long lines, pairs whose second half looks
    // like a stand-in, and the characters a document holds as stand-ins:
    // Replace All agrees with the rule spelt out, one undo takes it back and
    // one redo puts it back, whether it is done at once or in small parts
    // (a few characters read, a few replaced at a time).
    void replaceAllAgreesWithTheRuleOnRandomTexts_data()
    {
        QTest::addColumn<bool>("inParts");
        QTest::newRow("at once") << false;
        QTest::newRow("in small parts") << true;
    }

    void replaceAllAgreesWithTheRuleOnRandomTexts()
    {
        QFETCH(bool, inParts);
        QRandomGenerator rng(20261216);
        const QStringList pieces = {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b"),
                                    QStringLiteral("ab"), QStringLiteral(" "), QStringLiteral("\n"),
                                    QStringLiteral("\r"), QString(QChar(0x2029)), QString(QChar(0xFDD0)),
                                    QString(QChar(0x0131)), QStringLiteral("\U0001F400"),
                                    QStringLiteral("\U0001D403"), QStringLiteral("_1")};
        auto randomString = [&](int n) {
            QString s;
            // Pieces go in whole, so no pair is cut here; one of two characters may make the
            // string one longer than n.
            while (s.size() < n)
                s += pieces.at(rng.bounded(int(pieces.size())));
            return s;
        };
        for (int scenario = 0; scenario < 400; ++scenario) {
            // Now and then a line longer than a block holds.
            const int size = rng.bounded(8) == 0 ? rng.bounded(4000, 12000) : rng.bounded(0, 600);
            QString text = randomString(size);
            // Without its line breaks the text is one long line; with them it would fall into many
            // short ones.
            if (size > 4000)
                text.remove(QLatin1Char('\n'));
            setText(text);
            const int n = length();
            // Every character must count as one in the document, or the positions drawn from n
            // would mean different places on the two sides.
            QCOMPARE(n, int(text.size()));
            SearchState &st = engine.state();
            st = SearchState{};
            // mid() may cut through a pair, so the search text can hold a lone half; the rule
            // handles that with wholePairs.
            if (n > 0 && rng.bounded(3) != 0)
                st.findText = text.mid(rng.bounded(n), rng.bounded(1, 4));
            else
                st.findText = randomString(rng.bounded(0, 3));
            // A quarter of the scenarios delete their matches, which pulls the text on both sides
            // together.
            st.replaceText = rng.bounded(4) == 0 ? QString() : randomString(rng.bounded(0, 4));
            st.matchCase = rng.bounded(2);
            st.wholeWord = rng.bounded(2);
            st.direction = SearchState::Direction(rng.bounded(2));
            const int caret = rng.bounded(n + 1);
            const int selLength = rng.bounded(qMin(3, n - caret) + 1);
            sel = TextSelection{caret, selLength};

            QString expected = text;
            // Means something only when the count is above zero.
            int last = -1;
            const int expectedCount = referenceReplaceAll(expected, caret, selLength, st, &last);
            const QByteArray where = "scenario " + QByteArray::number(scenario);
            int count = 0;
            if (inParts) {
                // The upper bounds are exclusive: 1 to 39 for the first limit and 1 to 5 for the
                // second, small enough for a run to need many steps.
                const ReplaceAllRun::Limits limits{rng.bounded(1, 40), rng.bounded(1, 6)};
                ReplaceAllRun run(engine, content, sel, limits);
                // step() returns true once the run has finished; until then done() must say no.
                while (!run.step())
                    QVERIFY2(!run.done(), where.constData());
                QVERIFY2(run.step(), where.constData()); // a finished run stays finished
                count = run.replaced();
                // The run hands back its own selection at the end, which the checks below compare
                // just like the one replaceAll() sets.
                sel = run.selection();
            } else {
                count = engine.replaceAll(content, sel);
            }
            QVERIFY2(count == expectedCount, where.constData());
            QVERIFY2(content.text() == expected, where.constData());
            QVERIFY2(content.marksAgree(), where.constData());
            if (expectedCount > 0) {
                QVERIFY2(sel.start == last && st.findPos == last, where.constData());
                QVERIFY2(sel.length == st.findText.size(), where.constData());
                // The inserted range covers the last replacement only and is empty after a
                // deletion. The comparison with -1 below is for a run that replaced nothing.
                QVERIFY2(st.insertedStart == last && st.insertedEnd == last + st.replaceText.size(),
                         where.constData());
                // A single undo, even if the run took many steps: the parts must form one edit.
                content.undo();
                QVERIFY2(content.text() == text, where.constData());
                content.redo();
                QVERIFY2(content.text() == expected, where.constData());
            } else {
                QVERIFY2(st.insertedStart == -1, where.constData());
            }
        }
    }

    // Runs of matches where the text is read in two pieces (the engine reads
    // at most 1 << 20 characters at once, from the caret on down or back from
    // it up): none is taken twice, none missed.
    void replaceAllAcrossReadingPieces_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("direction");
        const int piece = 1 << 20;
        // Going down from 0, the run of a's begins at piece + off, so the 1 << 20 mark falls
        // behind its fifth, third or second character, right before it, or one character ahead of
        // it.
        for (int off : {-5, -3, -2, 0, 1}) {
            for (const QString &find : {QStringLiteral("aa"), QStringLiteral("aaa")}) {
                const QString put = find.size() == 2 ? QStringLiteral("b") : QString();
                const QByteArray name = QByteArray::number(off) + " " + find.toLatin1();
                QTest::newRow("down " + name) << piece + off << 9 << find << put << 1;
                // Up reads back from the last place a match may start.
                QTest::newRow("up " + name) << 9 << piece + off + int(find.size()) - 8 << find << put << 0;
            }
        }
    }

    void replaceAllAcrossReadingPieces()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(int, direction);
        // Seven is one more than a multiple of two and of three, so one a is left over, at the end
        // where the run stops: aa replaced by b gives bbba going down and abbb going up. A match
        // taken twice or missed would change that.
        const QString text = QString(before, QLatin1Char('x')) + QString(7, QLatin1Char('a')) + QString(after, QLatin1Char('x'));
        setText(text);
        SearchState &st = engine.state();
        st = SearchState{};
        st.findText = find;
        st.replaceText = replacement;
        st.direction = SearchState::Direction(direction);
        const int caret = direction ? 0 : length();
        sel = TextSelection{caret, 0};
        QString expected = text;
        int last = -1;
        const int count = referenceReplaceAll(expected, caret, 0, st, &last);
        QCOMPARE(engine.replaceAll(content, sel), count);
        // The window starts two characters before the run and reaches past it; the length check
        // covers the x's outside.
        QCOMPARE(content.text().mid(before - 2, 20), expected.mid(before - 2, 20));
        QCOMPARE(content.length(), int(expected.size()));
        QCOMPARE(sel.start, last);
    }

private:
    // The document is searched as an editor would hold it; sel is its selection.
    void setText(const QString &text)
    {
        // Touches neither the options nor findPos; a test that sets a second text renews the state
        // itself when it needs to.
        content.setText(text);
        sel = TextSelection{};
    }
    int length() const { return content.length(); }

    SearchEngine engine;
    QTextDocument doc;
    // Built on the address of doc, so it has to be declared after it: members are constructed in
    // this order and destroyed in reverse, and doc outlives content.
    DocumentText content{&doc};
    TextSelection sel;
};

JOTWELL_CORE_TEST_MAIN(tst_search)
#include "tst_search.moc"
