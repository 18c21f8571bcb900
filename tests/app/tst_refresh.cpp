#include "TestSupport.h"

#include "app/frmMain.h"
#include "core/Notepad.h"
#include "documents/RichTextBox.h"
#include "documents/frmNotePad.h"
#include "settings/ClipboardModule.h"

#include <QMdiArea>

#include <QLabel>
#include <QTemporaryDir>

class tst_refresh : public QObject {
    Q_OBJECT

    static bool enabled(AppFixture &f, int button) { return f.main->toolbarButton(button)->isEnabled(); }

private slots:
    void init()
    {
        TestSupport::clearStore();
        QGuiApplication::clipboard()->clear();
    }

    void grabModeIsShownEverywhere_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("trayItem");
        QTest::newRow("off") << 1 << "Off" << "&Enable Clip Grab";
        QTest::newRow("current") << 2 << "Paste Current Document" << "&Disable Clip Grab";
        QTest::newRow("new") << 3 << "Paste New Document" << "&Disable Clip Grab";
    }

    void grabModeIsShownEverywhere()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        QFETCH(QString, trayItem);
        AppFixture f;
        QCOMPARE(f.main->trayToolTip(), QStringLiteral("Jotwell - Off"));
        AppSettings().ClipGrabMode = quint8(mode);
        f.tick();
        QCOMPARE(f.main->trayToolTip(), QStringLiteral("Jotwell - ") + name);
        QCOMPARE(f.main->mnuSysTrayEnableDisable->text(), trayItem);
        QCOMPARE(f.main->panel(1)->text(), QStringLiteral("Clipboard Grab Mode: ") + name);
    }

    void typingAndSavingFlipTheSavedState()
    {
        QTemporaryDir dir;
        AppFixture f;
        frmNotePad *d = f.doc(1);
        QCOMPARE(f.main->panel(3)->text(), QStringLiteral("Saved"));
        QTest::keyClicks(d->RichTextBox1, QStringLiteral("hi"));
        QVERIFY(enabled(f, frmMain::BtnSave)); // at once, before any tick
        f.tick();
        QCOMPARE(f.main->panel(3)->text(), QStringLiteral("Unsaved"));
        QVERIFY(d->mnuFileSave->isEnabled());
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), dir.filePath("hi.txt"));
        d->mnuFileSave_Click();
        QCOMPARE(f.main->panel(3)->text(), QStringLiteral("Saved"));
        QVERIFY(!d->mnuFileSave->isEnabled());
        QVERIFY(!enabled(f, frmMain::BtnSave));
        VERIFY_PROMPTS(f);
    }

    void onlyTheActiveDocumentDrivesPanelsAndButtons()
    {
        AppFixture f;
        frmNotePad *first = f.doc(1);
        first->RichTextBox1->setPlainText(QStringLiteral("a\nb"));
        Notepad::NewDocument();
        frmNotePad *second = f.doc(2);
        f.main->mdiArea->setActiveSubWindow(second);
        QCOMPARE(f.active(), second);
        f.tick();
        QCOMPARE(f.main->panel(7)->text(), QStringLiteral("0"));
        QCOMPARE(f.main->panel(3)->text(), QStringLiteral("Saved"));
        QVERIFY(first->mnuFileSave->isEnabled());
        QVERIFY(!second->mnuFileSave->isEnabled());
        f.main->mdiArea->setActiveSubWindow(first);
        f.tick();
        // A line break counts as two characters.
        QCOMPARE(f.main->panel(7)->text(), QStringLiteral("4"));
        QCOMPARE(f.main->panel(3)->text(), QStringLiteral("Unsaved"));
        QCOMPARE(f.main->panel(2)->text(), QStringLiteral("Number Open Files: 2"));
    }

    void selectionAndClipboardDriveCutCopyPaste()
    {
        AppFixture f;
        frmNotePad *d = f.doc(1);
        d->RichTextBox1->setPlainText(QStringLiteral("select me"));
        d->RichTextBox1->setSelection(0, 6);
        f.setClipboard(QStringLiteral("clip"));
        f.tick();
        QVERIFY(enabled(f, frmMain::BtnCut) && enabled(f, frmMain::BtnCopy) && enabled(f, frmMain::BtnPaste));
        QVERIFY(d->mnuPopupCut->isEnabled() && d->mnuPopupCopy->isEnabled() && d->mnuPopupPaste->isEnabled());
        d->RichTextBox1->setSelection(3, 0);
        QGuiApplication::clipboard()->clear();
        f.tick();
        QVERIFY(!enabled(f, frmMain::BtnCut) && !enabled(f, frmMain::BtnCopy) && !enabled(f, frmMain::BtnPaste));
        QVERIFY(!d->mnuPopupCut->isEnabled() && !d->mnuPopupCopy->isEnabled() && !d->mnuPopupPaste->isEnabled());
    }

    void noDocumentOpen()
    {
        AppFixture f;
        f.doc(1)->close();
        QGuiApplication::clipboard()->clear();
        f.tick();
        QCOMPARE(f.main->panel(2)->text(), QStringLiteral("Number Open Files: 0"));
        QCOMPARE(f.main->panel(7)->text(), QStringLiteral("0"));
        QCOMPARE(f.main->panel(3)->text(), QString());
    }

    void sizePanelCountsLargeDocumentsWithoutLosingTrack()
    {
        AppFixture f;
        RichTextBox *e = f.doc(1)->RichTextBox1;
        const QString line = QStringLiteral("0123456789\n");
        e->setPlainText(line.repeated(100000));
        f.tick();
        // 100000 lines of 10 characters and CR LF, plus the empty last line.
        QCOMPARE(f.main->panel(7)->text(), QString::number(100000 * 12));
        // Every change of the text shows at the next tick.
        e->setSelection(5, 0);
        QTest::keyClick(e, Qt::Key_Return);
        f.tick();
        QCOMPARE(f.main->panel(7)->text(), QString::number(100000 * 12 + 2));
        e->undo();
        f.tick();
        QCOMPARE(f.main->panel(7)->text(), QString::number(100000 * 12));
        e->setSelection(0, 11);
        e->setSelText(QString());
        f.tick();
        QCOMPARE(f.main->panel(7)->text(), QString::number(99999 * 12));
    }
};

JOTWELL_TEST_MAIN(tst_refresh)
#include "tst_refresh.moc"
