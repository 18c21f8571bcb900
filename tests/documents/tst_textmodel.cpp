/*
 * Plays seeded random edits on a TextEditor, does the same to a plain string, and compares the two
 * after each step. Run holds the generator, the model, the set of earlier texts and the journal;
 * start() fills the document, step() picks one action by weight and finish() compares a last time.
 * An action normally changes the editor first and then the model by its own rules, while for undo,
 * caret moves and Replace All the resulting selection is read back from the editor. The first
 * difference goes into failure, which ends the loop in randomEdits(). Two further tests replay
 * fixed key sequences around a soft break.
 */
#include "AppFixture.h"

#include "core/DocumentJournal.h"
#include "core/DocumentText.h"
#include "core/FileSaver.h"
#include "core/Journal.h"
#include "core/JournalWriter.h"
#include "core/SearchEngine.h"
#include "core/TextFile.h"
#include "core/TextSource.h"
#include "dialogs/EditorSearch.h"
#include "documents/TextEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>

// The editor against a plain string: random edits (keys, paste, undo and
// redo, Replace All, selections) on documents with lines around and past the
// block limit, CR LF, surrogate pairs and the characters a document takes for
// itself. After every step the text, the selection and the soft-break marks
// must agree with the model; every few steps the saved bytes and the journal
// too. Fixed seeds here; scripts/modeltest runs many more.
namespace {

// The fixed tests at the end assume more than the name: the 903 characters expected there fit only
// a limit of 4096, since 5000 - 4096 - 1 = 903.
constexpr int Max = DocumentText::MaxBlock;

// Typed: what a keyboard gives, a pair among them.
const QStringList Typed = {"a", "b", "z", " ", "\t", QStringLiteral("\u00e9"), QStringLiteral("\U0001D403"),
                           QStringLiteral("\U0001F600")};
// Put in by the program: also what a document takes for itself.
const QStringList Inserted = {"x", "\n", "\r", QStringLiteral("\u2029"), QStringLiteral("\uFDD0"), QStringLiteral("\uFDD1"),
                              QStringLiteral("\U0001F403"), QStringLiteral("\U00020003"), QStringLiteral("\u00a0"), " "};

// The selection is the half-open range [selStart, selEnd) in UTF-16 units, with selStart <=
// selEnd; equal ends are a plain caret. The editor speaks of start and length instead, so
// comparisons convert.
struct Model {
    QString text;
    int selStart = 0;
    int selEnd = 0;
};

// One random walk. The choices all come from m_rng, so adding, removing or reordering a draw
// changes what a given seed does from there on, and a seed noted for a failure no longer leads to
// it.
class Run {
public:
    Run(quint32 seed, TextEditor &editor, const QString &dir)
        : m_rng(seed)
        , m_editor(editor)
        , m_file(dir + QStringLiteral("/saved.txt"))
    {
    }

    // Empty as long as editor and model agree. An action may set it itself, and check() then puts
    // the name of the step in front.
    QString failure;
    // Also sets the rhythm of the file checks: every 20th step saves, every 40th with CR LF.
    int steps = 0;

    void start()
    {
        QString text;
        // Gives 3 to 8 lines.
        const int lines = 3 + int(m_rng.bounded(6));
        // Lengths just below, at and just above one and two blocks, where a line does or does not
        // need a soft break, mixed with short and empty lines.
        const int lengths[] = {0, 7, 300, Max - 1, Max, Max + 1, 5000, 2 * Max, 2 * Max + 3, 9000};
        for (int i = 0; i < lines; ++i) {
            if (i > 0)
                text += m_rng.bounded(4) == 0 ? QStringLiteral("\r\n") : QStringLiteral("\n");
            text += randomText(lengths[m_rng.bounded(int(std::size(lengths)))]);
        }
        m_editor.pasteText(text);
        // The pasted text holds foreign line ends, so the model takes it through the same
        // conversion it expects of pasteText().
        m_model.text = DocumentText::fromForeign(text);
        m_model.selStart = m_model.selEnd = int(m_model.text.size());
        // The paste can be undone like other edits, so the empty text before it counts as one that
        // was there.
        m_history.insert(QString());
        m_history.insert(m_model.text);
        // Following starts after the paste, so the journal has to pick up a document that already
        // has text, not just later changes.
        m_journal.follow(&m_editor.content());
        m_journal.setCaption(QStringLiteral("Untitled:1"));
        m_journal.setModified(true);
        check("start");
    }

