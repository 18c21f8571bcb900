/*
 * Checks which paths RecentFileStore lists, in what order, and which keys that leaves in the
 * settings file. Paths go in through remember or add and come back through list(), newest first,
 * while storedKeys reads the file itself. Positions count from 1. The stores share one file, so it
 * is cleared before each test.
 */
#include "TestSupport.h"

#include "core/RecentFileStore.h"

#include <QSettings>
#include <QSignalSpy>

// The recent-file list as stored; the menus that show it are in tst_recentmenu.
namespace {
// Bypasses the store, so a key left behind by a dropped entry would show up here.
QStringList storedKeys()
{
    QSettings s(TestSupport::recentFile(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Recent Files"));
    return s.childKeys();
}
} // namespace

class tst_recentfiles : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSupport::clearStore(); }

    void keepsTheLastFourNewestFirst()
    {
        RecentFileStore store;
        QSignalSpy changed(&store, &RecentFileStore::changed);
        for (const char *name : {"/tmp/1.txt", "/tmp/2.txt", "/tmp/3.txt", "/tmp/4.txt", "/tmp/5.txt"})
            store.remember(QString::fromLatin1(name));
        QCOMPARE(store.list(), (QStringList{"/tmp/5.txt", "/tmp/4.txt", "/tmp/3.txt", "/tmp/2.txt"}));
        QCOMPARE(storedKeys(), (QStringList{"RecentFile1", "RecentFile2", "RecentFile3", "RecentFile4"}));
        // One signal for each remember, including the fifth, which pushes /tmp/1.txt out.
        QCOMPARE(changed.size(), 5);
        // A listed file used again moves to the top; nothing is duplicated.
        store.remember(QStringLiteral("/tmp/3.txt"));
        QCOMPARE(store.list(), (QStringList{"/tmp/3.txt", "/tmp/5.txt", "/tmp/4.txt", "/tmp/2.txt"}));
        // Every store reads the same file.
        QCOMPARE(RecentFileStore().list(), store.list());
    }

    void letterCaseMakesADifferentEntry()
    {
        RecentFileStore store;
        store.remember(QStringLiteral("/tmp/Notes.txt"));
        store.remember(QStringLiteral("/tmp/notes.txt"));
        QCOMPARE(store.list(), (QStringList{"/tmp/notes.txt", "/tmp/Notes.txt"}));
    }

    void removedEntryLetsTheOthersMoveUp()
    {
        RecentFileStore store;
        const QStringList four{"/tmp/a.txt", "/tmp/b.txt", "/tmp/c.txt", "/tmp/d.txt"};
        // Each added path goes to the top, so adding d, c, b, a gives the list a, b, c, d.
        for (auto it = four.crbegin(); it != four.crend(); ++it)
            store.add(*it);
        QCOMPARE(store.list(), four);
        store.remove(2);
        QCOMPARE(store.list(), (QStringList{four[0], four[2], four[3]}));
        QCOMPARE(storedKeys().size(), 3);
        store.moveToTop(3);
        QCOMPARE(store.list(), (QStringList{four[3], four[0], four[2]}));
        // The rest move up after each removal, so position 1 names a new entry every time.
        store.remove(1);
        store.remove(1);
        store.remove(1);
        QVERIFY(store.list().isEmpty());
        QVERIFY(storedKeys().isEmpty());
    }

    void pathWithAnAmpersandIsKeptAsItIs()
    {
        RecentFileStore store;
        store.remember(QStringLiteral("/tmp/R&D/plan.txt"));
        QCOMPARE(store.list(), QStringList{"/tmp/R&D/plan.txt"});
        QCOMPARE(store.indexOf(QStringLiteral("/tmp/R&D/plan.txt")), 1);
        // 0 means not listed: a path with its ampersand doubled is a different path.
        QCOMPARE(store.indexOf(QStringLiteral("/tmp/R&&D/plan.txt")), 0);
    }
};

JOTWELL_CORE_TEST_MAIN(tst_recentfiles)
#include "tst_recentfiles.moc"
