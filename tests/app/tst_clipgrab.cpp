#include "AppFixture.h"

#include "app/ClipGrabber.h"
#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "core/DocumentText.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>

namespace {
QString textOf(DocumentWindow *d) { return d ? d->editor()->text() : QStringLiteral("<no window>"); }

void setMode(int mode) { settings().update([mode](Settings &s) { s.grabMode = GrabMode(mode); }); }
} // namespace

class tst_clipgrab : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TestSupport::clearStore();
        QGuiApplication::clipboard()->clear();
    }

    void grabbingOffNeverReads()
    {
        AppFixture f;
        f.setClipboard(QStringLiteral("abc"));
        f.tick();
        QCOMPARE(textOf(f.doc(1)), QString());
        QCOMPARE(f.main->grabber()->lastText(), QString());
        // Switched on later, the text then on the clipboard is grabbed.
        setMode(3);
        f.tick();
        QCOMPARE(textOf(f.doc(2)), QStringLiteral("abc."));
    }

    void separatorRule_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mode 2 adds a blank") << 2 << "abc" << "abc ";
        QTest::newRow("mode 2 keeps a final blank") << 2 << "abc " << "abc ";
        QTest::newRow("mode 2 after a line break") << 2 << "abc\n" << "abc\n ";
        QTest::newRow("mode 3 adds a full stop") << 3 << "abc" << "abc.";
        QTest::newRow("mode 3 keeps a final full stop") << 3 << "abc." << "abc.";
        QTest::newRow("mode 3 after a line break") << 3 << "abc\r\n" << "abc\n.";
        QTest::newRow("mode 3 no-break space kept") << 3 << QString(QChar(0xA0)) << QString(QChar(0xA0)) + ".";
    }

    void separatorRule()
    {
        QFETCH(int, mode);
        QFETCH(QString, clip);
        QFETCH(QString, expected);
        AppFixture f;
        setMode(mode);
        f.setClipboard(clip);
        f.tick();
        DocumentWindow *target = mode == 3 ? f.doc(2) : f.doc(1);
        QCOMPARE(textOf(target), expected);
        QVERIFY(target->isModified());
    }

    void sameTextIsGrabbedOnce()
    {
        AppFixture f;
        setMode(2);
        f.setClipboard(QStringLiteral("A"));
        f.tick();
        f.tick();
        f.setClipboard(QStringLiteral("A")); // copied again: same text
        f.tick();
        QCOMPARE(textOf(f.doc(1)), QStringLiteral("A "));
        // A picture in between leaves the last text at A.
        auto *image = new QMimeData;
        image->setImageData(QImage(4, 4, QImage::Format_RGB32));
        QGuiApplication::clipboard()->setMimeData(image);
        f.tick();
        f.setClipboard(QStringLiteral("A"));
        f.tick();
        QCOMPARE(textOf(f.doc(1)), QStringLiteral("A "));
        f.setClipboard(QStringLiteral("B"));
        f.tick();
        QCOMPARE(textOf(f.doc(1)), QStringLiteral("A B "));
    }

    void passwordManagerCopyIsNeverGrabbed()
    {
        AppFixture f;
        setMode(2);
        auto *secret = new QMimeData;
        secret->setText(QStringLiteral("hunter2"));
        secret->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
        QGuiApplication::clipboard()->setMimeData(secret);
        f.tick();
        QCOMPARE(textOf(f.doc(1)), QString());
        QCOMPARE(f.main->grabber()->lastText(), QString());
    }

    void mode2ReplacesTheSelection()
    {
        AppFixture f;
        setMode(2);
        TextEditor *e = f.doc(1)->editor();
        e->setText(QStringLiteral("one two three"));
        e->setSelection(4, 3);
        f.setClipboard(QStringLiteral("2"));
        f.tick();
        QCOMPARE(e->text(), QStringLiteral("one 2  three"));
        QCOMPARE(e->selStart(), 6);
    }

    void noDocumentOpenOpensOneInEitherMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("current document") << 2;
        QTest::newRow("new document") << 3;
    }

    void noDocumentOpenOpensOneInEitherMode()
    {
        QFETCH(int, mode);
        AppFixture f;
        setMode(mode);
        f.doc(1)->close();
        QCOMPARE(f.documents()->openCount(), 0);
        f.setClipboard(QStringLiteral("x"));
        f.tick();
        QCOMPARE(f.documents()->openCount(), 1);
        QCOMPARE(f.active()->caption(), QStringLiteral("Untitled:1"));
        QCOMPARE(textOf(f.active()), mode == 3 ? QStringLiteral("x.") : QStringLiteral("x "));
        QVERIFY(f.main->actions().toolSave->isVisible());
    }

    void mode3AtTheLimitWarnsAndPastesIntoTheActiveDocument()
    {
        AppFixture f;
        setMode(3);
        settings().update([](Settings &s) { s.maxOpenFiles = 2; });
        f.setClipboard(QStringLiteral("first"));
        f.tick();
        QCOMPARE(f.documents()->openCount(), 2);
        QCOMPARE(f.active()->caption(), QStringLiteral("Untitled:2"));
        f.script.expectMessage(QStringLiteral("Maximum number of files open"), Prompt::Icon::Warning);
        f.setClipboard(QStringLiteral("second"));
        f.tick();
        QCOMPARE(f.documents()->openCount(), 2);
        QCOMPARE(textOf(f.doc(2)), QStringLiteral("first.second."));
        VERIFY_PROMPTS(f);
    }

    void grabBringsTheHiddenWindowBack()
    {
        AppFixture f;
        setMode(2);
        f.main->showMaximized();
        f.main->hide();
        f.setClipboard(QStringLiteral("x"));
        f.tick();
        QVERIFY(f.main->isVisible());
        QVERIFY(!f.main->isMaximized());
    }

    void autoSaveOfUntitledAsksAndCancelKeepsTheText()
    {
        AppFixture f;
        setMode(2);
        settings().update([](Settings &s) { s.autoSave = true; });
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), QString());
        f.setClipboard(QStringLiteral("keep me"));
        f.tick();
        QCOMPARE(textOf(f.doc(1)), QStringLiteral("keep me "));
        QVERIFY(f.doc(1)->isModified());
        f.setClipboard(QStringLiteral("keep me"));
        f.tick(); // not grabbed again, no second dialog
        VERIFY_PROMPTS(f);
    }

    void autoSaveAndCloseWritesEachGrab()
    {
        QTemporaryDir dir;
        AppFixture f;
        setMode(3);
        settings().update([](Settings &s) {
            s.autoSave = true;
            s.autoClose = true;
        });
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        const QString b = dir.filePath(QStringLiteral("b.txt"));
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), a);
        f.setClipboard(QStringLiteral("alpha"));
        f.tick();
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), b);
        f.setClipboard(QStringLiteral("beta"));
        f.tick();
        VERIFY_PROMPTS(f);
        QFile fa(a), fb(b);
        QVERIFY(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
        QCOMPARE(fa.readAll(), QByteArray("alpha."));
        QCOMPARE(fb.readAll(), QByteArray("beta."));
        QCOMPARE(f.documents()->openCount(), 1); // only Untitled:1 stays
    }

    void closeAllClosesAllButTheCancelled()
    {
        AppFixture f;
        f.documents()->newDocument();
        f.documents()->newDocument();
        f.doc(2)->editor()->setText(QStringLiteral("changed"));
        f.main->actions().closeAll->trigger();
        f.script.expectMessage(QStringLiteral("Save the changes to Untitled:2 ?"), Prompt::Icon::Warning,
                               Prompt::Buttons::YesNoCancel, Prompt::Answer::Cancel);
        f.tick();
        // Done once: the next cycle asks nothing again.
        f.tick();
        QCOMPARE(f.documents()->openCount(), 1);
        QVERIFY(f.documents()->isInUse(2));
        QVERIFY(!f.documents()->isInUse(1) && !f.documents()->isInUse(3));
        VERIFY_PROMPTS(f);
    }

    void saveAllSavesModifiedAndAsksForUntitled()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("named.txt"));
        const QString chosen = dir.filePath(QStringLiteral("chosen.txt"));
        AppFixture f;
        settings().update([](Settings &s) { s.autoClose = true; });
        f.documents()->newDocument();
        f.documents()->newDocument();
        f.doc(1)->editor()->setText(QStringLiteral("untitled text"));
        f.doc(2)->setFilePath(path);
        f.doc(2)->editor()->setText(QStringLiteral("named text"));
        f.main->actions().saveAll->trigger();
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), chosen);
        f.tick();
        VERIFY_PROMPTS(f);
        QVERIFY(QFile::exists(path) && QFile::exists(chosen));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Untitled:1"))));
        // Saved ones closed; the unmodified third stays.
        QCOMPARE(f.documents()->openCount(), 1);
        QVERIFY(f.documents()->isInUse(3));
        // Done once: a later change is not saved by the next cycle.
        f.doc(3)->editor()->setText(QStringLiteral("later"));
        f.tick();
        VERIFY_PROMPTS(f);
        QVERIFY(f.doc(3)->isModified());
    }

    // A document in the middle of a long edit (Replace All in parts) takes
    // no grab: what is copied meanwhile waits and goes in afterwards, every
    // text in the order it was copied; closing all waits too.
    void grabsWaitForABusyDocument_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("into the current document") << 2;
        QTest::newRow("into new documents") << 3;
    }

    void grabsWaitForABusyDocument()
    {
        QFETCH(int, mode);
        AppFixture f;
        setMode(mode);
        f.doc(1)->editor()->setText(QStringLiteral("x"));
        DocumentText &busy = f.doc(1)->editor()->content();
        busy.setBusy(true);
        f.setClipboard(QStringLiteral("A"));
        f.tick();
        f.setClipboard(QStringLiteral("B"));
        f.tick();
        f.main->actions().closeAll->trigger();
        f.tick();
        QCOMPARE(textOf(f.doc(1)), QStringLiteral("x"));
        QCOMPARE(f.documents()->openCount(), 1);
        busy.setBusy(false);
        f.script.expectMessage(QStringLiteral("Save the changes to Untitled:1 ?"), Prompt::Icon::Warning,
                               Prompt::Buttons::YesNoCancel, Prompt::Answer::Cancel);
        f.tick();
        if (mode == 2) {
            QCOMPARE(textOf(f.doc(1)), QStringLiteral("A B x")); // at the caret, in order
        } else {
            QCOMPARE(textOf(f.doc(1)), QStringLiteral("x"));
            QCOMPARE(textOf(f.doc(2)), QStringLiteral("A."));
            QCOMPARE(textOf(f.doc(3)), QStringLiteral("B."));
        }
        VERIFY_PROMPTS(f);
    }

    void hugeClipboardIsGrabbed()
    {
        AppFixture f;
        setMode(2);
        // Tens of megabytes of ordinary lines.
        const QString line = QString(79, QLatin1Char('x')) + QLatin1Char('\n');
        const QString big = line.repeated(20 * 1024 * 1024 / line.size());
        f.setClipboard(big);
        f.tick();
        QCOMPARE(f.doc(1)->editor()->length(), big.size() + 1);
        QCOMPARE(f.main->grabber()->lastText().size(), big.size());
    }

    // A large grab goes in while the events keep turning; what is copied
    // meanwhile comes after it.
    void largeGrabKeepsWindowTurning_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("into the current document") << 2;
        QTest::newRow("into a new document") << 3;
    }
    void largeGrabKeepsWindowTurning()
    {
        QFETCH(int, mode);
        AppFixture f;
        setMode(mode);
        TextEditor *first = f.doc(1)->editor();
        first->setText(QStringLiteral("headtail"));
        first->setSelection(4, 0);
        // Ordinary lines and one line of a megabyte, with characters from beyond 16 bits.
        const QString line = QStringLiteral("\U0001F600 lorem ipsum dolor sit amet consectetur adipiscing elit\n");
        const QString big = line.repeated(60000) + QString(1024 * 1024, QLatin1Char('y')) + line.repeated(30000);

        f.setClipboard(big);
        int turns = 0;
        QTimer beat;
        connect(&beat, &QTimer::timeout, [&turns] { ++turns; });
        beat.start(5);
        QTimer::singleShot(0, [&f] { f.setClipboard(QStringLiteral("after")); });
        f.tick();
        beat.stop();
        QVERIFY2(turns > 0, "the events did not turn while the text went in");

        DocumentWindow *target = mode == 3 ? f.doc(2) : f.doc(1);
        QVERIFY(target);
        QVERIFY(target->isModified());
        if (mode == 3) {
            QCOMPARE(textOf(target), big + ".");
        } else {
            QCOMPARE(textOf(target), "head" + big + " tail");
            // The grab is undone as a whole: the blank, then the text.
            first->undo();
            first->undo();
            QCOMPARE(textOf(target), QStringLiteral("headtail"));
            first->redo();
            first->redo();
        }
        QCOMPARE(f.main->grabber()->lastText(), big);

        f.tick();
        if (mode == 3)
            QCOMPARE(textOf(f.doc(3)), QStringLiteral("after."));
        else
            QCOMPARE(textOf(target), "head" + big + " after tail");
    }
};

JOTWELL_TEST_MAIN(tst_clipgrab)
#include "tst_clipgrab.moc"
