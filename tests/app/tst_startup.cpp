#include "TestSupport.h"

#include "app/frmMain.h"
#include "core/Notepad.h"
#include "documents/RichTextBox.h"
#include "documents/frmNotePad.h"
#include "platform/SingleInstance.h"
#include "settings/ClipboardModule.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

class tst_startup : public QObject {
    Q_OBJECT

    static QStringList menuBarTitles(frmMain *m)
    {
        QStringList titles;
        for (QAction *a : m->menuBar()->actions())
            titles << a->text();
        return titles;
    }

private slots:
    void init() { TestSupport::clearStore(); }

    void firstRunShowsOneUntitledDocumentAndWritesNothing()
    {
        AppFixture f;
        QVERIFY(f.loaded);
        QCOMPARE(f.main->windowTitle(), QStringLiteral("Jotwell"));
        QVERIFY(f.main->isVisible());
        QCOMPARE(Notepad::state().OpenDocCount, qint16(1));
        QCOMPARE(Notepad::slotCount(), 1);
        QVERIFY(f.doc(1));
        QCOMPARE(f.doc(1)->caption(), QStringLiteral("Untitled:1"));
        QCOMPARE(f.doc(1)->Tag, QStringLiteral("1"));
        QCOMPARE(f.active(), f.doc(1));
        QCOMPARE(f.main->panel(1)->text(), QStringLiteral("Clipboard Grab Mode: Off"));
        QCOMPARE(f.main->panel(2)->text(), QStringLiteral("Number Open Files: 1"));
        QVERIFY(f.main->Timer1.interval() == 100);
        QCOMPARE(f.main->PrintDialogFlags, 264);
        QVERIFY(!QFile::exists(TestSupport::settingsFile()));
        VERIFY_PROMPTS(f);
    }

    void documentMenusReplaceMainMenusWhileADocumentIsOpen()
    {
        AppFixture f;
        QCOMPARE(menuBarTitles(f.main), (QStringList{"&File", "&Edit", "&Insert", "&Search", "&Options", "&Window", "&Help"}));
        f.doc(1)->close();
        f.tick();
        QCOMPARE(menuBarTitles(f.main), (QStringList{"&File", "&Options", "&Help"}));
        QVERIFY(!f.main->documentButtonsVisible());
        QVERIFY(f.main->toolbarButton(frmMain::BtnNew)->isVisible());
        QVERIFY(f.main->toolbarButton(frmMain::BtnOpen)->isVisible());
        VERIFY_PROMPTS(f);
    }