    bool step()
    {
        ++steps;
        // The limits below are cumulative percentages: kind < 14 is 14 in 100 for a selection, 14
        // to 33 is 20 in 100 for typing, and so on. A new action has to shift the limits after it.
        const int kind = int(m_rng.bounded(100));
        QString what;
        if (kind < 14) {
            what = select();
        } else if (kind < 34) {
            what = type(Typed.at(m_rng.bounded(int(Typed.size()))));
        } else if (kind < 40) {
            what = key(Qt::Key_Return, "\r", "\n");
        } else if (kind < 50) {
            what = erase(m_rng.bounded(2) == 0);
        } else if (kind < 58) {
            what = insert();
        } else if (kind < 63) {
            what = paste();
        } else if (kind < 70) {
            what = clipboardKeys();
        } else if (kind < 80) {
            what = undoRedo();
        } else if (kind < 86) {
            what = replaceAll();
        } else if (kind < 92) {
            what = move();
        } else {
            // Selecting and typing in one step, with no check in between, makes typing over a
            // selection common; otherwise it would depend on what the step before left.
            what = select();
            what += ", then " + type(Typed.at(m_rng.bounded(int(Typed.size()))));
        }
        check(what);
        if (failure.isEmpty() && steps % 20 == 0)
            checkSavedAndJournalled(what);
        return failure.isEmpty();
    }

    void finish()
    {
        // Covers the steps since the last multiple of 20. After a failure the model no longer
        // matches, so the check is left out.
        if (failure.isEmpty())
            checkSavedAndJournalled(QStringLiteral("the end"));
        m_journal.setModified(false);
        m_writer.flush();
    }

private:
    // Returns at least n UTF-16 units, and n + 1 when the last piece is a surrogate pair, which is
    // why it reserves one more. About 12 in 100 pieces come from Inserted, line breaks among them.
    QString randomText(int n)
    {
        QString s;
        s.reserve(n + 1);
        while (s.size() < n) {
            const int r = int(m_rng.bounded(100));
            if (r < 80)
                s += QChar(char16_t(u'a' + m_rng.bounded(26)));
            else if (r < 88)
                s += QLatin1Char(' ');
            else
                s += Inserted.at(m_rng.bounded(int(Inserted.size())));
        }
        return s;
    }

    // Positions where things go wrong: the ends, the soft breaks and line
    // breaks and the characters next to them, or anywhere.
    int position()
    {
        const int len = int(m_model.text.size());
        const int r = int(m_rng.bounded(10));
        // The fallback, drawn in all cases: it stays when there is no soft break, or no line break
        // from p on.
        int p = int(m_rng.bounded(len + 1));
        if (r < 4) {
            const QList<int> soft = m_editor.content().softBreaks();
            // Lands from 2 before to 2 after a soft break. With one at 4096 that is 4094 to 4098,
            // before the clamping below.
            if (!soft.isEmpty())
                p = soft.at(m_rng.bounded(int(soft.size()))) + int(m_rng.bounded(5)) - 2;
        } else if (r < 6) {
            const qsizetype nl = m_model.text.indexOf(u'\n', p);
            // The position before the line break, on it or just after it.
            if (nl >= 0)
                p = int(nl) + int(m_rng.bounded(3)) - 1;
        } else if (r == 6) {
            p = m_rng.bounded(2) ? 0 : len;
        }
        // The offsets above can reach below 0 or past the end, as with a line break at 0 and an
        // offset of -1.
        p = qBound(0, p, len);
        // The editor never selects half a character.
        if (p > 0 && p < len && m_model.text.at(p).isLowSurrogate() && m_model.text.at(p - 1).isHighSurrogate())
            --p;
        return p;
    }

