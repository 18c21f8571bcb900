/*
 * Checks that the recent-file store, its saved keys and the menus showing it stay in step, in the
 * main window and in each document. A menu's items are read into an array of five: index 0 is the
 * separator, 1 to 4 are the entries, newest first. The two recentItems overloads fill that array
 * and shown() turns it into strings to compare. Files enter the list through Open, through a save
 * under a new name, or directly through the store.
 */
#include "AppFixture.h"

#include "app/AppActions.h"
#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "core/RecentFileStore.h"
#include "documents/DocumentWindow.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>

// The recent-file items of the menus: the main window's, and each document's File menu.
namespace {
using RecentItems = std::array<QAction *, 5>;

// Gives the visible entries from 1 to 4 and leaves out the separator. An enabled item yields the
// path in its data, since its text may have doubled ampersands; a disabled one yields its text in
// parentheses, so the placeholder reads "(Recent File)".
QStringList shown(const RecentItems &items)
{
    QStringList out;
    for (int i = 1; i <= 4; ++i)
        if (items[i]->isVisible())
            out << (items[i]->isEnabled() ? items[i]->data().toString() : QStringLiteral("(") + items[i]->text() + ")");
    return out;
}

RecentItems recentItems(const AppFixture &f) { return f.main->actions().recentFiles; }

RecentItems recentItems(const DocumentWindow *doc)
{
    // The braces set all five pointers to null, which lets the loop further down notice an item
    // that was not found.
    RecentItems items{};
    for (QAction *a : doc->menuBarMenus().first()->actions())
        for (int i = 0; i <= 4; ++i)
            if (a->objectName() == QStringLiteral("mnuRecentFile") + QString::number(i))
                items[i] = a;
    // QVERIFY returns without a value and cannot be used in a function that returns one, so a
    // missing item ends the run through qFatal.
    for (QAction *a : items)
        if (!a)
            qFatal("a recent-file item is missing from the File menu");
    return items;
}

QStringList storedKeys()
{
    QSettings s(TestSupport::recentFile(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Recent Files"));
    return s.childKeys();
}
} // namespace

class tst_recentmenu : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Creates the file only if it does not exist, so a second call just gives the path. After a
    // file has been removed, it makes it anew.
    QString file(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.exists() && f.open(QIODevice::WriteOnly))
            f.write("x");
        return path;
    }

    // The dialog's answer must be queued before the command runs, because the command asks for it
    // at once.
    void open(AppFixture &f, const QString &path)
    {
        f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Open Text File"), path);
        f.documents()->openFileCommand();
    }

private slots:
    void init() { TestSupport::clearStore(); }

    void emptyListShowsThePlaceholder()
    {
        AppFixture f;
        QCOMPARE(shown(recentItems(f)), QStringList{"(Recent File)"});
        QCOMPARE(shown(recentItems(f.doc(1))), QStringList{"(Recent File)"});
        QVERIFY(recentItems(f)[0]->isSeparator());
    }

    void keepsTheLastFourNewestFirstInEveryMenu()
    {
        AppFixture f;
        // The start page and five files need six windows, more than the 4 allowed with a cleared
        // store.
        settings().update([](Settings &s) { s.maxOpenFiles = 16; });
        const QStringList names{"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"};
        for (const QString &n : names)
            open(f, file(n));
        // 1.txt, the oldest of the five, has dropped off the end.
        const QStringList expected{file("5.txt"), file("4.txt"), file("3.txt"), file("2.txt")};
        QCOMPARE(f.main->recentFiles()->list(), expected);
        QCOMPARE(storedKeys(), (QStringList{"RecentFile1", "RecentFile2", "RecentFile3", "RecentFile4"}));
        QCOMPARE(shown(recentItems(f)), expected);
        for (int slot = 1; slot <= 6; ++slot)
            QCOMPARE(shown(recentItems(f.doc(slot))), expected);

        // A listed file opened again moves to the top; nothing is duplicated.
        f.doc(4)->close(); // 3.txt
        open(f, file("3.txt"));
        // From 5, 4, 3, 2 the order becomes 3, 5, 4, 2: only the reopened file changes its place.
        QCOMPARE(f.main->recentFiles()->list(), (QStringList{file("3.txt"), file("5.txt"), file("4.txt"), file("2.txt")}));
        VERIFY_PROMPTS(f);
    }