    void documentWindowHasEveryMenuItem()
    {
        QGuiApplication::clipboard()->clear();
        AppFixture f;
        frmNotePad *d = f.doc(1);
        struct Item { const char *name, *caption, *shortcut; bool enabled; };
        const Item items[] = {
            {"mnuFileNew", "&New", "Ctrl+N", true}, {"mnuFileOpen", "&Open...", "Ctrl+O", true},
            {"mnuFileClose", "&Close", "Ctrl+F4", true}, {"mnuFileCloseAll", "Clos&e All", "", true},
            {"mnuFileSave", "&Save", "Ctrl+S", false}, {"mnuFileSaveAs", "Save &As...", "", true},
            {"mnuFileSaveAll", "Save Al&l", "", true}, {"mnuFilePrint", "&Print", "Ctrl+P", true},
            {"mnuRecentFile1", "Recent File", "", false}, {"mnuFileExit", "E&xit", "", true},
            {"mnuEditUndo", "&Undo", "", true}, {"mnuEditCut", "Cu&t", "Ctrl+X", true},
            {"mnuEditCopy", "&Copy", "Ctrl+C", true}, {"mnuEditPaste", "&Paste", "Ctrl+V", false},
            {"mnuEditDelete", "De&lete", "Del", true}, {"mnuEditSelectAll", "Select &All", "Ctrl+A", true},
            {"mnuInsertDateTime", "Date/&Time", "", true}, {"mnuInsertFile", "&Insert File", "", true},
            {"mnuSearchFind", "&Find", "Ctrl+F", true}, {"mnuSearchFindNext", "Find &Next", "F3", true},
            {"mnuSearchReplace", "&Replace", "Ctrl+H", true}, {"mnuOptionsToolbar", "&Toolbar", "", true},
            {"mnuOptionsStatusBar", "Status &Bar", "", true}, {"mnuOptionsClipGrab", "Clip Grab &Disabled", "", true},
            {"mnuOptionsClearClipboard", "&Clear Clipboard", "", true}, {"mnuOptionsFont", "Set &Font", "", true},
            {"mnuSettings", "&Settings", "", true}, {"mnuWindowCascade", "&Cascade", "", true},
            {"mnuWindowTileHorizontal", "Tile &Horizontal", "", true}, {"mnuWindowTileVertical", "Tile &Vertical", "", true},
            {"mnuWindowArrange", "&Arrange Icons", "", true}, {"mnuHelpContents", "&Contents", "", true},
            {"mnuHelpIndex", "&Index", "", true}, {"mnuHelpAbout", "&About", "", true},
            // The first tick has disabled Cut, Copy and Paste: no selection, empty clipboard.
            {"mnuPopupUndo", "&Undo", "", true}, {"mnuPopupCut", "Cu&t", "", false}, {"mnuPopupCopy", "&Copy", "", false},
            {"mnuPopupPaste", "&Paste", "", false}, {"mnuPopupDelete", "De&lete", "", true},
            {"mnuPopupSelectAll", "Select &All", "", true},
        };
        for (const Item &it : items) {
            QAction *a = d->item(QLatin1String(it.name));
            QVERIFY2(a, it.name);
            QCOMPARE(a->text(), QLatin1String(it.caption));
            QCOMPARE(a->shortcut(), QKeySequence(QLatin1String(it.shortcut)));
            QVERIFY2(a->isEnabled() == it.enabled, it.name);
        }
        QVERIFY(!d->item("mnuRecentFile2")->isVisible());
        QVERIFY(!d->item("mnuRecentFile4")->isVisible());
    }

    void storedStateIsAppliedWithoutWriting()
    {
        TestSupport::writeSettings({{"Main WindowState", "2"}, {"Tool Bar", "False"}, {"Status Bar", "False"}});
        const QByteArray before = [] { QFile f(TestSupport::settingsFile()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        AppFixture f;
        QVERIFY(f.main->isMaximized());
        QVERIFY(!f.main->Toolbar1->isVisible());
        QVERIFY(!f.main->StatusBar1->isVisible());
        QFile file(TestSupport::settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void mainWindowStateIsRecordedButNeverMinimized()
    {
        AppFixture f;
        f.main->showMaximized();
        QCOMPARE(TestSupport::storedSettings().value("Main WindowState"), QStringLiteral("2"));
        QCOMPARE(TestSupport::storedSettings().size(), 15);
        f.main->showMinimized();
        QCOMPARE(TestSupport::storedSettings().value("Main WindowState"), QStringLiteral("2"));
        f.main->showNormal();
        QCOMPARE(TestSupport::storedSettings().value("Main WindowState"), QStringLiteral("0"));
        // Without a tray to come back from, minimizing does not hide the window.
        f.main->showMinimized();
        QTest::qWait(20);
        QVERIFY(f.main->isVisible());
    }

    void getFileNameCancelledLeavesUntitled()
    {
        TestSupport::writeSettings({{"Get Filename", "True"}});
        AppFixture f(false);
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), QString());
        QVERIFY(f.main->Load());
        QCOMPARE(f.doc(1)->caption(), QStringLiteral("Untitled:1"));
        VERIFY_PROMPTS(f);
    }

    void getFileNameChosenNamesTheFirstDocument()
    {
        TestSupport::writeSettings({{"Get Filename", "True"}});
        const QString path = QDir::tempPath() + QStringLiteral("/jotwell-first-doc.txt");
        QFile::remove(path);
        AppFixture f(false);
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), path);
        QVERIFY(f.main->Load());
        QCOMPARE(f.doc(1)->caption(), path);
        QVERIFY(!QFile::exists(path));
        VERIFY_PROMPTS(f);
    }