    QString select()
    {
        const int a = position();
        // In about one of three cases both ends are the same, which gives a caret instead of a
        // selection.
        const int b = m_rng.bounded(3) == 0 ? a : position();
        // The ends may come in either order: a = 10 and b = 4 become setSelection(4, 6) and [4,
        // 10) in the model.
        m_editor.setSelection(qMin(a, b), qAbs(b - a));
        m_model.selStart = qMin(a, b);
        m_model.selEnd = qMax(a, b);
        return QStringLiteral("select [%1, %2)").arg(m_model.selStart).arg(m_model.selEnd);
    }

    // The model's side of an edit: "abcd" with [1, 3) replaced by "X" gives "aXd" and a caret at
    // 2. It also records the new text, without which a later undo or redo to it would be reported
    // as a text that never was.
    void replaceSelection(const QString &with)
    {
        m_model.text.replace(m_model.selStart, m_model.selEnd - m_model.selStart, with);
        m_model.selStart = m_model.selEnd = m_model.selStart + int(with.size());
        m_history.insert(m_model.text);
    }

    void sendKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        // sendEvent() delivers the key before it returns, so the editor has already changed when
        // the model follows.
        QApplication::sendEvent(&m_editor, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(&m_editor, &release);
    }

    QString type(const QString &ch)
    {
        // The key code is computed from the letter: 'a' gives Key_A, and U+00E9 gives 0x41 + 0x88
        // = 0xC9, which is Key_Eacute. A surrogate pair has size 2 and goes out as Key_unknown, so
        // only the event's text carries it.
        return key(ch.size() == 1 && ch.at(0).isLetter() ? Qt::Key_A + (ch.at(0).unicode() - 'a') : Qt::Key_unknown,
                   ch, ch);
    }

    // keyText is what the key event carries and result what the document should then hold. They
    // differ for Enter, which sends "\r" and must leave "\n".
    QString key(int k, const QString &keyText, const QString &result)
    {
        sendKey(k, Qt::NoModifier, keyText);
        replaceSelection(result);
        // The report shows hexadecimal codes because tabs, line breaks and noncharacters could not
        // be read in a message.
        QString codes;
        for (QChar c : result)
            codes += QString::number(c.unicode(), 16) + QLatin1Char(' ');
        return QStringLiteral("type %1, caret at %2").arg(codes).arg(m_model.selStart);
    }

    // Without a selection, the model's range is first widened over the character the key will
    // take, while the editor keeps its caret and works that out alone. At the start or end of the
    // text the range stays empty and nothing may change.
    QString erase(bool backward)
    {
        const QString &t = m_model.text;
        const int len = int(t.size());
        if (m_model.selStart == m_model.selEnd) {
            int p = m_model.selStart;
            if (backward && p > 0) {
                // A surrogate pair goes as a whole: with the caret at 5 and a pair at 3 and 4, n
                // is 2 and the range becomes [3, 5).
                const int n = p >= 2 && t.at(p - 1).isLowSurrogate() && t.at(p - 2).isHighSurrogate() ? 2 : 1;
                m_model.selStart = p - n;
            } else if (!backward && p < len) {
                const int n = p + 1 < len && t.at(p).isHighSurrogate() && t.at(p + 1).isLowSurrogate() ? 2 : 1;
                m_model.selEnd = p + n;
            }
        }
        // Put together before replaceSelection() collapses the range to a caret.
        const QString what = QStringLiteral("%1 [%2, %3)").arg(backward ? "Backspace" : "Delete").arg(m_model.selStart).arg(m_model.selEnd);
        sendKey(backward ? Qt::Key_Backspace : Qt::Key_Delete, Qt::NoModifier, QString());
        replaceSelection(QString());
        return what;
    }

    QString insert()
    {
        // One in eight insertions is at least a whole block long, so that even an insertion into a
        // short line needs a soft break.
        const QString text = randomText(m_rng.bounded(8) == 0 ? Max + int(m_rng.bounded(50)) : 1 + int(m_rng.bounded(6)));
        m_editor.setSelText(text);
        // Unlike paste(), the text goes into the model unconverted: a "\r" or U+2029 put in by the
        // program has to come back as it was.
        replaceSelection(text);
        return QStringLiteral("insert %1 characters").arg(text.size());
    }

