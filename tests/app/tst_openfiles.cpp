/*
 * Passes paths to the main window's start and openFiles and compares the captions, recent list and
 * messages that result; two more tests look at where icons come from. The data rows hold bare
 * names, which the tests turn into paths inside one temporary folder. That folder lives as long as
 * the test object, so files made for one row are still there for the next. The icon theme is
 * shared by the whole process and has to be reset after each test.
 */
#include "AppFixture.h"

#include "app/AppActions.h"
#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "core/FilePaths.h"
#include "core/RecentFileStore.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QIcon>
#include <QTemporaryDir>

// Files named on the command line or handed over by another copy open as
// File > Open opens them: window limit, already-open check, recent list,
// errors as messages. And the menus take the desktop theme's icons.
class tst_openfiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString file(const QString &name, const QByteArray &bytes = "text\n")
    {
        return TestSupport::writeFile(dir.filePath(name), bytes);
    }

    // Callers compare the whole list, so the order in which documents() returns the windows counts
    // as well as their captions.
    static QStringList captions(const AppFixture &f)
    {
        QStringList out;
        for (DocumentWindow *w : f.documents()->documents())
            out << w->caption();
        return out;
    }

private slots:
    // Runs after each test and data row, also after a failed one, so the probe theme cannot leak
    // into a later test.
    void cleanup() { QIcon::setThemeName(QString()); }

    // Started with files, the program shows them; the empty start-up page
    // goes, unless a start-up grab wrote in it or nothing could be opened.
    void startUpOpensTheFiles_data()
    {
        QTest::addColumn<GrabMode>("mode");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("pageText");

        const QString untitled = FilePaths::untitledCaption(1);
        // Both files open and the untouched start page is gone, so no untitled caption is
        // expected. The empty pageText skips the text check.
        QTest::newRow("the empty page closes") << GrabMode::Off << QStringList{"a.txt", "b c.txt"}
                                               << QStringList{"a.txt", "b c.txt"} << QString();
        // The grab puts "copied" and a space into the page. It is no longer empty, so it stays as
        // the first window, ahead of a.txt.
        QTest::newRow("a grab into the page keeps it") << GrabMode::PasteCurrent << QStringList{"a.txt"}
                                                       << QStringList{untitled, "a.txt"} << QStringLiteral("copied ");
        // This mode also writes into the start page at start-up, but ends the text with a full
        // stop instead of a space.
        QTest::newRow("a grab with a full stop") << GrabMode::PasteNew << QStringList{"a.txt"}
                                                 << QStringList{untitled, "a.txt"} << QStringLiteral("copied.");
        // The only name is a folder, which cannot be opened, so the page remains as the single
        // window.
        QTest::newRow("nothing opened keeps the page") << GrabMode::Off << QStringList{"sub"} << QStringList{untitled}
                                                       << QString();
    }

    void startUpOpensTheFiles()
    {
        QFETCH(GrabMode, mode);
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        QFETCH(QString, pageText);
        file(QStringLiteral("a.txt"), "alpha\n");
        file(QStringLiteral("b c.txt"), "beta\n");
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        QStringList paths;
        for (const QString &n : names)
            paths << dir.filePath(n);
        // Opened files are captioned with their full path, so bare names are expanded here;
        // untitled captions are compared as they stand.
        for (QString &e : expected)
            if (!e.startsWith(QLatin1String("Untitled")))
                e = dir.filePath(e);

        // With false the fixture leaves the start to the test. The grab mode and the clipboard
        // must both be set before start() runs, or the start-up grab would not find them.
        AppFixture f(false);
        settings().update([mode](Settings &s) { s.grabMode = mode; });
        f.setClipboard(QStringLiteral("copied"));
        const QString folder = dir.filePath(QStringLiteral("sub"));
        if (names.contains(QLatin1String("sub")))
            f.script.expectMessage(QStringLiteral("Cannot open ") + folder + QLatin1Char('\r') + folder
                                       + QStringLiteral(" is not a regular file: it is a folder."),
                                   Prompt::Icon::Warning);
        QVERIFY(f.main->start(paths));
        // Stopped so that nothing the timer drives can change the documents while they are being
        // checked.
        f.main->cycleTimer().stop();
        // Objects given to deleteLater go only when an event loop gets to them, and the test does
        // not return to one here. Sending the deferred deletes by hand finishes off the closed
        // page before the windows are listed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(captions(f), expected);
        QCOMPARE(f.active()->caption(), expected.last());
        if (!pageText.isEmpty())
            QCOMPARE(f.doc(1)->editor()->text(), pageText);
        // The recent list is newest first, so the last path given is at its head. The row that
        // opens nothing skips this.
        if (expected.contains(dir.filePath(QStringLiteral("a.txt"))))
            QCOMPARE(f.main->recentFiles()->list().first(), paths.last());
        VERIFY_PROMPTS(f);
        f.discardAll();
    }

    void openFilesGoesThroughOpen_data()
    {
        // In the messages column "@" stands for the temporary folder with its slash, and each
        // entry is only the beginning of the expected text.
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("one") << 16 << QStringList{"a.txt"} << QStringList{"a.txt"} << QStringList{};
        QTest::newRow("already open, once in the list") << 16 << QStringList{"a.txt", "a.txt"} << QStringList{"a.txt"}
                                                        << QStringList{"@a.txt is already open!"};
        QTest::newRow("a folder is an error, the rest opens") << 16 << QStringList{"sub", "b.txt"} << QStringList{"b.txt"}
                                                              << QStringList{"Cannot open @sub"};
        QTest::newRow("a new name opens empty") << 16 << QStringList{"new.txt"} << QStringList{"new.txt"} << QStringList{};
        // The untitled page counts towards the limit: with 3, a.txt and b.txt fit beside it and
        // c.txt brings the message.
        QTest::newRow("stops at the window limit") << 3 << QStringList{"a.txt", "b.txt", "c.txt"}
                                                   << QStringList{"a.txt", "b.txt"}
                                                   << QStringList{"Maximum number of files open!"};
    }

    void openFilesGoesThroughOpen()
    {
        QFETCH(int, limit);
        QFETCH(QStringList, names);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, messages);
        for (const char *n : {"a.txt", "b.txt", "c.txt"})
            file(QLatin1String(n));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        QStringList paths;
        for (const QString &n : names)
            paths << dir.filePath(n);

        AppFixture f;
        settings().update([limit](Settings &s) { s.maxOpenFiles = limit; });
        // Minimized first, so that the checks at the end can tell whether openFiles brings the
        // window back.
        f.main->showMinimized();
        f.main->openFiles(paths);
        f.main->cycleTimer().stop();

        // The fixture has already started here, so the untitled page stays and comes first in the
        // list.
        QStringList expected{FilePaths::untitledCaption(1)};
        for (const QString &n : opened)
            expected << dir.filePath(n);
        QCOMPARE(captions(f), expected);
        // The list is newest first, so its head is reversed to match the opening order: after
        // a.txt and b.txt it reads b, a and becomes a, b. Taking only as many entries as were
        // opened keeps older ones out of the comparison.
        QStringList recent = f.main->recentFiles()->list().mid(0, opened.size());
        std::reverse(recent.begin(), recent.end());
        QCOMPARE(recent, expected.mid(1));
        // The count is checked before the loop indexes into the recorded messages, so a missing
        // one fails here instead of reading past the end.
        QCOMPARE(f.script.messages.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i) {
            const QString text = QString(messages.at(i)).replace(QLatin1Char('@'), dir.path() + QLatin1Char('/'));
            QVERIFY2(f.script.messages.at(i).text.startsWith(text), qPrintable(f.script.messages.at(i).text));
        }
        // Brought back from the task bar.
        QVERIFY(!f.main->isMinimized());
        QVERIFY(f.main->isVisible());
    }

    // Menu items with a standard command show the desktop theme's icon.
    void menusFollowTheIconTheme()
    {
        QTemporaryDir themes;
        const QString theme = themes.filePath(QStringLiteral("probe"));
        QVERIFY(QDir().mkpath(theme + QStringLiteral("/16x16/actions")));
        QVERIFY(QDir().mkpath(theme + QStringLiteral("/16x16/apps")));
        // An icon theme needs this index: Qt looks for pictures in the directories it names, at
        // the sizes given for them.
        TestSupport::writeFile(theme + QStringLiteral("/index.theme"),
                               "[Icon Theme]\nName=probe\nDirectories=16x16/actions,16x16/apps\n\n"
                               "[16x16/actions]\nSize=16\n\n[16x16/apps]\nSize=16\n");
        // Each name expected in the two tables below must be listed here, or the probe theme would
        // have no picture for it.
        const QStringList names{"document-new", "document-open", "document-save", "document-save-as", "document-print",
                                "application-exit", "edit-undo", "edit-cut", "edit-copy", "edit-paste", "edit-delete",
                                "edit-select-all", "edit-find", "edit-find-replace", "help-contents", "help-about"};
        QImage pixel(16, 16, QImage::Format_ARGB32);
        pixel.fill(Qt::red);
        for (const QString &n : names)
            QVERIFY(pixel.save(theme + QStringLiteral("/16x16/actions/") + n + QStringLiteral(".png")));
        QVERIFY(pixel.save(theme + QStringLiteral("/16x16/apps/jotwell.png")));
        // The search path and theme name are set before the fixture builds its menus, so that the
        // icons are looked up in the probe theme.
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("probe"));

        AppFixture f;
        const AppActions &a = f.main->actions();
        const QList<QPair<QAction *, QString>> appItems{
            {a.newFile, "document-new"}, {a.open, "document-open"}, {a.exit, "application-exit"},
            {a.helpContents, "help-contents"}, {a.about, "help-about"}};
        // An icon taken from a theme carries the name it was asked for, while one loaded from a
        // picture file does not. Comparing names therefore shows the source without looking at
        // pixels.
        for (const auto &[action, name] : appItems)
            QCOMPARE(action->icon().name(), name);
        const QList<QPair<const char *, QString>> docItems{
            {"mnuFileSave", "document-save"}, {"mnuFileSaveAs", "document-save-as"}, {"mnuFilePrint", "document-print"},
            {"mnuEditUndo", "edit-undo"}, {"mnuEditCut", "edit-cut"}, {"mnuEditCopy", "edit-copy"},
            {"mnuEditPaste", "edit-paste"}, {"mnuEditDelete", "edit-delete"}, {"mnuEditSelectAll", "edit-select-all"},
            {"mnuSearchFind", "edit-find"}, {"mnuSearchReplace", "edit-find-replace"}, {"mnuPopupCut", "edit-cut"}};
        for (const auto &[item, name] : docItems) {
            QAction *action = f.doc(1)->item(QLatin1String(item));
            // Stops at an item that was not found, and prints its name, before the pointer is
            // used.
            QVERIFY2(action, item);
            QCOMPARE(action->icon().name(), name);
        }
        QCOMPARE(f.main->windowIcon().name(), QStringLiteral("jotwell"));
    }

    // Without a theme that has them, the bundled pictures stand in.
    void bundledIconsWithoutATheme()
    {
        // A theme name with nothing behind it makes the lookup fail, so an icon that is not null
        // must come from the fallback.
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        AppFixture f;
        QVERIFY(!f.main->actions().newFile->icon().isNull());
        QVERIFY(!f.doc(1)->item(QStringLiteral("mnuFileSave"))->icon().isNull());
        QVERIFY(!f.main->windowIcon().isNull());
    }
};

JOTWELL_TEST_MAIN(tst_openfiles)

#include "tst_openfiles.moc"
