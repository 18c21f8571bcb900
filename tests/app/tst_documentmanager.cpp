/*
 * Drives the document manager through a whole application fixture and checks how windows are
 * numbered, limited, named and looked up, then the clipboard commands of one document. Each
 * fixture comes up with one document in slot 1, so the first newDocument call fills slot 2.
 * Prompts are queued on f.script before the call that raises them, and VERIFY_PROMPTS checks them
 * at the end. Before each test, init clears the store and the clipboard so that nothing carries
 * over.
 */
#include "AppFixture.h"

#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "core/FilePaths.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "settings/SettingsStore.h"

#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>

class tst_documentmanager : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TestSupport::clearStore();
        QGuiApplication::clipboard()->clear();
    }

    // No limit is set here, so the test relies on 4 being the one that applies with a cleared
    // store. The start page and three new documents reach it; the refused fifth adds neither a
    // window nor a slot.
    void newDocumentStopsAtTheLimit()
    {
        AppFixture f;
        DocumentManager *docs = f.documents();
        for (int i = 0; i < 3; ++i)
            docs->newDocument();
        QCOMPARE(docs->openCount(), 4);
        f.script.expectMessage(QStringLiteral("Maximum number of files open!"), Prompt::Icon::Warning);
        docs->newDocument();
        QCOMPARE(docs->openCount(), 4);
        QCOMPARE(docs->slotCount(), 4);
        f.doc(4)->close();
        docs->newDocument();
        QCOMPARE(docs->openCount(), 4);
        VERIFY_PROMPTS(f);
    }

    void slotsAreReusedLowestFirst()
    {
        AppFixture f;
        DocumentManager *docs = f.documents();
        docs->newDocument();
        docs->newDocument();
        // Leaves a hole between slots 1 and 3.
        f.doc(2)->close();
        QVERIFY(!docs->isInUse(2));
        QVERIFY(!docs->window(2));
        docs->newDocument();
        // Still 3, because the new window took the hole at 2 instead of a fourth slot.
        QCOMPARE(docs->slotCount(), 3);
        QCOMPARE(f.doc(2)->caption(), QStringLiteral("Untitled:2"));
        QCOMPARE(f.doc(2)->slot(), 2);
        QCOMPARE(f.doc(2)->editor()->text(), QString());
        // Every slot in use and room left: the table grows by one.
        docs->newDocument();
        QCOMPARE(docs->slotCount(), 4);
        QCOMPARE(f.doc(4)->caption(), QStringLiteral("Untitled:4"));
        for (int i = 1; i <= 4; ++i)
            QVERIFY(docs->isInUse(i));
    }

    void newDocumentAsksForANameWhenConfigured()
    {
        QTemporaryDir dir;
        AppFixture f;
        settings().update([](Settings &s) { s.askFileName = true; });
        // The dialog answers with an empty path: the document opens all the same, under its
        // untitled name.
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), QString());
        f.documents()->newDocument();
        QCOMPARE(f.doc(2)->caption(), QStringLiteral("Untitled:2"));
        const QString path = dir.filePath(QStringLiteral("named.txt"));
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), path);
        f.documents()->newDocument();
        QCOMPARE(f.doc(3)->caption(), path);
        QVERIFY(!QFile::exists(path)); // named only; the first Save writes it
        VERIFY_PROMPTS(f);
    }

    void isFileOpenComparesExactly()
    {
        AppFixture f;
        DocumentManager *docs = f.documents();
        f.doc(1)->setFilePath(QStringLiteral("/tmp/Notes.txt"));
        QVERIFY(docs->isFileOpen(QStringLiteral("/tmp/Notes.txt")));
        QVERIFY(!docs->isFileOpen(QStringLiteral("/tmp/notes.txt")));
        QVERIFY(!docs->isFileOpen(QStringLiteral("/tmp/Notes.txt ")));
        f.doc(1)->close();
        QVERIFY(!docs->isFileOpen(QStringLiteral("/tmp/Notes.txt")));
    }

    void clipboardProcedures()
    {
        AppFixture f;
        DocumentWindow *d = f.active();
        QCOMPARE(d, f.doc(1));
        TextEditor *e = d->editor();
        e->setText(QStringLiteral("hello world"));
        // The arguments are start and length, so this is a bare caret after "hello".
        e->setSelection(5, 0);
        d->cut(); // nothing selected: nothing changes
        QCOMPARE(e->text(), QStringLiteral("hello world"));
        e->setSelection(0, 5);
        d->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
        d->cut();
        QCOMPARE(e->text(), QStringLiteral(" world"));
        // In " world" the five characters from position 1 are "world"; the space at position 0
        // stays.
        e->setSelection(1, 5);
        QGuiApplication::clipboard()->clear();
        d->pasteClipboard(); // empty clipboard deletes the selection
        QCOMPARE(e->text(), QStringLiteral(" "));
        f.setClipboard(QStringLiteral("line1\nline2"));
        d->pasteClipboard();
        QCOMPARE(e->text(), QStringLiteral(" line1\nline2"));
    }
};

JOTWELL_TEST_MAIN(tst_documentmanager)
#include "tst_documentmanager.moc"