    void startupGrab_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("last");
        QTest::newRow("off leaves it") << "1" << "abc" << "" << "";
        QTest::newRow("current doc gets a blank") << "2" << "abc" << "abc " << "abc";
        QTest::newRow("new doc gets a full stop") << "3" << "abc" << "abc." << "abc";
        QTest::newRow("no double full stop") << "3" << "end." << "end." << "end.";
        QTest::newRow("empty clipboard") << "2" << "" << "" << "";
    }

    void startupGrab()
    {
        QFETCH(QString, mode);
        QFETCH(QString, clip);
        QFETCH(QString, text);
        QFETCH(QString, last);
        TestSupport::writeSettings({{"Clipboard GrabMode", mode}});
        QGuiApplication::clipboard()->setText(clip);
        if (clip.isEmpty())
            QGuiApplication::clipboard()->clear();
        AppFixture f;
        QCOMPARE(f.doc(1)->RichTextBox1->text(), text);
        QCOMPARE(f.main->LastClipText, last);
        QCOMPARE(Notepad::state().OpenDocCount, qint16(1));
        f.tick(); // the first tick does not paste the same text again
        QCOMPARE(f.doc(1)->RichTextBox1->text(), text);
        QCOMPARE(Notepad::state().OpenDocCount, qint16(1));
    }

    void secondCopyIsRefusedWithoutTouchingTheStore()
    {
        SingleInstance other;
        QVERIFY(other.tryAcquire());
        AppFixture f(false);
        f.script.expectMessage(QStringLiteral("Jotwell already running!"), Prompt::Icon::Critical);
        QSignalSpy ended(f.main, &frmMain::shutDown);
        QVERIFY(!f.main->Load());
        QCOMPARE(ended.count(), 1);
        QVERIFY(!f.main->isVisible());
        QVERIFY(!QFile::exists(TestSupport::settingsFile()));
        VERIFY_PROMPTS(f);
    }

    void exitAsksForUnsavedAndCancelStopsShutdown()
    {
        AppFixture f;
        f.doc(1)->RichTextBox1->setPlainText(QStringLiteral("draft"));
        QSignalSpy ended(f.main, &frmMain::shutDown);
        f.script.expectMessage(QStringLiteral("Save the changes to Untitled:1 ?"), Prompt::Icon::Warning,
                               Prompt::Buttons::YesNoCancel, Prompt::Answer::Cancel);
        QVERIFY(!f.main->close());
        QCOMPARE(ended.count(), 0);
        QVERIFY(f.main->isVisible());
        QVERIFY(f.doc(1)->isLoaded());
        f.script.expectMessage(QStringLiteral("Save the changes to Untitled:1 ?"), Prompt::Icon::Warning,
                               Prompt::Buttons::YesNoCancel, Prompt::Answer::No);
        QVERIFY(f.main->close());
        QCOMPARE(ended.count(), 1);
        QVERIFY(!f.main->Timer1.isActive());
        VERIFY_PROMPTS(f);
    }

    void startsInTheDefaultSaveFolderOrHome_data()
    {
        QTest::addColumn<QString>("saveDir");
        QTest::addColumn<QString>("current");
        QTest::newRow("none set") << "" << QDir::homePath();
        QTest::newRow("set") << QDir::tempPath() + "/" << QDir::tempPath();
        QTest::newRow("gone") << "/no/such/folder/" << QDir::homePath();
    }

    void startsInTheDefaultSaveFolderOrHome()
    {
        QFETCH(QString, saveDir);
        QFETCH(QString, current);
        QDir::setCurrent(QCoreApplication::applicationDirPath());
        TestSupport::writeSettings({{"Default Save Dir", saveDir}});
        AppFixture f;
        QVERIFY(f.loaded);
        QCOMPARE(QDir::currentPath(), current);
    }
};

JOTWELL_TEST_MAIN(tst_startup)
#include "tst_startup.moc"
