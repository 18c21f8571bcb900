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

    static QStringList captions(const AppFixture &f)
    {
        QStringList out;
        for (DocumentWindow *w : f.documents()->documents())
            out << w->caption();
        return out;
    }

private slots:
    void cleanup() { QIcon::setThemeName(QString()); }

    void startUpOpensTheFilesAfterTheFirstDocument()
    {
        const QString a = file(QStringLiteral("a.txt"), "alpha\n");
        const QString b = file(QStringLiteral("b c.txt"), "beta\n");
        AppFixture f(false);
        QVERIFY(f.main->start({a, b}));
        f.main->cycleTimer().stop();
        QCOMPARE(captions(f), (QStringList{FilePaths::untitledCaption(1), a, b}));
        QCOMPARE(f.doc(2)->editor()->text(), QStringLiteral("alpha\n"));
        QCOMPARE(f.active(), f.doc(3));
        QCOMPARE(f.main->recentFiles()->list().mid(0, 2), (QStringList{b, a}));
        VERIFY_PROMPTS(f);
    }

    void openFilesGoesThroughOpen_data()
    {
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
        f.main->showMinimized();
        f.main->openFiles(paths);
        f.main->cycleTimer().stop();

        QStringList expected{FilePaths::untitledCaption(1)};
        for (const QString &n : opened)
            expected << dir.filePath(n);
        QCOMPARE(captions(f), expected);
        QStringList recent = f.main->recentFiles()->list().mid(0, opened.size());
        std::reverse(recent.begin(), recent.end());
        QCOMPARE(recent, expected.mid(1));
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
        TestSupport::writeFile(theme + QStringLiteral("/index.theme"),
                               "[Icon Theme]\nName=probe\nDirectories=16x16/actions,16x16/apps\n\n"
                               "[16x16/actions]\nSize=16\n\n[16x16/apps]\nSize=16\n");
        const QStringList names{"document-new", "document-open", "document-save", "document-save-as", "document-print",
                                "application-exit", "edit-undo", "edit-cut", "edit-copy", "edit-paste", "edit-delete",
                                "edit-select-all", "edit-find", "edit-find-replace", "help-contents", "help-about"};
        QImage pixel(16, 16, QImage::Format_ARGB32);
        pixel.fill(Qt::red);
        for (const QString &n : names)
            QVERIFY(pixel.save(theme + QStringLiteral("/16x16/actions/") + n + QStringLiteral(".png")));
        QVERIFY(pixel.save(theme + QStringLiteral("/16x16/apps/jotwell.png")));
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("probe"));

        AppFixture f;
        const AppActions &a = f.main->actions();
        const QList<QPair<QAction *, QString>> appItems{
            {a.newFile, "document-new"}, {a.open, "document-open"}, {a.exit, "application-exit"},
            {a.helpContents, "help-contents"}, {a.about, "help-about"}};
        for (const auto &[action, name] : appItems)
            QCOMPARE(action->icon().name(), name);
        const QList<QPair<const char *, QString>> docItems{
            {"mnuFileSave", "document-save"}, {"mnuFileSaveAs", "document-save-as"}, {"mnuFilePrint", "document-print"},
            {"mnuEditUndo", "edit-undo"}, {"mnuEditCut", "edit-cut"}, {"mnuEditCopy", "edit-copy"},
            {"mnuEditPaste", "edit-paste"}, {"mnuEditDelete", "edit-delete"}, {"mnuEditSelectAll", "edit-select-all"},
            {"mnuSearchFind", "edit-find"}, {"mnuSearchReplace", "edit-find-replace"}, {"mnuPopupCut", "edit-cut"}};
        for (const auto &[item, name] : docItems) {
            QAction *action = f.doc(1)->item(QLatin1String(item));
            QVERIFY2(action, item);
            QCOMPARE(action->icon().name(), name);
        }
        QCOMPARE(f.main->windowIcon().name(), QStringLiteral("jotwell"));
    }

    // Without a theme that has them, the bundled pictures stand in.
    void bundledIconsWithoutATheme()
    {
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        AppFixture f;
        QVERIFY(!f.main->actions().newFile->icon().isNull());
        QVERIFY(!f.doc(1)->item(QStringLiteral("mnuFileSave"))->icon().isNull());
        QVERIFY(!f.main->windowIcon().isNull());
    }
};

JOTWELL_TEST_MAIN(tst_openfiles)

#include "tst_openfiles.moc"
