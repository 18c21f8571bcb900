/*
 * Checks how the program starts and ends: what a first run shows, how stored settings and the
 * clipboard shape the start, which prompts it raises, and how closing can be stopped. A plain
 * AppFixture starts the program at once, so settings and clipboard must be prepared before it is
 * made. AppFixture f(false) leaves start() to the test, which can then queue the prompts that
 * starting brings up. The settings file is shared by all tests, and init() clears it before each.
 */
#include "AppFixture.h"

#include "app/ClipGrabber.h"
#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "platform/SingleInstance.h"
#include "settings/SettingsStore.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>

class tst_startup : public QObject {
    Q_OBJECT

    static QStringList menuBarTitles(MainWindow *m)
    {
        // The titles keep their order and their & marks, so a comparison also catches a moved menu
        // or a changed access key.
        QStringList titles;
        for (QAction *a : m->menuBar()->actions())
            titles << a->text();
        return titles;
    }

    // An item as the document's menus show it: its own, or a shared command.
    static QAction *menuItem(DocumentWindow *d, const QString &name)
    {
        // The document's own item wins. Only then are the shared commands searched by object name,
        // one level deep, without going into submenus. The result is null when nothing matches.
        if (QAction *a = d->item(name))
            return a;
        for (QMenu *m : d->menuBarMenus())
            for (QAction *a : m->actions())
                if (a->objectName() == name)
                    return a;
        return nullptr;
    }

private slots:
    // The clipboard is not reset here, so a test whose result depends on it sets or clears it
    // itself.
    void init() { TestSupport::clearStore(); }

    void firstRunShowsOneUntitledDocumentAndWritesNothing()
    {
        AppFixture f;
        QVERIFY(f.started);
        QCOMPARE(f.main->windowTitle(), QStringLiteral("Jotwell"));
        QVERIFY(f.main->isVisible());
        QCOMPARE(f.documents()->openCount(), 1);
        QCOMPARE(f.documents()->slotCount(), 1);
        QVERIFY(f.doc(1));
        QCOMPARE(f.doc(1)->caption(), QStringLiteral("Untitled:1"));
        QCOMPARE(f.doc(1)->slot(), 1);
        QCOMPARE(f.active(), f.doc(1));
        QCOMPARE(f.main->panel(1)->text(), QStringLiteral("Clipboard Grab Mode: Off"));
        QCOMPARE(f.main->panel(2)->text(), QStringLiteral("Number Open Files: 1"));
        // The cycle timer counts in milliseconds, so a tick comes ten times a second.
        QVERIFY(f.main->cycleTimer().interval() == 100);
        // Starting with no settings file must run on the defaults without storing them.
        QVERIFY(!QFile::exists(TestSupport::settingsFile()));
        VERIFY_PROMPTS(f);
    }

    void documentMenusReplaceMainMenusWhileADocumentIsOpen()
    {
        AppFixture f;
        // A first run opens a document, so the bar starts with the seven document menus. Closing
        // it brings back the three of the main window.
        QCOMPARE(menuBarTitles(f.main), (QStringList{"&File", "&Edit", "&Insert", "&Search", "&Options", "&Window", "&Help"}));
        f.doc(1)->close();
        f.tick();
        QCOMPARE(menuBarTitles(f.main), (QStringList{"&File", "&Options", "&Help"}));
        // Save is hidden, not just disabled, when there is nothing to save. New and Open stay,
        // since they lead back to a document.
        QVERIFY(!f.main->actions().toolSave->isVisible());
        QVERIFY(f.main->actions().toolNew->isVisible());
        QVERIFY(f.main->actions().toolOpen->isVisible());
        VERIFY_PROMPTS(f);
    }

