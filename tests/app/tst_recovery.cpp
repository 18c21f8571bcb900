#include "AppFixture.h"

#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "core/Journal.h"
#include "core/JournalWriter.h"
#include "core/DocumentJournal.h"
#include "core/DocumentText.h"
#include "core/RecoveryCopies.h"
#include "core/SearchEngine.h"
#include "core/StateFolder.h"
#include "dialogs/EditorSearch.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>

// Unsaved text survives a copy of the program that is killed: it is journalled
// while the program runs and offered back at the next start.
namespace {

void clearStateFolder()
{
    for (const QString &file : Journal::list())
        Journal::remove(file);
    for (const RecoveryCopy &copy : RecoveryCopies::leftovers())
        RecoveryCopies::discard(copy.file);
}

// A journal as a copy that was killed leaves it.
QString leaveJournal(const QString &caption, const QString &text, std::optional<TextFormat> format = std::nullopt)
{
    JournalEntry e{Journal::newFileName(), caption, format, text};
    return Journal::write(e) ? e.file : QString();
}

QString question(const QStringList &labels)
{
    QString text = labels.size() == 1 ? QStringLiteral("Jotwell stopped without saving 1 document:")
                                       : QStringLiteral("Jotwell stopped without saving %1 documents:").arg(labels.size());
    for (const QString &l : labels)
        text += QLatin1Char('\r') + l;
    return text + (labels.size() == 1 ? QStringLiteral("\rRestore it?") : QStringLiteral("\rRestore them?"));
}

void expectOffer(AppFixture &f, const QStringList &labels, Prompt::Answer answer)
{
    f.script.expectMessage(question(labels), Prompt::Icon::Question, Prompt::Buttons::YesNo, answer);
}

JournalEntry journalOf(AppFixture &f, DocumentWindow *doc)
{
    f.documents()->flushJournals();
    JournalEntry e;
    const QString file = f.documents()->journalOf(doc);
    if (!file.isEmpty())
        Journal::read(file, &e);
    return e;
}
} // namespace