    QString paste()
    {
        QString text = randomText(1 + int(m_rng.bounded(m_rng.bounded(5) == 0 ? 2 * Max : 20)));
        // Gives the paste the foreign line ends that the conversion has to deal with, CR LF or a
        // lone CR.
        text.replace(QLatin1Char('\n'), m_rng.bounded(2) ? QStringLiteral("\r\n") : QStringLiteral("\r"));
        m_editor.pasteText(text);
        // Since the model uses fromForeign() too, this checks that pasteText() applies it, not
        // that the conversion itself is right.
        replaceSelection(DocumentText::fromForeign(text));
        return QStringLiteral("paste %1 characters").arg(text.size());
    }

    // Cut and copy need a selection; without one, those draws fall through to the paste at the
    // end.
    QString clipboardKeys()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        const int r = int(m_rng.bounded(3));
        const QString selected = m_model.text.mid(m_model.selStart, m_model.selEnd - m_model.selStart);
        if (r == 0 && !selected.isEmpty()) {
            sendKey(Qt::Key_X, Qt::ControlModifier, QString());
            if (clipboard->text() != selected)
                failure = QStringLiteral("cut put something else on the clipboard");
            replaceSelection(QString());
            return QStringLiteral("cut");
        }
        if (r == 1 && !selected.isEmpty()) {
            sendKey(Qt::Key_C, Qt::ControlModifier, QString());
            if (clipboard->text() != selected)
                failure = QStringLiteral("copy put something else on the clipboard");
            return QStringLiteral("copy");
        }
        // Half of the pastes bring mixed line ends; the others take whatever an earlier step left
        // on the clipboard, such as the text of a cut.
        if (m_rng.bounded(2))
            clipboard->setText(QStringLiteral("one\r\ntwo\rthree\n") + randomText(5));
        const QString text = clipboard->text();
        sendKey(Qt::Key_V, Qt::ControlModifier, QString());
        // Nothing to paste leaves the selection as it is.
        if (!text.isEmpty())
            replaceSelection(DocumentText::fromForeign(text));
        return QStringLiteral("paste with Ctrl+V");
    }

    QString undoRedo()
    {
        // Undo comes up twice as often as redo.
        const bool undo = m_rng.bounded(3) != 0;
        const bool withKeys = m_rng.bounded(2);
        if (withKeys)
            sendKey(Qt::Key_Z, undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier, QString());
        else
            undo ? m_editor.undo() : m_editor.redo();
        // Where an undo step ends is the editor's; what it gives back must
        // be a text that was there before.
        const QString now = m_editor.text();
        // With nothing to undo or redo the text stays as it is, and that one is in the history
        // already.
        if (!m_history.contains(now))
            failure = QStringLiteral("%1 gave a text that never was").arg(undo ? "undo" : "redo");
        // The model takes over the editor's text, so check() can no longer find a difference in
        // it. The history test above is what judges the step.
        m_model.text = now;
        m_model.selStart = m_editor.selStart();
        m_model.selEnd = m_model.selStart + m_editor.selLength();
        return QStringLiteral("%1%2").arg(undo ? "undo" : "redo", withKeys ? " by key" : "");
    }