    void documentWindowHasEveryMenuItem()
    {
        // Without this, text left by an earlier test would enable the Paste items and break their
        // rows below.
        QGuiApplication::clipboard()->clear();
        AppFixture f;
        DocumentWindow *d = f.doc(1);
        struct Item { const char *name, *caption, *shortcut; bool enabled; };
        // The states are those of a new, untouched document: Save is off because nothing has
        // changed. Cut and Copy are on in the Edit menu even without a selection, while their
        // popup twins are off. An empty shortcut stands for none and equals an empty key sequence.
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
            {"mnuOptionsSettings", "&Settings", "", true}, {"mnuWindowCascade", "&Cascade", "", true},
            {"mnuWindowTileHorizontal", "Tile &Horizontal", "", true}, {"mnuWindowTileVertical", "Tile &Vertical", "", true},
            {"mnuWindowArrange", "&Arrange Icons", "", true}, {"mnuHelpContents", "&Contents", "", true},
            {"mnuHelpIndex", "&Index", "", true}, {"mnuHelpAbout", "&About", "", true},
            // The first tick has disabled Cut, Copy and Paste: no selection, empty clipboard.
            {"mnuPopupUndo", "&Undo", "", true}, {"mnuPopupCut", "Cu&t", "", false}, {"mnuPopupCopy", "&Copy", "", false},
            {"mnuPopupPaste", "&Paste", "", false}, {"mnuPopupDelete", "De&lete", "", true},
            {"mnuPopupSelectAll", "Select &All", "", true},
        };
        for (const Item &it : items) {
            QAction *a = menuItem(d, QLatin1String(it.name));
            // The name goes into the failure message, as the loop would otherwise not tell which
            // row failed. The check also keeps a null item from being used below.
            QVERIFY2(a, it.name);
            QCOMPARE(a->text(), QLatin1String(it.caption));
            QCOMPARE(a->shortcut(), QKeySequence(QLatin1String(it.shortcut)));
            QVERIFY2(a->isEnabled() == it.enabled, it.name);
        }
        // With no recent files the first entry is a disabled placeholder, covered by the table,
        // and the later ones are hidden.
        QVERIFY(!menuItem(d, "mnuRecentFile2")->isVisible());
        QVERIFY(!menuItem(d, "mnuRecentFile4")->isVisible());
    }

    void storedStateIsAppliedWithoutWriting()
    {
        TestSupport::writeSettings({{"Main WindowState", "2"}, {"Tool Bar", "False"}, {"Status Bar", "False"}});
        // The bytes are taken before the fixture exists, as starting is what might change them.
        // The lambda closes the file again before the program opens it.
        const QByteArray before = [] { QFile f(TestSupport::settingsFile()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        AppFixture f;
        QVERIFY(f.main->isMaximized());
        QVERIFY(!f.main->toolBar()->isVisible());
        QVERIFY(!f.main->statusBar()->isVisible());
        QFile file(TestSupport::settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Comparing raw bytes also catches a rewrite that keeps the values but changes their order
        // or layout.
        QCOMPARE(file.readAll(), before);
    }

    void mainWindowStateIsRecordedButNeverMinimized()
    {
        AppFixture f;
        f.main->showMaximized();
        // The state is stored as soon as the window changes, without waiting for the program to
        // close.
        QCOMPARE(TestSupport::storedSettings().value("Main WindowState"), QStringLiteral("2"));
        // Nothing was stored before, so this first write must have put down the whole set of
        // settings, not just the changed one.
        QCOMPARE(TestSupport::storedSettings().size(), 15);
        f.main->showMinimized();
        // Minimizing leaves the earlier 2 in place, so the next start brings back a maximized
        // window and not a minimized one.
        QCOMPARE(TestSupport::storedSettings().value("Main WindowState"), QStringLiteral("2"));
        f.main->showNormal();
        QCOMPARE(TestSupport::storedSettings().value("Main WindowState"), QStringLiteral("0"));
        // Without a tray to come back from, minimizing does not hide the window.
        f.main->showMinimized();
        // Lets the event loop run, so that a hide put off until after the state change would show
        // here.
        QTest::qWait(20);
        QVERIFY(f.main->isVisible());
    }

    void getFileNameCancelledLeavesUntitled()
    {
        TestSupport::writeSettings({{"Get Filename", "True"}});
        // The file dialog opens inside start(), so the answer has to be queued between making the
        // fixture and starting it.
        AppFixture f(false);
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), QString());
        // Cancelling the dialog does not stop the start. It only leaves the first document without
        // a name.
        QVERIFY(f.main->start());
        QCOMPARE(f.doc(1)->caption(), QStringLiteral("Untitled:1"));
        VERIFY_PROMPTS(f);
    }

    void getFileNameChosenNamesTheFirstDocument()
    {
        TestSupport::writeSettings({{"Get Filename", "True"}});
        const QString path = QDir::tempPath() + QStringLiteral("/jotwell-first-doc.txt");
        // A file left by an earlier run would make the last check fail, which expects that
        // choosing a name does not create the file.
        QFile::remove(path);
        AppFixture f(false);
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), path);
        QVERIFY(f.main->start());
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
        // Mode 2 adds a blank, so "abc" becomes "abc ". Mode 3 adds a full stop unless the clip
        // ends with one, so "end." stays as it is. The last column is the clip as copied, without
        // the addition.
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
        // Setting an empty text can still leave a text entry on the clipboard. Clearing it makes
        // the row start with a truly empty one.
        if (clip.isEmpty())
            QGuiApplication::clipboard()->clear();
        AppFixture f;
        QCOMPARE(f.doc(1)->editor()->text(), text);
        QCOMPARE(f.main->grabber()->lastText(), last);
        // Even in mode 3 the text goes into the untitled document of the start, so no second one
        // is opened.
        QCOMPARE(f.documents()->openCount(), 1);
        f.tick(); // the first tick does not paste the same text again
        QCOMPARE(f.doc(1)->editor()->text(), text);
        QCOMPARE(f.documents()->openCount(), 1);
    }

    void secondCopyIsRefusedWithoutTouchingTheStore()
    {
        // Holds the lock for the whole test and so plays the copy that is already running. It is
        // declared before the fixture and thus outlives it.
        SingleInstance other;
        QCOMPARE(other.tryAcquire(), SingleInstance::Result::Acquired);
        AppFixture f(false);
        f.script.expectMessage(QStringLiteral("Jotwell already running!"), Prompt::Icon::Critical);
        // The spy has to be in place before start(), because the signal is sent during that call.
        QSignalSpy ended(f.main, &MainWindow::shutDown);
        QVERIFY(!f.main->start());
        QCOMPARE(ended.count(), 1);
        QVERIFY(!f.main->isVisible());
        QVERIFY(!QFile::exists(TestSupport::settingsFile()));
        VERIFY_PROMPTS(f);
    }

    // No lock can be made (the runtime folder is a file or missing, and TMPDIR,
    // where Qt would go instead, is a file): that is not another copy running,
    // so the program starts after a warning.
    void lockThatCannotBeMadeWarnsAndStarts_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::newRow("a file in place of the runtime folder") << "file";
        QTest::newRow("missing runtime folder") << "missing/runtime";
    }

    void lockThatCannotBeMadeWarnsAndStarts()
    {
        QFETCH(QString, runtime);
        // Made while TMPDIR still names a real folder. Once the variables are changed, a temporary
        // folder would be looked for beneath a plain file.
        QTemporaryDir dir;
        const QString file = TestSupport::writeFile(dir.filePath("file"), "not a folder");
        // Held in an optional so that the changed environment can be ended by hand before the
        // fixture is destroyed, instead of at the end of the scope.
        std::optional<TestSupport::ScopedEnv> env;
        env.emplace(std::initializer_list<std::pair<const char *, QByteArray>>{
            {"XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(runtime))}, {"TMPDIR", QFile::encodeName(file)}});
        // Meets the same failure outside the program. Its errorString() supplies the expected
        // warning, which contains a path that differs from run to run.
        SingleInstance probe;
        QCOMPARE(probe.tryAcquire(), SingleInstance::Result::CannotLock);
        QVERIFY(probe.errorString().contains(QFileInfo(probe.lockPath()).absolutePath()));
        AppFixture f(false);
        f.script.expectMessage(probe.errorString() + "\rJotwell runs without it: it cannot tell whether another copy is running.",
                               Prompt::Icon::Warning);
        // CannotLock is not treated like a lock held by another copy: start() warns and still
        // succeeds.
        QVERIFY(f.main->start());
        // Temporary files work again before the program is taken down.
        env.reset();
        QVERIFY(f.main->isVisible());
        QCOMPARE(f.documents()->openCount(), 1);
        VERIFY_PROMPTS(f);
    }

    // Settings that cannot be written are told once a run, not lost silently.
    void settingsThatCannotBeWrittenWarnOnce()
    {
        const QString folder = QFileInfo(TestSupport::settingsFile()).absolutePath();
        // Puts the folder back even when a failed check leaves the test early, since later tests
        // need it for their settings. Being declared before the fixture, it runs after the fixture
        // is gone.
        auto restore = qScopeGuard([&] {
            QFile::remove(folder);
            QDir().mkpath(folder);
        });
        AppFixture f;
        QVERIFY(f.started);
        // The folder is replaced only after a good start, so the failure first appears when a
        // setting is written.
        QDir(folder).removeRecursively();
        TestSupport::writeFile(folder, "a file where the settings folder belongs");
        f.script.expectMessage("The settings cannot be saved to " + TestSupport::settingsFile() + ": the file " + folder
                                   + " stands where a folder is needed.",
                               Prompt::Icon::Warning);
        // Both updates flip a value, so each has something new to store. Only one message is
        // queued: the second failure must stay silent.
        settings().update([](Settings &s) { s.autoSave = !s.autoSave; });
        settings().update([](Settings &s) { s.autoClose = !s.autoClose; });
        VERIFY_PROMPTS(f);
    }

    void exitAsksForUnsavedAndCancelStopsShutdown()
    {
        AppFixture f;
        f.doc(1)->editor()->setText(QStringLiteral("draft"));
        QSignalSpy ended(f.main, &MainWindow::shutDown);
        f.script.expectMessage(QStringLiteral("Save the changes to Untitled:1 ?"), Prompt::Icon::Warning,
                               Prompt::Buttons::YesNoCancel, Prompt::Answer::Cancel);
        // Cancel makes close() return false, and the window, the document and the program all stay
        // as they were.
        QVERIFY(!f.main->close());
        QCOMPARE(ended.count(), 0);
        QVERIFY(f.main->isVisible());
        QVERIFY(f.doc(1)->isOpen());
        // The document is still unsaved, so closing again asks the same question, and the new
        // answer has to be queued first.
        f.script.expectMessage(QStringLiteral("Save the changes to Untitled:1 ?"), Prompt::Icon::Warning,
                               Prompt::Buttons::YesNoCancel, Prompt::Answer::No);
        QVERIFY(f.main->close());
        QCOMPARE(ended.count(), 1);
        // The timer must have stopped with the shutdown, so that no tick runs on a program that
        // has ended.
        QVERIFY(!f.main->cycleTimer().isActive());
        VERIFY_PROMPTS(f);
    }

    void startsInTheDefaultSaveFolderOrHome_data()
    {
        QTest::addColumn<QString>("saveDir");
        QTest::addColumn<QString>("current");
        QTest::newRow("none set") << "" << QDir::homePath();
        // The stored folder ends in a slash, while the current path is reported without one.
        QTest::newRow("set") << QDir::tempPath() + "/" << QDir::tempPath();
        // A folder that no longer exists counts as none set, so the start falls back to the home
        // folder.
        QTest::newRow("gone") << "/no/such/folder/" << QDir::homePath();
    }

    void startsInTheDefaultSaveFolderOrHome()
    {
        QFETCH(QString, saveDir);
        QFETCH(QString, current);
        // Moves away from the folder the previous row ended in. Otherwise a start that changed
        // nothing could still pass the "gone" row.
        QDir::setCurrent(QCoreApplication::applicationDirPath());
        TestSupport::writeSettings({{"Default Save Dir", saveDir}});
        AppFixture f;
        QVERIFY(f.started);
        QCOMPARE(QDir::currentPath(), current);
    }
};

JOTWELL_TEST_MAIN(tst_startup)
#include "tst_startup.moc"
