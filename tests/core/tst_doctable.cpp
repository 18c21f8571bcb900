/*
 * Drives the table of open documents through the program's own calls: creating, closing and
 * looking up documents, telling which captions count as untitled, and cutting, copying and
 * pasting. A test that needs windows builds an AppFixture, which already brings one open document,
 * so new ones take numbers from 2 on. Dialogs are answered from the fixture's script, so an
 * expected message or file choice has to be queued before the call that raises it.
 */
#include "TestSupport.h"

#include "app/frmMain.h"
#include "core/Notepad.h"
#include "documents/RichTextBox.h"
#include "documents/frmNotePad.h"
#include "settings/ClipboardModule.h"

#include <QFile>
#include <QTemporaryDir>

class tst_doctable : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row. The clipboard outlives a
    // single test, so text copied by one would otherwise still be there for the next.
    void init()
    {
        TestSupport::clearStore();
        QGuiApplication::clipboard()->clear();
    }

    void newDocumentStopsAtTheLimit()
    {
        AppFixture f;
        for (int i = 0; i < 3; ++i)
            Notepad::NewDocument();
        // One document from the fixture and three new ones make four, the most the table takes.
        QCOMPARE(Notepad::state().OpenDocCount, qint16(4));
        f.script.expectMessage(QStringLiteral("Maximum number of files open!"), Prompt::Icon::Warning);
        Notepad::NewDocument();
        QCOMPARE(Notepad::state().OpenDocCount, qint16(4));
        QCOMPARE(Notepad::slotCount(), 4);
        // The close brings the count down to three, so the next call gets through and the count is
        // four again. No second message is queued because none is due.
        f.doc(4)->close();
        Notepad::NewDocument();
        QCOMPARE(Notepad::state().OpenDocCount, qint16(4));
        VERIFY_PROMPTS(f);
    }

    void slotsAreReusedLowestFirst()
    {
        AppFixture f;
        Notepad::NewDocument();
        Notepad::NewDocument();
        // Slots 1 to 3 are taken; closing the middle one leaves a hole. The next document has to
        // fill it, so slotCount stays at 3 and the caption and Tag carry number 2 again.
        f.doc(2)->close();
        QVERIFY(Notepad::docState(2).Free);
        Notepad::NewDocument();
        QCOMPARE(Notepad::slotCount(), 3);
        QCOMPARE(f.doc(2)->caption(), QStringLiteral("Untitled:2"));
        QCOMPARE(f.doc(2)->Tag, QStringLiteral("2"));
        QCOMPARE(f.doc(2)->RichTextBox1->text(), QString());
        // Every slot in use and room left: the table grows by one.
        Notepad::NewDocument();
        QCOMPARE(Notepad::slotCount(), 4);
        QCOMPARE(f.doc(4)->caption(), QStringLiteral("Untitled:4"));
        for (int i = 1; i <= 4; ++i)
            QVERIFY(Notepad::isInUse(i));
    }

    void newDocumentAsksForANameWhenConfigured()
    {
        QTemporaryDir dir;
        AppFixture f;
        AppSettings().GetFileName = true;
        // This answer holds no path: the document is opened all the same and keeps its slot
        // caption.
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), QString());
        Notepad::NewDocument();
        QCOMPARE(f.doc(2)->caption(), QStringLiteral("Untitled:2"));
        const QString path = dir.filePath(QStringLiteral("named.txt"));
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), path);
        Notepad::NewDocument();
        QCOMPARE(f.doc(3)->caption(), path);
        QVERIFY(!QFile::exists(path)); // named only; the first Save writes it
        VERIFY_PROMPTS(f);
    }

    void isFileOpenComparesExactly()
    {
        AppFixture f;
        f.doc(1)->setCaption(QStringLiteral("/tmp/Notes.txt"));
        QVERIFY(Notepad::IsFileOpen(QStringLiteral("/tmp/Notes.txt")));
        QVERIFY(!Notepad::IsFileOpen(QStringLiteral("/tmp/notes.txt")));
        QVERIFY(!Notepad::IsFileOpen(QStringLiteral("/tmp/Notes.txt ")));
        // A closed document no longer counts as open, even though nothing else has taken its slot.
        f.doc(1)->close();
        QVERIFY(!Notepad::IsFileOpen(QStringLiteral("/tmp/Notes.txt")));
    }

    // A caption is untitled when it starts with "Untitled" in exactly that case and does not end
    // in .txt in small or capital letters.
    void untitledRule_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("untitled");
        QTest::newRow("slot caption") << "Untitled:3" << true;
        QTest::newRow("ends in .TXT") << "Untitled.TXT" << false;
        QTest::newRow("ends in .txt") << "Untitled.txt" << false;
        QTest::newRow("lower case start") << "untitled:1" << false;
        QTest::newRow("a path") << "/home/u/a.txt" << false;
        QTest::newRow("other extension") << "Untitled notes.md" << true;
    }

    void untitledRule()
    {
        QFETCH(QString, caption);
        QFETCH(bool, untitled);
        QCOMPARE(Notepad::isUntitled(caption), untitled);
    }

    void clipboardProcedures()
    {
        AppFixture f;
        // The Notepad procedures take no editor argument; with a single document open they work on
        // this one.
        RichTextBox *e = f.doc(1)->RichTextBox1;
        e->setPlainText(QStringLiteral("hello world"));
        e->setSelection(5, 0);
        Notepad::CutSelection(); // nothing selected: nothing changes
        QCOMPARE(e->text(), QStringLiteral("hello world"));
        e->setSelection(0, 5);
        Notepad::CopySelection();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
        Notepad::CutSelection();
        QCOMPARE(e->text(), QStringLiteral(" world"));
        // Start 1 and length 5 pick "world" out of " world". The clipboard still holds "hello",
        // which the paste would put in its place, so it is cleared first.
        e->setSelection(1, 5);
        QGuiApplication::clipboard()->clear();
        Notepad::PasteClipboard(); // empty clipboard deletes the selection
        QCOMPARE(e->text(), QStringLiteral(" "));
        f.setClipboard(QStringLiteral("line1\nline2"));
        Notepad::PasteClipboard();
        QCOMPARE(e->text(), QStringLiteral(" line1\nline2"));
    }
};

JOTWELL_TEST_MAIN(tst_doctable)
#include "tst_doctable.moc"