    QString replaceAll()
    {
        const QString &t = m_model.text;
        QString find;
        if (t.size() > 4 && m_rng.bounded(4) != 0) {
            // bounded(size - 3) ends at size - 4, so even three characters from there stay inside
            // the text: with 5 characters, at is 0 or 1 and the match ends at 4 at the latest.
            const int at = int(m_rng.bounded(int(t.size()) - 3));
            find = t.mid(at, 1 + int(m_rng.bounded(3)));
        } else {
            find = QStringLiteral("\n");
        }
        // Such a search text would begin or end in the middle of a character and could match half
        // of another one, so the step becomes a selection instead.
        if (find.back().isHighSurrogate() || find.front().isLowSurrogate())
            return select();
        const QString replace = m_rng.bounded(4) == 0 ? QString() : randomText(int(m_rng.bounded(5)));
        SearchEngine engine;
        engine.state().findText = find;
        engine.state().replaceText = replace;
        engine.state().matchCase = true;
        engine.state().fromStart = true;
        const int count = EditorSearch::replaceAll(engine, &m_editor);
        // Matches after the selection's start, each search going on after
        // the text just put in.
        int expected = 0;
        qsizetype from = m_model.selStart;
        QString model = m_model.text;
        while ((from = model.indexOf(find, from)) >= 0) {
            // Going on behind the replacement keeps the loop finite when it contains the search
            // text: "a" by "aa" in "aba" gives "aaba" with from = 2, then "aabaa" with from = 5,
            // and a count of 2.
            model.replace(from, find.size(), replace);
            from += replace.size();
            ++expected;
        }
        if (count != expected)
            failure = QStringLiteral("Replace All replaced %1, not %2").arg(count).arg(expected);
        m_model.text = model;
        // Only the final text is recorded, so an undo that stopped between two replacements would
        // be reported.
        m_history.insert(model);
        m_model.selStart = m_editor.selStart();
        m_model.selEnd = m_model.selStart + m_editor.selLength();
        return QStringLiteral("Replace All %1 by %2 (%3)").arg(find.size()).arg(replace.size()).arg(count);
    }

    // Where a key takes the caret is not predicted here. The selection is read back, so for this
    // step check() tests that the text is unchanged and that selText() fits the range.
    QString move()
    {
        static const std::pair<int, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Left, Qt::NoModifier},
            {Qt::Key_Right, Qt::NoModifier},   {Qt::Key_End, Qt::ShiftModifier},    {Qt::Key_Home, Qt::ShiftModifier},
            {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier}};
        const auto &[k, modifiers] = keys[m_rng.bounded(int(std::size(keys)))];
        sendKey(k, modifiers, QString());
        m_model.selStart = m_editor.selStart();
        m_model.selEnd = m_model.selStart + m_editor.selLength();
        return QStringLiteral("move with key %1").arg(k);
    }

    void check(const QString &what)
    {
        // The action found the fault itself; only its description is added, and the comparisons
        // are skipped.
        if (!failure.isEmpty()) {
            failure = what + ": " + failure;
            return;
        }
        const QString text = m_editor.text();
        if (text != m_model.text) {
            // Finds the first difference. If one text is the beginning of the other, i ends at the
            // length of the shorter one.
            qsizetype i = 0;
            while (i < text.size() && i < m_model.text.size() && text.at(i) == m_model.text.at(i))
                ++i;
            failure = QStringLiteral("%1: text differs from %2 on (editor %3, model %4 characters)")
                          .arg(what)
                          .arg(i)
                          .arg(text.size())
                          .arg(m_model.text.size());
            return;
        }
        if (m_editor.selStart() != m_model.selStart || m_editor.selLength() != m_model.selEnd - m_model.selStart) {
            failure = QStringLiteral("%1: selection [%2, +%3), model [%4, %5)")
                          .arg(what)
                          .arg(m_editor.selStart())
                          .arg(m_editor.selLength())
                          .arg(m_model.selStart)
                          .arg(m_model.selEnd);
            return;
        }
        // Soft breaks must not count in the lengths compared here, while sizeCrLf() counts each
        // line break twice: "one\ntwo" is 7 characters and 8 with CR LF.
        if (m_editor.selText() != m_model.text.mid(m_model.selStart, m_model.selEnd - m_model.selStart))
            failure = what + ": selected text differs";
        else if (!m_editor.content().marksAgree())
            failure = what + ": soft breaks and their marks disagree";
        else if (m_editor.length() != m_model.text.size()
                 || m_editor.sizeCrLf() != m_model.text.size() + m_model.text.count(u'\n'))
            failure = what + ": length differs";
        // Three random positions stand in for the whole text, which would be slow to read one
        // character at a time. These draws belong to the seed's sequence too.
        for (int k = 0; k < 3 && failure.isEmpty() && !m_model.text.isEmpty(); ++k) {
            const int p = int(m_rng.bounded(int(m_model.text.size())));
            if (m_editor.characterAt(p) != m_model.text.at(p))
                failure = QStringLiteral("%1: character at %2 differs").arg(what).arg(p);
        }
    }

    void checkSavedAndJournalled(const QString &what)
    {
        // The format alternates between the checks: LF at steps 20 and 60, CR LF at 40 and 80.
        const TextFormat format{TextFormat::Utf8, steps % 40 == 0 ? TextFormat::CRLF : TextFormat::LF};
        DocumentSource source(m_editor.content());
        const SaveResult saved = FileSaver::save(m_file, source, format, BackupPolicy{});
        QString expected = m_model.text;
        // Only "\n" is turned into CR LF, so a "\r" that already stands before one gives "\r\r\n"
        // in the file.
        if (format.lineEnding == TextFormat::CRLF)
            expected.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        if (!saved.ok || TestSupport::readFile(m_file) != expected.toUtf8()) {
            failure = what + ": saved bytes differ";
            return;
        }
        // The journal writes through m_writer, so it is flushed first and the writer second; only
        // then is the file read back.
        m_journal.flush();
        m_writer.flush();
        JournalEntry entry;
        if (!Journal::read(m_journal.file(), &entry)) {
            failure = what + ": no journal";
        } else if (entry.text != m_model.text) {
            qsizetype i = 0;
            while (i < entry.text.size() && i < m_model.text.size() && entry.text.at(i) == m_model.text.at(i))
                ++i;
            failure = QStringLiteral("%1: journal differs from %2 on (journal %3, model %4 characters)")
                          .arg(what)
                          .arg(i)
                          .arg(entry.text.size())
                          .arg(m_model.text.size());
        }
    }

    QRandomGenerator m_rng;
    // Only a reference, so the editor has to outlive the Run.
    TextEditor &m_editor;
    QString m_file;
    Model m_model;
    // The texts the document has had so far. Undo and redo may return to one of these and to
    // nothing else.
    QSet<QString> m_history;
    // Must stay above m_journal, which takes its address: members are built in this order and
    // destroyed in reverse, so the writer outlives the journal.
    JournalWriter m_writer;
    DocumentJournal m_journal{&m_writer};
};