    void savingUnderANewNameAddsItAtTheTop()
    {
        AppFixture f;
        f.main->recentFiles()->remember(file("old.txt"));
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), dir.filePath("new.txt"));
        f.doc(1)->save();
        QCOMPARE(f.main->recentFiles()->list(), (QStringList{dir.filePath("new.txt"), file("old.txt")}));
        VERIFY_PROMPTS(f);
    }

    void missingEntryIsRemovedAndTheOthersMoveUp()
    {
        AppFixture f;
        const QStringList four{file("a.txt"), file("b.txt"), file("c.txt"), dir.filePath("gone.txt")};
        // Each add goes to the top, so adding backwards leaves a.txt first and gone.txt at item 4.
        for (auto it = four.crbegin(); it != four.crend(); ++it)
            f.main->recentFiles()->add(*it);
        // The bottom entry is gone from disk: clicking it removes RecentFile4.
        f.script.expectMessage(four[3] + " not found!", Prompt::Icon::Warning);
        recentItems(f.doc(1))[4]->trigger();
        QCOMPARE(f.main->recentFiles()->list(), four.mid(0, 3));
        QCOMPARE(storedKeys().size(), 3);
        QCOMPARE(shown(recentItems(f.doc(1))), four.mid(0, 3));
        // Opened again later, it comes back as the newest entry.
        open(f, file("gone.txt"));
        QCOMPARE(f.main->recentFiles()->list().first(), four[3]);
        // A middle entry that disappears: the ones below it move up.
        QFile::remove(four[1]);
        f.script.expectMessage(four[1] + " not found!", Prompt::Icon::Warning);
        // The list now reads gone, a, b, c, which puts b.txt at item 3. The second document's menu
        // is used this time, so the command is tried from another window.
        recentItems(f.doc(2))[3]->trigger();
        QCOMPARE(f.main->recentFiles()->list(), (QStringList{four[3], four[0], four[2]}));
        VERIFY_PROMPTS(f);
    }

    void removingTheOnlyEntryEmptiesTheList()
    {
        AppFixture f;
        // The file is never created; add takes the path all the same, and its absence shows only
        // when the entry is chosen.
        f.main->recentFiles()->add(dir.filePath("never.txt"));
        f.script.expectMessage(dir.filePath("never.txt") + " not found!", Prompt::Icon::Warning);
        recentItems(f.doc(1))[1]->trigger();
        QVERIFY(f.main->recentFiles()->list().isEmpty());
        QVERIFY(storedKeys().isEmpty());
        QCOMPARE(shown(recentItems(f)), QStringList{"(Recent File)"});
        VERIFY_PROMPTS(f);
    }

    void pathWithAnAmpersandIsShownAsItIs()
    {
        AppFixture f;
        f.main->recentFiles()->remember(QStringLiteral("/tmp/R&D/plan.txt"));
        QCOMPARE(recentItems(f)[1]->data().toString(), QStringLiteral("/tmp/R&D/plan.txt"));
        // Qt reads a single ampersand in a menu text as a shortcut mark, so the text doubles it
        // while the data keeps the real path.
        QCOMPARE(recentItems(f)[1]->text(), QStringLiteral("/tmp/R&&D/plan.txt"));
        // Positions count from 1, like the menu items.
        QCOMPARE(f.main->recentFiles()->indexOf(QStringLiteral("/tmp/R&D/plan.txt")), 1);
    }
};

JOTWELL_TEST_MAIN(tst_recentmenu)
#include "tst_recentmenu.moc"
