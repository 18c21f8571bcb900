#include "TestSupport.h"

#include "app/frmMain.h"
#include "core/Notepad.h"
#include "core/RecentFiles.h"
#include "documents/RichTextBox.h"
#include "documents/frmNotePad.h"
#include "settings/ClipboardModule.h"

#include <QFile>
#include <QDir>
#include <QMdiArea>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <memory>

namespace {
const QString kAsk = QStringLiteral("Save the changes to %1 ?");
} // namespace

class tst_docwindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TestSupport::clearStore();
        QGuiApplication::clipboard()->clear();
    }

    void unchangedWindowClosesWithoutAQuestion()
    {
        AppFixture f;
        QVERIFY(f.doc(1)->close());
        QCOMPARE(Notepad::state().OpenDocCount, qint16(0));
        QVERIFY(Notepad::state().NoDocumentOpen);
        QVERIFY(!f.main->documentButtonsVisible());
        VERIFY_PROMPTS(f);
    }

    void closePrompt_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("cancel keeps it") << int(Prompt::Answer::Cancel) << false;
        QTest::newRow("no drops the changes") << int(Prompt::Answer::No) << true;
    }

    void closePrompt()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        AppFixture f;
        Notepad::NewDocument();
        Notepad::NewDocument();
        frmNotePad *d = f.doc(3);
        d->RichTextBox1->setPlainText(QStringLiteral("work"));
        f.script.expectMessage(kAsk.arg("Untitled:3"), Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel,
                               Prompt::Answer(answer));
        QCOMPARE(d->close(), closes);
        QCOMPARE(Notepad::isInUse(3), !closes);
        if (!closes) {
            QCOMPARE(d->RichTextBox1->text(), QStringLiteral("work"));
            QVERIFY(Notepad::docState(3).Modified);
        }
        VERIFY_PROMPTS(f);
    }

    void yesOnAFileWritesItWithoutADialog()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept.txt"));
        AppFixture f;
        frmNotePad *d = f.doc(1);
        d->setCaption(path);
        d->RichTextBox1->setPlainText(QStringLiteral("saved on close"));
        f.script.expectMessage(kAsk.arg(path), Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel, Prompt::Answer::Yes);
        QVERIFY(d->close());
        QCOMPARE(TestSupport::readFile(path), QByteArray("saved on close"));
        QCOMPARE(RecentFiles::list().value(0), path);
        VERIFY_PROMPTS(f);
    }

    void yesOnATxtCaptionIsNotUntitled()
    {
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        AppFixture f;
        frmNotePad *d = f.doc(1);
        const QString caption = dir.filePath(QStringLiteral("Untitled.TXT"));
        d->setCaption(caption);
        d->RichTextBox1->setPlainText(QStringLiteral("x"));
        f.script.expectMessage(kAsk.arg(caption), Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel, Prompt::Answer::Yes);
        QVERIFY(d->close());
        QCOMPARE(TestSupport::readFile(caption), QByteArray("x"));
        VERIFY_PROMPTS(f);
    }

    // Yes followed by a cancelled dialog, a refused overwrite or a failed write
    // keeps the window, its text and its unsaved mark.
    void yesThatSavesNothingKeepsTheWindow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("dialog cancelled") << "cancel";
        QTest::newRow("overwrite refused") << "refuse";
        QTest::newRow("write fails") << "fail";
    }

    void yesThatSavesNothingKeepsTheWindow()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("there.txt"));
        QFile e(existing);
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.write("old");
        e.close();
        AppFixture f;
        frmNotePad *d = f.doc(1);
        d->RichTextBox1->setPlainText(QStringLiteral("precious"));
        f.script.expectMessage(kAsk.arg("Untitled:1"), Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel, Prompt::Answer::Yes);
        if (how == "cancel") {
            f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), QString());
        } else if (how == "refuse") {
            f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), existing);
            f.script.expectMessage(existing + QStringLiteral(" already exists.\rOverwrite file?"), Prompt::Icon::Warning,
                                   Prompt::Buttons::YesNo, Prompt::Answer::No);
        } else {
            const QString bad = dir.filePath(QStringLiteral("missing/folder/x.txt"));
            f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), bad);
            f.script.expectMessage(bad + QStringLiteral("\rNo such file or directory"), Prompt::Icon::Warning);
        }
        QVERIFY(!d->close());
        QVERIFY(d->isLoaded());
        QCOMPARE(d->RichTextBox1->text(), QStringLiteral("precious"));
        QCOMPARE(d->caption(), QStringLiteral("Untitled:1"));
        QVERIFY(Notepad::docState(1).Modified);
        QCOMPARE(TestSupport::readFile(existing), QByteArray("old"));
        QVERIFY(f.script.fileRequests.value(0).fileName == QStringLiteral("untitled.txt"));
        VERIFY_PROMPTS(f);
    }

    void subWindowStateIsRecordedOnlyWhenUnlocked()
    {
        AppFixture f;
        frmNotePad *d = f.doc(1);
        d->showMinimized();
        QCOMPARE(AppSettings().SubWindowState, qint16(0));
        d->showMaximized();
        QCOMPARE(AppSettings().SubWindowState, qint16(2));
        QCOMPARE(TestSupport::storedSettings().value("Sub WindowState"), QStringLiteral("2"));
        // A close request, even a cancelled one, locks recording until the next load.
        d->RichTextBox1->setPlainText(QStringLiteral("x"));
        f.script.expectMessage(kAsk.arg("Untitled:1"), Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel, Prompt::Answer::Cancel);
        QVERIFY(!d->close());
        d->showNormal();
        QCOMPARE(AppSettings().SubWindowState, qint16(2));
        Notepad::NewDocument(); // opens maximized, as recorded
        QVERIFY(f.doc(2)->isMaximized());
        f.doc(2)->showNormal();
        QCOMPARE(AppSettings().SubWindowState, qint16(0));
        VERIFY_PROMPTS(f);
    }

    void pasteItemDependsOnTheClipboardAtLoad()
    {
        AppFixture f;
        QVERIFY(!f.doc(1)->mnuEditPaste->isEnabled());
        f.setClipboard(QStringLiteral("now"));
        f.tick();
        QVERIFY(!f.doc(1)->mnuEditPaste->isEnabled()); // for its whole life
        Notepad::NewDocument();
        QVERIFY(f.doc(2)->mnuEditPaste->isEnabled());
    }

    void everyEditorSharesTheDocumentFont()
    {
        AppFixture f;
        QFont font(QStringLiteral("DejaVu Sans Mono"), 13);
        Notepad::state().DocumentFont = font;
        Notepad::NewDocument();
        QCOMPARE(f.doc(2)->RichTextBox1->font().family(), font.family());
        QCOMPARE(f.doc(2)->RichTextBox1->font().pointSize(), 13);
    }

    // A document built elsewhere takes the editor's font and wrapping; the
    // editor owns it, and the document it replaces is deleted.
    void adoptedDocumentBecomesTheEditorsOwn()
    {
        AppFixture f;
        RichTextBox *e = f.doc(1)->RichTextBox1;
        e->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 13));
        QPointer<QTextDocument> first = e->document();
        auto makeDocument = [](const QString &text) {
            auto doc = std::make_unique<QTextDocument>();
            RichTextBox::prepareDocument(doc.get(), QFont(QStringLiteral("DejaVu Serif"), 7));
            doc->setPlainText(text);
            return doc;
        };
        auto doc = makeDocument(QStringLiteral("one\ntwo"));
        QPointer<QTextDocument> adopted = doc.get();
        e->adoptDocument(std::move(doc));
        QCOMPARE(e->document(), adopted.data());
        QVERIFY(first.isNull());
        QCOMPARE(e->text(), QStringLiteral("one\ntwo"));
        QVERIFY(e->document()->defaultFont() == e->font());
        QCOMPARE(e->document()->defaultTextOption().wrapMode(), RichTextBox().document()->defaultTextOption().wrapMode());
        QCOMPARE(e->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        e->setSelection(3, 0);
        QTest::keyClicks(e, QStringLiteral("!"));
        QCOMPARE(e->text(), QStringLiteral("one!\ntwo"));
        e->undo();
        QCOMPARE(e->text(), QStringLiteral("one\ntwo"));

        e->adoptDocument(makeDocument(QStringLiteral("three")));
        QVERIFY(adopted.isNull());
        QCOMPARE(e->text(), QStringLiteral("three"));
    }

    void lastCloseRebuildsTheRecentMenus()
    {
        AppFixture f;
        RecentFiles::AddRecentFile(QStringLiteral("/tmp/one.txt"));
        QVERIFY(f.doc(1)->close());
        QCOMPARE(f.main->mnuRecentFile[1]->text(), QStringLiteral("/tmp/one.txt"));
        QVERIFY(f.main->mnuRecentFile[1]->isEnabled());
    }
};

JOTWELL_TEST_MAIN(tst_docwindow)
#include "tst_docwindow.moc"
