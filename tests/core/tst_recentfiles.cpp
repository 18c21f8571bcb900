#include "TestSupport.h"

#include "app/frmMain.h"
#include "core/FileOpen.h"
#include "core/Notepad.h"
#include "core/RecentFiles.h"
#include "documents/frmNotePad.h"
#include "settings/ClipboardModule.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {
QStringList shown(const std::array<QAction *, 5> &items)
{
    QStringList out;
    for (int i = 1; i <= 4; ++i)
        if (items[i]->isVisible())
            out << (items[i]->isEnabled() ? RecentFiles::pathOf(items[i]) : QStringLiteral("(") + items[i]->text() + ")");
    return out;
}

QStringList storedKeys()
{
    QSettings s(TestSupport::recentFile(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Recent Files"));
    return s.childKeys();
}
} // namespace

class tst_recentfiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString file(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.exists() && f.open(QIODevice::WriteOnly))
            f.write("x");
        return path;
    }

    void open(AppFixture &f, const QString &path)
    {
        f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Open Text File"), path);
        FileOpen::OpenFileCommand();
    }

private slots:
    void init() { TestSupport::clearStore(); }

    void emptyListShowsThePlaceholder()
    {
        AppFixture f;
        QCOMPARE(shown(f.main->mnuRecentFile), QStringList{"(Recent File)"});
        QCOMPARE(shown(f.doc(1)->mnuRecentFile), QStringList{"(Recent File)"});
        QVERIFY(f.main->mnuRecentFile[0]->isSeparator());
    }

    void keepsTheLastFourNewestFirstInEveryMenu()
    {
        AppFixture f;
        AppSettings().MaxOpenFiles = 16;
        const QStringList names{"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"};
        for (const QString &n : names)
            open(f, file(n));
        const QStringList expected{file("5.txt"), file("4.txt"), file("3.txt"), file("2.txt")};
        QCOMPARE(RecentFiles::list(), expected);
        QCOMPARE(storedKeys(), (QStringList{"RecentFile1", "RecentFile2", "RecentFile3", "RecentFile4"}));
        QCOMPARE(shown(f.main->mnuRecentFile), expected);
        for (int slot = 1; slot <= 6; ++slot)
            QCOMPARE(shown(f.doc(slot)->mnuRecentFile), expected);

        // A listed file opened again moves to the top; nothing is duplicated.
        f.doc(4)->close(); // 3.txt
        open(f, file("3.txt"));
        QCOMPARE(RecentFiles::list(), (QStringList{file("3.txt"), file("5.txt"), file("4.txt"), file("2.txt")}));
        VERIFY_PROMPTS(f);
    }

    void letterCaseMakesADifferentEntry()
    {
        AppFixture f;
        RecentFiles::RememberRecentFile(QStringLiteral("/tmp/Notes.txt"));
        RecentFiles::RememberRecentFile(QStringLiteral("/tmp/notes.txt"));
        QCOMPARE(RecentFiles::list(), (QStringList{"/tmp/notes.txt", "/tmp/Notes.txt"}));
    }

    void savingUnderANewNameAddsItAtTheTop()
    {
        AppFixture f;
        RecentFiles::RememberRecentFile(file("old.txt"));
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), dir.filePath("new.txt"));
        f.doc(1)->mnuFileSave_Click();
        QCOMPARE(RecentFiles::list(), (QStringList{dir.filePath("new.txt"), file("old.txt")}));
        VERIFY_PROMPTS(f);
    }

    void missingEntryIsRemovedAndTheOthersMoveUp()
    {
        AppFixture f;
        const QStringList four{file("a.txt"), file("b.txt"), file("c.txt"), dir.filePath("gone.txt")};
        for (auto it = four.crbegin(); it != four.crend(); ++it)
            RecentFiles::AddRecentFile(*it);
        RecentFiles::RefreshRecentMenus();
        // The bottom entry is gone from disk: clicking it removes RecentFile4.
        f.script.expectMessage(four[3] + " not found!", Prompt::Icon::Warning);
        f.doc(1)->mnuRecentFile[4]->trigger();
        QCOMPARE(RecentFiles::list(), four.mid(0, 3));
        QCOMPARE(storedKeys().size(), 3);
        QCOMPARE(shown(f.doc(1)->mnuRecentFile), four.mid(0, 3));
        // Opened again later, it comes back as the newest entry.
        open(f, file("gone.txt"));
        QCOMPARE(RecentFiles::list().first(), four[3]);
        // A middle entry that disappears: the ones below it move up.
        QFile::remove(four[1]);
        f.script.expectMessage(four[1] + " not found!", Prompt::Icon::Warning);
        f.doc(2)->mnuRecentFile[3]->trigger();
        QCOMPARE(RecentFiles::list(), (QStringList{four[3], four[0], four[2]}));
        VERIFY_PROMPTS(f);
    }

    void removingTheOnlyEntryEmptiesTheList()
    {
        AppFixture f;
        RecentFiles::AddRecentFile(dir.filePath("never.txt"));
        RecentFiles::RefreshRecentMenus();
        f.script.expectMessage(dir.filePath("never.txt") + " not found!", Prompt::Icon::Warning);
        f.doc(1)->mnuRecentFile[1]->trigger();
        QVERIFY(RecentFiles::list().isEmpty());
        QVERIFY(storedKeys().isEmpty());
        QCOMPARE(shown(f.main->mnuRecentFile), QStringList{"(Recent File)"});
        VERIFY_PROMPTS(f);
    }

    void pathWithAnAmpersandIsShownAsItIs()
    {
        AppFixture f;
        RecentFiles::RememberRecentFile(QStringLiteral("/tmp/R&D/plan.txt"));
        QCOMPARE(RecentFiles::pathOf(f.main->mnuRecentFile[1]), QStringLiteral("/tmp/R&D/plan.txt"));
        QCOMPARE(f.main->mnuRecentFile[1]->text(), QStringLiteral("/tmp/R&&D/plan.txt"));
        QCOMPARE(RecentFiles::RecentMenuIndexOf(QStringLiteral("/tmp/R&D/plan.txt")), 1);
    }
};

JOTWELL_TEST_MAIN(tst_recentfiles)
#include "tst_recentfiles.moc"