// Falls back when the variable is unset, is not a number, or is zero or negative, so it cannot be
// used to ask for no seeds or no steps.
int envNumber(const char *name, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : fallback;
}

} // namespace

class tst_textmodel : public QObject {
    Q_OBJECT
private slots:
    void randomEdits_data()
    {
        QTest::addColumn<quint32>("seed");
        // Seeds 1 to 48 by default. To repeat a single seed, say 17, set JOTWELL_MODEL_FIRST_SEED
        // to 17 and JOTWELL_MODEL_SEEDS to 1.
        const int seeds = envNumber("JOTWELL_MODEL_SEEDS", 48);
        const quint32 first = quint32(envNumber("JOTWELL_MODEL_FIRST_SEED", 1));
        for (quint32 s = first; s < first + quint32(seeds); ++s)
            QTest::addRow("seed %u", s) << s;
    }
    void randomEdits()
    {
        QFETCH(quint32, seed);
        const int steps = envNumber("JOTWELL_MODEL_STEPS", 1000);
        QTemporaryDir dir;
        TextEditor editor;
        editor.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        editor.resize(640, 480);
        editor.show();
        // Declared last, so it goes before the editor it refers to and the folder it saves into.
        Run run(seed, editor, dir.path());
        run.start();
        while (run.failure.isEmpty() && run.steps < steps)
            run.step();
        // Called after a failure as well, since it also closes the journal's work; the check
        // inside is then skipped.
        run.finish();
        QVERIFY2(run.failure.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(run.steps).arg(run.failure)));
        // Reached only when the seed passed, because QVERIFY2 returns on failure. The total
        // printed at the end leaves out failed seeds.
        s_steps += run.steps;
    }

    void cleanupTestCase() { qInfo("%d random steps", s_steps); }

    // A line break typed at a soft break and taken back by Backspace: each
    // key undoes on its own, and every undo step brings back a text that was
    // there (the repair of the marks is part of the key's step).
    void backspaceAfterEnterAtASoftBreakUndoes()
    {
        TextEditor e;
        const QString text = QString(5000, QLatin1Char('a')) + "\nbbbb";
        e.setText(text);
        // Puts the caret exactly on the soft break, where the block already ends without a line
        // break in the text. Enter must still add one character there.
        e.setSelection(Max, 0);
        QTest::keyClick(&e, Qt::Key_Return);
        const QString broken = QString(text).insert(Max, QLatin1Char('\n'));
        QCOMPARE(e.text(), broken);
        QTest::keyClick(&e, Qt::Key_Backspace);
        QCOMPARE(e.text(), text);
        QVERIFY(e.content().marksAgree());
        // Two undos for two keys: the first takes back only the Backspace and returns the typed
        // line break, the second removes that as well.
        e.undo();
        QCOMPARE(e.text(), broken);
        QVERIFY(e.content().marksAgree());
        e.undo();
        QCOMPARE(e.text(), text);
        QVERIFY(e.content().marksAgree());
    }

    // Edits the random walk found wrong once, done with the keys a user
    // presses: a deletion or typing that starts right at the start of a
    // continued block must not turn the soft break into a line break.
    void keysAtAContinuedBlocksStart_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        // The expected texts follow from 5000 a's, "\n" and "bbbb". "select" covers the 904 a's
        // after Max, the line break and two b's, so "bb" remains. Enter and then Delete take one
        // of the 904, which leaves 903. In the last row everything after Max goes.
        const QString as = QString(Max, QLatin1Char('a'));
        QTest::newRow("select into the next line, Delete") << "select Delete" << as + "bb";
        QTest::newRow("select into the next line, type") << "select T" << as + "Tbb";
        QTest::newRow("select into the next line, Backspace") << "select Backspace" << as + "bb";
        QTest::newRow("select into the next line, Enter") << "select Enter" << as + "\nbb";
        QTest::newRow("Enter, then Delete") << "Enter Delete" << as + "\n" + QString(903, QLatin1Char('a')) + "\nbbbb";
        QTest::newRow("found, Left, Ctrl+Shift+End, Delete") << "find Left End Delete" << as;
    }
    void keysAtAContinuedBlocksStart()
    {
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        TextEditor e;
        const QString text = QString(5000, QLatin1Char('a')) + "\nbbbb";
        e.setText(text);
        // The cases mean something only if the one soft break lies exactly at Max, so that is
        // checked first.
        QCOMPARE(e.content().softBreaks(), QList<int>{Max});
        e.setSelection(Max, 0);
        // The words are carried out in order. One that is not a known name, such as "T", is typed
        // as it stands.
        for (const QString &k : keys.split(QLatin1Char(' '))) {
            if (k == "select")
                e.setSelection(Max, 5000 - Max + 3);
            else if (k == "find")
                e.setSelection(Max, 5);
            else if (k == "Delete")
                QTest::keyClick(&e, Qt::Key_Delete);
            else if (k == "Backspace")
                QTest::keyClick(&e, Qt::Key_Backspace);
            else if (k == "Enter")
                QTest::keyClick(&e, Qt::Key_Return);
            else if (k == "Left")
                QTest::keyClick(&e, Qt::Key_Left);
            else if (k == "End")
                QTest::keyClick(&e, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
            else
                QTest::keyClicks(&e, k);
        }
        QCOMPARE(e.text(), expected);
        QVERIFY(e.content().marksAgree());
        const QString path = dir.filePath(QStringLiteral("saved.txt"));
        DocumentSource source(e.content());
        QVERIFY(FileSaver::save(path, source, TextFormat{}, BackupPolicy{}).ok);
        QCOMPARE(TestSupport::readFile(path), expected.toUtf8());
        // The marks undo and redo bring back are the ones shown.
        while (e.content().document()->isUndoAvailable())
            e.undo();
        // Undoing to the end leads back to the text from setText(), not to an empty editor, so
        // setText() must not leave an undo step of its own.
        QCOMPARE(e.text(), text);
        QVERIFY(e.content().marksAgree());
        while (e.content().document()->isRedoAvailable())
            e.redo();
        QCOMPARE(e.text(), expected);
        QVERIFY(e.content().marksAgree());
    }

private:
    static inline int s_steps = 0;
};

JOTWELL_TEST_MAIN(tst_textmodel)
#include "tst_textmodel.moc"