class tst_recovery : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TestSupport::clearStore();
        clearStateFolder();
    }

    // Typed text reaches a journal shortly after the change; the journal goes
    // when the text is saved or the document closed without saving.
    void journalFollowsTheDocument_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("closed without saving") << false;
    }

    void journalFollowsTheDocument()
    {
        QFETCH(bool, save);
        QTemporaryDir dir;
        AppFixture f;
        DocumentWindow *doc = f.doc(1);
        doc->editor()->setSelText(QStringLiteral("grabbed\nnot saved"));
        QTRY_COMPARE(Journal::list().size(), 1);
        f.documents()->flushJournals();
        JournalEntry e;
        QVERIFY(Journal::read(Journal::list().constFirst(), &e));
        QCOMPARE(e.caption, QStringLiteral("Untitled:1"));
        QCOMPARE(e.text, QStringLiteral("grabbed\nnot saved"));
        QVERIFY(!e.format);

        if (save) {
            QVERIFY(doc->saveTo(dir.filePath("kept.txt")));
        } else {
            f.script.expectMessage(QStringLiteral("Save the changes to Untitled:1 ?"), Prompt::Icon::Warning,
                                   Prompt::Buttons::YesNoCancel, Prompt::Answer::No);
            doc->closeDocument();
        }
        f.documents()->flushJournals();
        QVERIFY(Journal::list().isEmpty());
        VERIFY_PROMPTS(f);
    }

    // Unsaved text that cannot be journalled is told once a run, naming the
    // folder and why; typing goes on.
    void journalFailureIsToldOnce()
    {
        QTemporaryDir dir;
        const QString blocker = TestSupport::writeFile(dir.filePath("not-a-folder"), "x");
        TestSupport::ScopedEnv env({{"XDG_STATE_HOME", QFile::encodeName(blocker + "/state")}});
        AppFixture f;
        f.script.expectMessage(QStringLiteral("Unsaved text cannot be kept safe in ") + blocker
                                   + QStringLiteral("/state/jotwell: the folder cannot be made."),
                               Prompt::Icon::Warning);
        TextEditor *e = f.doc(1)->editor();
        QTest::keyClicks(e, QStringLiteral("typed"));
        e->setSelText(QStringLiteral(" more"));
        QTRY_COMPARE(f.script.messages.size(), 1);
        QTest::qWait(50);
        QCOMPARE(e->text(), QStringLiteral("typed more"));
        QCOMPARE(f.documents()->journalOf(f.doc(1)), QString());
        VERIFY_PROMPTS(f);
    }

    // Typing reaches the journal a fraction of a second after each key: a
    // kill loses at most what was typed in that moment.
    void journalKeepsUpWithTyping()
    {
        AppFixture f;
        DocumentWindow *doc = f.doc(1);
        int keys = 0;
        QElapsedTimer typing;
        typing.start();
        while (typing.elapsed() < 1000) {
            QTest::keyClick(doc->editor(), Qt::Key_K);
            ++keys;
            QTest::qWait(20);
        }
        // No flush of the document's own: what it handed over by now is all.
        QTest::qWait(2 * DocumentJournal::FlushMs);
        f.documents()->flushJournals();
        JournalEntry e;
        QVERIFY(Journal::read(f.documents()->journalOf(doc), &e));
        QCOMPARE(e.text, QString(keys, QLatin1Char('k')));
    }

    // After its first write a journal follows the document's changes instead
    // of copying its text again: whatever the change, it holds the text.
    void journalFollowsEveryKindOfChange()
    {
        AppFixture f;
        DocumentWindow *doc = f.doc(1);
        TextEditor *e = doc->editor();
        const QString longLine = QString(3 * DocumentText::MaxBlock + 10, QLatin1Char('w'));
        e->setSelText("first\n" + longLine + "\nlast");
        QTRY_COMPARE(journalOf(f, doc).text, e->text());
        const QString journal = f.documents()->journalOf(doc);

        SearchEngine engine;
        const std::vector<std::pair<const char *, std::function<void()>>> steps = {
            {"typing", [e] { e->setSelection(3, 0); e->setSelText(QStringLiteral("xyz")); }},
            {"deleting across a soft break", [e] { e->setSelection(6 + DocumentText::MaxBlock - 2, 5); e->setSelText(QString()); }},
            {"enter in a continued block", [e] {
                 e->setSelection(6 + DocumentText::MaxBlock + 20, 0);
                 QTest::keyClick(e, Qt::Key_Return);
             }},
            {"backspace", [e] { QTest::keyClick(e, Qt::Key_Backspace); }},
            {"undo", [e] { e->undo(); e->undo(); }},
            {"redo", [e] { e->redo(); }},
            {"replace all", [e, &engine] {
                 engine.state().findText = QStringLiteral("ww");
                 engine.state().replaceText = QStringLiteral("v\n");
                 engine.state().fromStart = true;
                 EditorSearch::replaceAll(engine, e);
             }},
            {"a long paste", [e] { e->setSelection(2, 0); e->setSelText(QString(5 * DocumentText::MaxBlock, QLatin1Char('p'))); }},
            {"the whole text replaced", [e] { e->setText(QStringLiteral("new\ntext")); }},
            {"typing after that", [e] { e->setSelection(3, 0); e->setSelText(QStringLiteral("er")); }},
            {"select all, delete", [e] { e->selectAll(); e->setSelText(QString()); }},
        };
        for (const auto &[name, apply] : steps) {
            apply();
            QVERIFY2(doc->isModified(), name);
            QTRY_COMPARE_WITH_TIMEOUT(journalOf(f, doc).text, e->text(), 2000);
        }
        // Every change went into the same journal: no text was copied whole again.
        QCOMPARE(f.documents()->journalOf(doc), journal);
    }

    // A killed run left journals: they are offered and come back as modified
    // documents with their captions, formats and texts.
    void killedRunIsRestored()
    {
        const TextFormat latin1CrLf{TextFormat::Latin1, TextFormat::CRLF};
        const QString fromFile = leaveJournal("/nowhere/notes.txt", QString::fromUtf8("caf\xc3\xa9\nline two"), latin1CrLf);
        const QString untitled = leaveJournal("Untitled:2", QStringLiteral("typed \u2029 kept\n"));
        QVERIFY(!fromFile.isEmpty() && !untitled.isEmpty());

        AppFixture f(false);
        expectOffer(f, {"/nowhere/notes.txt", "Untitled:2"}, Prompt::Answer::Yes);
        QVERIFY(f.main->start());
        VERIFY_PROMPTS(f);
        QCOMPARE(f.documents()->openCount(), 3);
        // The window the program starts with stays empty for the start-up grab.
        QCOMPARE(f.doc(1)->editor()->text(), QString());

        DocumentWindow *notes = f.doc(2);
        QCOMPARE(notes->caption(), QStringLiteral("/nowhere/notes.txt"));
        QCOMPARE(notes->editor()->text(), QString::fromUtf8("caf\xc3\xa9\nline two"));
        QVERIFY(notes->isModified());
        QVERIFY(notes->format() == latin1CrLf);
        // An untitled text takes the name of the slot it came back in, never
        // one another window has.
        DocumentWindow *typed = f.doc(3);
        QCOMPARE(typed->caption(), QStringLiteral("Untitled:3"));
        QVERIFY(typed->isUntitled());
        QCOMPARE(notes->filePath(), QStringLiteral("/nowhere/notes.txt"));
        QCOMPARE(typed->editor()->text(), QStringLiteral("typed \u2029 kept\n"));
        QVERIFY(typed->isModified());

        // Their journals give way to the documents' own once those are whole.
        QCOMPARE(journalOf(f, notes).text, notes->editor()->text());
        QCOMPARE(journalOf(f, notes).caption, QStringLiteral("/nowhere/notes.txt"));
        QVERIFY(!QFile::exists(fromFile) && !QFile::exists(untitled));
        QTemporaryDir dir;
        QVERIFY(notes->saveTo(dir.filePath("notes.txt")));
        f.documents()->flushJournals();
        QCOMPARE(Journal::list(), QStringList{f.documents()->journalOf(typed)});
    }

    void noDiscardsTheJournals()
    {
        leaveJournal("Untitled:1", "lost on purpose");
        AppFixture f(false);
        expectOffer(f, {"Untitled:1"}, Prompt::Answer::No);
        QVERIFY(f.main->start());
        VERIFY_PROMPTS(f);
        QCOMPARE(f.documents()->openCount(), 1);
        QVERIFY(!f.doc(1)->isModified());
        QVERIFY(Journal::list().isEmpty());
    }

    // What does not fit under the window limit waits for the next start.
    void windowLimitKeepsTheRest()
    {
        TestSupport::writeSettings({{"Max Open Files", "2"}});
        for (int i = 1; i <= 3; ++i)
            leaveJournal(QStringLiteral("Untitled:%1").arg(i), QStringLiteral("text %1").arg(i));
        const QStringList before = Journal::list();
        {
            AppFixture f(false);
            expectOffer(f, {"Untitled:1", "Untitled:2", "Untitled:3"}, Prompt::Answer::Yes);
            f.script.expectMessage(QStringLiteral("Maximum number of files open! 2 of the documents are kept for the next start."),
                                   Prompt::Icon::Warning);
            QVERIFY(f.main->start());
            VERIFY_PROMPTS(f);
            QCOMPARE(f.documents()->openCount(), 2);
            QCOMPARE(f.doc(2)->editor()->text(), QStringLiteral("text 1"));
            f.documents()->flushJournals();
            QVERIFY(Journal::list().contains(before.at(2)));
            QCOMPARE(Journal::list().size(), 3);
            // Closed without saving: its own journal goes, the others stay.
            f.script.expectMessage(QStringLiteral("Save the changes to Untitled:2 ?"), Prompt::Icon::Warning,
                                   Prompt::Buttons::YesNoCancel, Prompt::Answer::No);
            f.doc(2)->closeDocument();
            f.documents()->flushJournals();
            VERIFY_PROMPTS(f);
        }
        // The one left waiting, and the journal of the one still open.
        QStringList texts;
        for (const QString &file : Journal::list()) {
            JournalEntry e;
            QVERIFY(Journal::read(file, &e));
            texts.append(e.text);
        }
        texts.sort();
        QCOMPARE(texts, (QStringList{"text 2", "text 3"}));
    }

    // A file cut off while it was rewritten in place comes back as it was,
    // captioned with its path so that Save writes it back.
    void leftoverCopyIsOffered()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("diary.txt");
        TestSupport::writeFile(path, "old line 1\r\nold line 2\r\n");
        const QString copy = RecoveryCopies::keep(path);
        QVERIFY(!copy.isEmpty());
        TestSupport::writeFile(path, "old li");   // the write that was cut off

        AppFixture f(false);
        expectOffer(f, {path + " (as it was before a save that did not finish)"}, Prompt::Answer::Yes);
        QVERIFY(f.main->start());
        VERIFY_PROMPTS(f);
        DocumentWindow *doc = f.doc(2);
        QVERIFY(doc);
        QCOMPARE(doc->caption(), path);
        QCOMPARE(doc->editor()->text(), QStringLiteral("old line 1\nold line 2\n"));
        QVERIFY(doc->isModified());
        QVERIFY(RecoveryCopies::leftovers().isEmpty());
        // Until it is saved, a journal holds it.
        QCOMPARE(journalOf(f, doc).text, QStringLiteral("old line 1\nold line 2\n"));
        doc->save();
        QCOMPARE(TestSupport::readFile(path), QByteArray("old line 1\r\nold line 2\r\n"));
    }
};

JOTWELL_TEST_MAIN(tst_recovery)
#include "tst_recovery.moc"
