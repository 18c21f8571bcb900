/*
 * Runs real saves in temporary folders and then checks what is on disk: the document, its backup,
 * staged files and recovery copies. Most tests come in pairs, where a slot ending in _data
 * supplies rows and the slot of the same name fetches them, saves through FileSaver and compares
 * contents and folder listings. The helpers above the class set up hard conditions such as a tiny
 * file system, a folder that refuses new files, or a save stalled halfway in a child process.
 * Scope guards undo these conditions before the temporary folder is deleted, so the order in which
 * guards and folders are declared matters. The recovery tests share one folder under
 * XDG_STATE_HOME and therefore compare it with a listing taken beforehand.
 */
#include "TestSupport.h"

#include "core/FilePaths.h"
#include "core/FileSaver.h"
#include "core/RecoveryCopies.h"
#include "core/TextSource.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <atomic>
#include <csignal>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A small file system of its own at dir (root only); unmounted when the guard goes.
bool mountSmall(const QString &dir, const char *size = "size=64k")
{
    // The user check comes first, so an ordinary user never starts mount at all. QProcess::execute
    // returns the exit code, or a negative number when the program cannot start or crashes, so
    // only a clean exit counts as mounted and callers skip their test otherwise.
    return geteuid() == 0 && QProcess::execute("mount", {"-t", "tmpfs", "-o", size, "tmpfs", dir}) == 0;
}

// Makes folder refuse new files while its files stay writable: no write
// permission, or for root (who ignores permissions) the immutable flag.
bool lockFolder(const QString &folder)
{
    // Read and execute permission still let the folder be listed and its files be opened; only
    // adding or removing names needs the missing write permission.
    if (geteuid() != 0)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    else if (QProcess::execute("chattr", {"+i", folder}) != 0)
        return false;
    // The attempt to create a file decides the result, not the calls above. A file system that
    // ignores permissions or the flag therefore leads to a skipped test instead of a misleading
    // failure.
    QFile probe(folder + "/probe");
    return !probe.open(QIODevice::WriteOnly);
}

// Also runs when lockFolder failed, because its caller sets up the guard before locking. Without
// it QTemporaryDir could not delete the folder's content.
void unlockFolder(const QString &folder)
{
    // The flag has to go first: while a folder is immutable, changing its permissions fails even
    // for root.
    if (geteuid() == 0)
        QProcess::execute("chattr", {"-i", folder});
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Reads the environment on each call, so the result follows a test that points XDG_STATE_HOME
// somewhere else.
QString recoveryFolder() { return qEnvironmentVariable("XDG_STATE_HOME") + "/jotwell/recovery"; }

// Bare names in QDir's default name order, which lets two listings be compared directly. A folder
// that does not exist gives an empty list.
QStringList recoveryFiles() { return QDir(recoveryFolder()).entryList(QDir::Files); }

// The backups staged for notes.bak in folder, as a save names them.
QStringList stagedBackups(const QString &folder)
{
    // Exactly six ASCII letters or digits after the dot, anchored at both ends: notes.bak.aZ09xY
    // matches, notes.bak.abc12 and notes.bak itself do not. The name is fixed, so this serves only
    // tests that save notes.txt with the extension replaced.
    static const QRegularExpression staged(QStringLiteral("^notes\\.bak\\.[A-Za-z0-9]{6}$"));
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(staged);
}

// Every name under folder, relative to it, sorted.
QStringList entriesUnder(const QString &folder)
{
    // Hidden and System are asked for so that dot files, pipes and broken links show up too; a
    // stray file of such a kind would otherwise go unnoticed. The iterator promises no order,
    // hence the sort before callers compare.
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

bool sameFileSystem(const QString &a, const QString &b)
{
    // The device number tells file systems apart. If either path cannot be examined the answer is
    // false, the same as for two different file systems.
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev;
}

// Hands out its first part, then says so on the pipe tell and waits to be
// killed: a save cut off in the middle of its write.
class StallingSource : public TextSource {
public:
    // The descriptor is borrowed: the test that made the pipe closes it.
    explicit StallingSource(int tell) : m_tell(tell) {}
    // Does not reset m_given, so after a rewind the next call stalls instead of handing out the
    // part again.
    void rewind() override {}
    // Never returns false, so the save reading from it cannot reach the end of its text and
    // finish. The first call supplies the part; the second one signals and blocks.
    bool next(QString &part) override
    {
        if (!m_given) {
            m_given = true;
            part = QStringLiteral("the first half of the new text");
            return true;
        }
        // One byte is enough to wake the poll in the parent. It is sent on the second call, when
        // the saver has already taken the first part and is asking for more.
        const char stalled = 's';
        // Leaves by _exit because this runs in a forked child: normal unwinding or exit handlers
        // would act on the parent's copies, such as its temporary folder.
        if (::write(m_tell, &stalled, 1) != 1)
            ::_exit(1);
        // pause returns after a handled signal, so the loop keeps the process stalled until
        // SIGKILL ends it.
        for (;;)
            ::pause();
    }

private:
    int m_tell;
    bool m_given = false;
};

// A file, folder or link named like a staged file, as a test row asks.
bool makeFixture(const QString &path, const QString &kind, const QString &linkTarget)
{
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    // The target is written first, so the link points at a real file whose content can show later
    // whether a clean-up followed the link.
    if (kind == QLatin1String("link"))
        return QFile::link(TestSupport::writeFile(linkTarget, "the user's"), path);
    return QFile::exists(TestSupport::writeFile(path, "left behind"));
}

} // namespace

// QtTest runs each _data slot before its test and then calls the test once per row. A failed check
// or a skip returns from the slot at once, which is why clean-up sits in guards and destructors
// and not at the end of a test.
class tst_backup : public QObject {
    Q_OBJECT
private slots:
    // Mode 2 cuts four characters whatever they are and then adds .bak. For page.html that removes
    // "html" and leaves "page.", giving page..bak; README becomes RE.bak. An empty expected name
    // means no backup is made.
    void backupName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("backupDir");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mode 2 replaces a three-letter extension") << "/docs/notes.txt" << 2 << "" << "/docs/notes.bak";
        QTest::newRow("mode 2 cuts four characters of a longer one") << "/docs/page.html" << 2 << "" << "/docs/page..bak";
        QTest::newRow("mode 2 cuts four characters of no extension") << "/docs/README" << 2 << "" << "/docs/RE.bak";
        QTest::newRow("mode 2 into the backup folder") << "/docs/notes.txt" << 2 << "/backup/" << "/backup/notes.bak";
        QTest::newRow("mode 2, folder, no extension") << "/docs/README" << 2 << "/backup/" << "/backup/RE.bak";
        QTest::newRow("mode 3 appends") << "/docs/notes.txt" << 3 << "" << "/docs/notes.txt.bak";
        QTest::newRow("mode 3 ignores the backup folder") << "/docs/notes.txt" << 3 << "/backup/" << "/docs/notes.txt.bak";
        QTest::newRow("mode 1 makes none") << "/docs/notes.txt" << 1 << "" << "";
        QTest::newRow("unknown mode makes none") << "/docs/notes.txt" << 7 << "" << "";
    }

    void backupName()
    {
        QFETCH(QString, path);
        QFETCH(int, mode);
        QFETCH(QString, backupDir);
        QFETCH(QString, expected);
        // The rows carry plain integers, so the cast can also pass 7, for which the name must come
        // out empty just as in mode 1.
        QCOMPARE(FileSaver::backupNameOf(path, BackupPolicy{BackupMode(mode), backupDir}), expected);
    }

    void saveKeepsOneBackupGeneration_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("useBackupDir");
        QTest::addColumn<QString>("backupName");
        QTest::newRow("no backup") << 1 << false << "";
        QTest::newRow("replace extension") << 2 << false << "notes.bak";
        QTest::newRow("replace extension, backup folder") << 2 << true << "saved/notes.bak";
        QTest::newRow("append") << 3 << false << "notes.txt.bak";
        QTest::newRow("append, backup folder unused") << 3 << true << "notes.txt.bak";
    }

    void saveKeepsOneBackupGeneration()
    {
        QFETCH(int, mode);
        QFETCH(bool, useBackupDir);
        QFETCH(QString, backupName);
        QTemporaryDir dir;
        // Made for every row, also where no backup should go there, so that a backup landing in
        // the wrong folder appears in the combined listings below.
        QVERIFY(QDir(dir.path()).mkdir("saved"));
        const QString path = dir.filePath("notes.txt");
        const BackupPolicy policy{BackupMode(mode), useBackupDir ? dir.filePath("saved") + "/" : QString()};
        auto save = [&](const char *text) { return FileSaver::save(path, QString::fromLatin1(text), TextFormat(), policy); };

        // First save of a new file: nothing to back up.
        SaveResult r = save("first");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(TestSupport::readFile(path), QByteArray("first"));
        QStringList all = QDir(dir.path()).entryList(QDir::Files) + QDir(dir.filePath("saved")).entryList(QDir::Files);
        QCOMPARE(all, QStringList{"notes.txt"});

        // The second save turns "first" into the backup, and the third replaces that with
        // "second". Two files in total then prove that "first" is gone and no staged file remains.
        QVERIFY(save("second").ok);
        QVERIFY(save("third").ok);
        QCOMPARE(TestSupport::readFile(path), QByteArray("third"));
        all = QDir(dir.path()).entryList(QDir::Files) + QDir(dir.filePath("saved")).entryList(QDir::Files);
        if (backupName.isEmpty()) {
            QCOMPARE(all, QStringList{"notes.txt"});
        } else {
            QCOMPARE(all.size(), 2);
            QCOMPARE(TestSupport::readFile(dir.filePath(backupName)), QByteArray("second"));
        }
    }

    // A missing backup folder counts as no backup possible: the save goes ahead and reports no
    // error, and the folder is not needed for success. The old text is simply replaced. Compare
    // the full backup folder in the next test, which does stop the save.
    void backupThatCannotBeMadeStillSaves()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("notes.txt");
        TestSupport::writeFile(path, "old");
        const BackupPolicy policy{BackupMode::ReplaceExtension, dir.filePath("missing") + "/"};
        const SaveResult r = FileSaver::save(path, QStringLiteral("new"), TextFormat(), policy);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.error.isEmpty());
        QCOMPARE(TestSupport::readFile(path), QByteArray("new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"notes.txt"});
    }

    // Across file systems a rename turns into a copy; a full backup folder must
    // stop the save with the reason, the file and the older backup untouched.
    void backupOnAFullFileSystemStopsTheSave()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("saved"));
        const QString saved = dir.filePath("saved");
        if (!mountSmall(saved))
            QSKIP("mounting a small file system needs root");
        // Declared after dir and so destroyed before it: the unmount has to happen before
        // QTemporaryDir removes the tree, as a mount point in use cannot be deleted.
        auto unmount = qScopeGuard([&] { QProcess::execute("umount", {saved}); });
        const QString path = dir.filePath("notes.txt");
        // 9 bytes times 20000 is 180000, well over the 65536 bytes of the mounted folder. The
        // document itself lies outside the mount, so only the backup copy runs out of room.
        const QByteArray old = QByteArray("old line\n").repeated(20000);
        TestSupport::writeFile(path, old);
        TestSupport::writeFile(saved + "/notes.bak", "older");
        const BackupPolicy policy{BackupMode::ReplaceExtension, saved + "/"};
        const SaveResult r = FileSaver::save(path, QStringLiteral("new"), TextFormat(), policy);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains("No space left on device") && r.error.contains(saved + "/notes.bak"), qPrintable(r.error));
        QCOMPARE(TestSupport::readFile(path), old);
        QCOMPARE(TestSupport::readFile(saved + "/notes.bak"), QByteArray("older"));
        // Only the older backup may be listed, so the unfinished copy has to be removed when the
        // save gives up.
        QCOMPARE(QDir(saved).entryList(QDir::Files), QStringList{"notes.bak"});

        // With room for it the copy is made and whole.
        TestSupport::writeFile(path, "small old");
        // The same policy now succeeds because "small old" takes 9 bytes. This also shows that the
        // refused save did not leave the small file system filled up.
        QVERIFY(FileSaver::save(path, QStringLiteral("new"), TextFormat(), policy).ok);
        QCOMPARE(TestSupport::readFile(path), QByteArray("new"));
        QCOMPARE(TestSupport::readFile(saved + "/notes.bak"), QByteArray("small old"));
        QCOMPARE(QDir(saved).entryList(QDir::Files), QStringList{"notes.bak"});
    }

    // The file is never moved away to make its backup: someone watching the
    // path during saves always finds it.
    void pathNeverGoesMissingDuringABackupSave_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("replace extension") << 2;
        QTest::newRow("append") << 3;
    }

    void pathNeverGoesMissingDuringABackupSave()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath("notes.txt");
        // 23 characters times 400000 makes about 9.2 MB, so each save lasts long enough for the
        // watcher to look many times while it is under way.
        const QString large = QStringLiteral("a line of the document\n").repeated(400000);
        TestSupport::writeFile(path, "first");
        const BackupPolicy policy{BackupMode(mode), QString()};
        std::atomic<bool> saving{true};
        std::atomic<int> missing{0};
        // Encoded before the thread starts, so the loop makes one plain system call per look and a
        // short gap is more likely to be caught.
        const QByteArray name = QFile::encodeName(path);
        std::thread watcher([&] {
            while (saving)
                if (::access(name.constData(), F_OK) != 0)
                    ++missing;
        });
        // The result is collected and checked after the join. A QVERIFY inside the loop would
        // return while the thread is still joinable, and destroying such a std::thread terminates
        // the program.
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i)
            ok = FileSaver::save(path, large + QString::number(i), TextFormat(), policy).ok;
        // Must be cleared before the join, or the watcher would loop for good and the join never
        // return.
        saving = false;
        watcher.join();
        QVERIFY(ok);
        QCOMPARE(missing.load(), 0);
        // The loop index is the last character of each text: the file holds the save numbered 3
        // and the backup the one before it, numbered 2.
        QCOMPARE(TestSupport::readFile(path), (large + "3").toUtf8());
        QCOMPARE(TestSupport::readFile(FileSaver::backupNameOf(path, policy)), (large + "2").toUtf8());
    }

    // The older backup goes only once the new text is written.
    void failedWriteKeepsTheOlderBackup_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("replace extension") << 2;
        QTest::newRow("append") << 3;
    }

    void failedWriteKeepsTheOlderBackup()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        // Here the whole folder is the small file system, so the document, its backup and the
        // staged new text share the 64k.
        if (!mountSmall(dir.path()))
            QSKIP("mounting a small file system needs root");
        auto unmount = qScopeGuard([&] { QProcess::execute("umount", {dir.path()}); });
        const QString path = dir.filePath("notes.txt");
        const BackupPolicy policy{BackupMode(mode), QString()};
        const QString backup = FileSaver::backupNameOf(path, policy);
        TestSupport::writeFile(path, "old");
        TestSupport::writeFile(backup, "older");
        // 13 bytes times 10000 is 130000, about twice the space there is, so the write has to fail
        // partway through.
        const SaveResult r = FileSaver::save(path, QStringLiteral("does not fit\n").repeated(10000), TextFormat(), policy);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains("No space left on device"), qPrintable(r.error));
        QCOMPARE(TestSupport::readFile(path), QByteArray("old"));
        QCOMPARE(TestSupport::readFile(backup), QByteArray("older"));
        // Two entries are the document and its older backup; a third would be a staged file the
        // failed save left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    // A pipe in the file's place is neither waited on nor written to: the
    // save says why, at once, whatever the backup mode.
    void saveOverAPipeIsRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("no backup") << int(BackupMode::None);
        QTest::newRow("backup") << int(BackupMode::AppendExtension);
    }
    void saveOverAPipeIsRefused()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString fifo = dir.filePath("pipe.txt");
        // Opening a pipe for writing normally blocks until someone reads from it, and nobody does
        // here, so a save that simply opened the path would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The path counts as existing, so the refusal below comes from the kind of file and not
        // from a missing one.
        QVERIFY(FilePaths::fileExists(fifo));
        const SaveResult r = FileSaver::save(fifo, QStringLiteral("text"), TextFormat{}, BackupPolicy{BackupMode(mode), QString()});
        QVERIFY(!r.ok);
        QCOMPARE(r.error, fifo + QStringLiteral(" is not a regular file."));
        // QDir lists pipes only when System is given. The single entry shows that the pipe was not
        // replaced and no backup or staged file was added.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{"pipe.txt"});
    }

    // Cutting .bak from notes.bak and adding .bak gives the same path again, so a backup would be
    // the document itself. The save succeeds without one and "old" is not kept.
    void fileNamedAsItsOwnBackupIsSavedWithout()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("notes.bak");
        TestSupport::writeFile(path, "old");
        QVERIFY(FileSaver::save(path, QStringLiteral("new"), TextFormat(), BackupPolicy{BackupMode::ReplaceExtension, QString()}).ok);
        QCOMPARE(TestSupport::readFile(path), QByteArray("new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"notes.bak"});
    }

    // A killed save leaves its staged backup (a whole copy, when made across
    // file systems); the next save of the file removes it. Only that exact
    // name shape goes: anything merely alike is the user's.
    void abandonedStagedBackupsGo_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("backupFolder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::newRow("letters and digits, beside") << 2 << false << "notes.bak.aZ09xY" << "file" << true;
        QTest::newRow("linked name, beside") << 2 << false << "notes.bak.0f3e2d" << "file" << true;
        QTest::newRow("in the backup folder") << 2 << true << "notes.bak.Qw3rTy" << "file" << true;
        QTest::newRow("appended backup name") << 3 << false << "notes.txt.bak.abc123" << "file" << true;
        QTest::newRow("five marks") << 2 << false << "notes.bak.abc12" << "file" << false;
        QTest::newRow("seven marks") << 2 << false << "notes.bak.abc1234" << "file" << false;
        QTest::newRow("a mark that is no letter or digit") << 2 << false << "notes.bak.ab-123" << "file" << false;
        QTest::newRow("no dot before the marks") << 2 << false << "notes.bak_abc123" << "file" << false;
        QTest::newRow("more after the marks") << 2 << false << "notes.bak.abc123.txt" << "file" << false;
        QTest::newRow("longer name ending alike") << 2 << false << "old-notes.bak.abc123" << "file" << false;
        QTest::newRow("the document's own name") << 2 << false << "notes.txt.abc123" << "file" << false;
        QTest::newRow("another mode's backup name") << 3 << false << "notes.bak.abc123" << "file" << false;
        // The name climbs out of the backup folder, so the file lies beside the document. It stays
        // because only the folder the backups go to is searched.
        QTest::newRow("beside, backups go elsewhere") << 2 << true << "../notes.bak.abc123" << "file" << false;
        QTest::newRow("a folder of that name") << 2 << false << "notes.bak.abc123" << "folder" << false;
        QTest::newRow("a link of that name") << 2 << false << "notes.bak.abc123" << "link" << false;
        QTest::newRow("another user's") << 2 << false << "notes.bak.abc123" << "chown" << false;
    }

    void abandonedStagedBackupsGo()
    {
        QFETCH(int, mode);
        QFETCH(bool, backupFolder);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString saved = backupFolder ? dir.filePath("saved") : dir.path();
        QVERIFY(QDir().mkpath(saved));
        const QString path = dir.filePath("notes.txt");
        TestSupport::writeFile(path, "old");
        const BackupPolicy policy{BackupMode(mode), backupFolder ? saved + "/" : QString()};
        // cleanPath resolves the ".." of that row, so the path matches the names listed at the end
        // of the test.
        const QString fixture = QDir::cleanPath(saved + "/" + name);
        const QString linkTarget = dir.filePath("elsewhere.txt");
        QVERIFY(makeFixture(fixture, kind, linkTarget));
        if (kind == QLatin1String("chown")) {
            if (::geteuid() != 0)
                QSKIP("handing a file to another user needs root");
            // A numeric id other than root's is enough; the save then finds a file with a fitting
            // name but a different owner and must leave it.
            QCOMPARE(::chown(QFile::encodeName(fixture).constData(), 65534, 65534), 0);
        }

        const SaveResult r = FileSaver::save(path, QStringLiteral("new"), TextFormat(), policy);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(TestSupport::readFile(path), QByteArray("new"));
        QCOMPARE(TestSupport::readFile(FileSaver::backupNameOf(path, policy)), QByteArray("old"));
        // exists follows a link to its target, so the link test is added to count a link as
        // present even if its target had been removed.
        QCOMPARE(QFileInfo::exists(fixture) || QFileInfo(fixture).isSymLink(), !removed);
        if (kind == QLatin1String("link"))
            QCOMPARE(TestSupport::readFile(linkTarget), QByteArray("the user's"));
        // Nothing else is left: no staged file of this save either.
        const QDir top(dir.path());
        // The paths are relative to the top folder, so a backup in the backup folder is expected
        // as saved/notes.bak, with saved as an entry of its own. The list is sorted like the one
        // from entriesUnder.
        QStringList expected{"notes.txt", top.relativeFilePath(FileSaver::backupNameOf(path, policy))};
        if (!removed)
            expected << top.relativeFilePath(fixture);
        if (kind == QLatin1String("link"))
            expected << "elsewhere.txt";
        if (backupFolder)
            expected << "saved";
        expected.sort();
        QCOMPARE(entriesUnder(dir.path()), expected);
    }

    // A save that is still writing keeps its staged backup, also against a
    // save from another process; once it is killed, the next save removes it.
    void stagedBackupOfAKilledSaveGoes_data()
    {
        QTest::addColumn<bool>("acrossFileSystems");
        QTest::newRow("linked beside the file") << false;
        QTest::newRow("copied to another file system") << true;
    }

    void stagedBackupOfAKilledSaveGoes()
    {
        QFETCH(bool, acrossFileSystems);
        QTemporaryDir dir;
        // Filled only for the row across file systems. As the owner of that second folder it has
        // to live until the test ends, when the folder is deleted with it.
        std::unique_ptr<QTemporaryDir> other;
        QString saved = dir.path();
        if (acrossFileSystems) {
            other = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/jotwell-backup-XXXXXX"));
            if (!other->isValid() || sameFileSystem(other->path(), dir.path()))
                QSKIP("no second file system at /dev/shm");
            saved = other->path();
        }
        const QString path = dir.filePath("notes.txt");
        TestSupport::writeFile(path, "old");
        const BackupPolicy policy{BackupMode::ReplaceExtension, acrossFileSystems ? saved + "/" : QString()};
        auto save = [&](const char *text) { return FileSaver::save(path, QString::fromLatin1(text), TextFormat(), policy); };

        int tell[2];
        QCOMPARE(::pipe(tell), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child runs the save that never finishes. The _exit after it covers a save that
        // returns early: going on would run the rest of the test twice and delete the parent's
        // folders.
        if (child == 0) {
            StallingSource text(tell[1]);
            FileSaver::save(path, text, TextFormat(), policy);
            ::_exit(0);
        }
        // Once waitpid has collected the child, its process id may be reused, so the guard must
        // not signal it again. Until then the guard keeps an early return from leaving a stalled
        // process behind.
        bool reaped = false;
        auto stop = qScopeGuard([&] {
            if (!reaped) {
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
            }
            ::close(tell[0]);
            ::close(tell[1]);
        });
        // Waits up to ten seconds for the child's byte. The parent keeps its own write end open,
        // so a child that dies early shows up as a timeout and not as a closed pipe.
        pollfd stalled{tell[0], POLLIN, 0};
        QVERIFY2(::poll(&stalled, 1, 10000) == 1, "the saving process never started to write");
        const QStringList inUse = stagedBackups(saved);
        QCOMPARE(inUse.size(), 1);

        // This save runs while the child's is stalled. The listing must be unchanged: the child's
        // staged backup is kept and this save's own one is gone. The backup holds "old" because
        // the child had not replaced the document yet.
        QVERIFY(save("second").ok);
        QCOMPARE(stagedBackups(saved), inUse);
        QCOMPARE(TestSupport::readFile(saved + "/notes.bak"), QByteArray("old"));

        QCOMPARE(::kill(child, SIGKILL), 0);
        // Waiting makes sure the process has really ended before the next save decides whether the
        // staged file is still in use.
        QCOMPARE(::waitpid(child, nullptr, 0), child);
        reaped = true;
        // SIGKILL gives the child no chance to tidy up, so the file is still there; its removal
        // below is the work of the third save.
        QCOMPARE(stagedBackups(saved), inUse);
        QVERIFY(save("third").ok);
        QCOMPARE(stagedBackups(saved), QStringList());
        QCOMPARE(TestSupport::readFile(path), QByteArray("third"));
        QCOMPARE(TestSupport::readFile(saved + "/notes.bak"), QByteArray("second"));
    }

    // Parts of recovery copies whose making was cut off go at start-up (when
    // the leftovers are listed) and before the next copy is made; a part still
    // being written, and names merely alike, stay.
    void abandonedRecoveryPartsGo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::newRow("letters") << "aBcDeF.part" << "file" << true;
        QTest::newRow("letters and digits") << "a1B2c3.part" << "file" << true;
        QTest::newRow("five marks") << "aBcDe.part" << "file" << false;
        QTest::newRow("seven marks") << "aBcDeFg.part" << "file" << false;
        QTest::newRow("a mark that is no letter or digit") << "aBc-eF.part" << "file" << false;
        QTest::newRow("other ending") << "aBcDeF.parts" << "file" << false;
        QTest::newRow("a folder of that name") << "aBcDeF.part" << "folder" << false;
        // The name is empty because QTemporaryFile picks one when the test runs. It replaces the
        // six X by letters, so the name has the shape that is removed and only the hold protects
        // it.
        QTest::newRow("being written") << "" << "held" << false;
    }

    void abandonedRecoveryPartsGo()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString source = TestSupport::writeFile(dir.filePath("notes.txt"), "old");
        QVERIFY(QDir().mkpath(recoveryFolder()));
        const QStringList before = recoveryFiles();
        QString fixture = recoveryFolder() + "/" + name;
        // Captures fixture by reference, so it cleans up the name the held row sets later. Both
        // calls are needed, as the fixture may be a folder or a file.
        auto cleanUp = qScopeGuard([&] {
            QDir(fixture).removeRecursively();
            QFile::remove(fixture);
        });
        // Held as a copy in the making holds its part.
        QTemporaryFile held(recoveryFolder() + "/XXXXXX.part");
        if (kind == QLatin1String("held")) {
            QVERIFY(held.open());
            QVERIFY(FileSaver::holdStaged(held.handle(), held.fileName()));
            fixture = held.fileName();
        } else {
            QVERIFY(makeFixture(fixture, kind, QString()));
        }

        // Listing also sweeps the folder. The fixture must not be offered as a leftover copy in
        // any row, whether it was removed or stays.
        const QList<RecoveryCopy> copies = RecoveryCopies::leftovers();
        QVERIFY(std::none_of(copies.cbegin(), copies.cend(), [&](const RecoveryCopy &c) { return c.file == fixture; }));
        QCOMPARE(QFileInfo::exists(fixture), !removed);

        // The listing has already removed the fixture, so it is put back to show that keep sweeps
        // on its own account.
        if (removed)
            QVERIFY(makeFixture(fixture, kind, QString()));
        QString error;
        const QString copy = RecoveryCopies::keep(source, &error);
        QVERIFY2(!copy.isEmpty(), qPrintable(error));
        QCOMPARE(QFileInfo::exists(fixture), !removed);
        // The copy carries more than the content: something ending in a line break comes before
        // it, so only the end is compared.
        QVERIFY(TestSupport::readFile(copy).endsWith("\nold"));
        RecoveryCopies::discard(copy);
        QDir(fixture).removeRecursively();
        QFile::remove(fixture);
        QCOMPARE(recoveryFiles(), before);
    }

    void recoveryCopyKeepsBytesAndPath()
    {
        QTemporaryDir dir;
        // Any path fits: spaces, a line break, non-ASCII.
        const QString path = dir.filePath("odd name\nwith ümlaut%.txt");
        // The null byte in the middle would end the text if it were read as a C string, so the
        // length is given: sizeof counts 19 bytes with the closing null, leaving 18.
        static const char raw[] = "line one\r\n\0binary\xff";
        const QByteArray bytes(raw, sizeof raw - 1);
        TestSupport::writeFile(path, bytes);
        const QStringList before = recoveryFiles();
        QString error;
        const QString copy = RecoveryCopies::keep(path, &error);
        QVERIFY2(!copy.isEmpty(), qPrintable(error));
        // The mask covers the owner, user, group and other bits. Qt reports the current user's
        // rights next to the owner's, so a file with mode 0600 has both pairs set and nothing for
        // group or others.
        QCOMPARE(QFile::permissions(copy) & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QCOMPARE(recoveryFiles().size(), before.size() + 1);
        const QList<RecoveryCopy> found = RecoveryCopies::leftovers();
        // Searched by file name because the shared folder may hold other leftovers, so neither the
        // position nor the number of entries can be relied on.
        auto it = std::find_if(found.cbegin(), found.cend(), [&](const RecoveryCopy &c) { return c.file == copy; });
        QVERIFY(it != found.cend());
        QCOMPARE(it->originalPath, path);
        QCOMPARE(RecoveryCopies::contentOf(*it), bytes);
        RecoveryCopies::discard(copy);
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(recoveryFiles(), before);

        // A source that cannot be read gives an empty path and a filled error text; callers tell
        // failure by the empty path.
        QVERIFY(RecoveryCopies::keep(dir.filePath("missing"), &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    // A folder that takes no new file is written in place, with a copy of the
    // old content kept meanwhile; with no place for the copy, nothing is written.
    void inPlaceWriteNeedsARecoveryCopy_data()
    {
        QTest::addColumn<bool>("stateUsable");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("backupDir");
        QTest::newRow("copy kept") << true << 1 << false;
        // The append mode wants its backup in the locked folder, where no new file can go. The
        // save must still succeed, just without a backup.
        QTest::newRow("copy kept, backup beside impossible") << true << 3 << false;
        QTest::newRow("copy kept, backup in another folder") << true << 2 << true;
        QTest::newRow("no place for a copy") << false << 1 << false;
    }

    void inPlaceWriteNeedsARecoveryCopy()
    {
        QFETCH(bool, stateUsable);
        QFETCH(int, mode);
        QFETCH(bool, backupDir);
        QTemporaryDir dir;
        const QString folder = dir.filePath("locked");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(dir.filePath("saved")));
        const QString path = folder + "/notes.txt";
        TestSupport::writeFile(path, "the old content");
        const QByteArray state = qgetenv("XDG_STATE_HOME");
        // Set up before the folder is locked, so it also covers a lock that only half worked. It
        // runs before dir is destroyed, which needs the folder writable again, and later tests
        // need the old XDG_STATE_HOME.
        auto restore = qScopeGuard([&] {
            unlockFolder(folder);
            qputenv("XDG_STATE_HOME", state);
        });
        if (!lockFolder(folder))
            QSKIP("cannot make a folder that refuses new files here");
        // With a regular file where the state folder should be, no folder can be created below it,
        // not even by root, so making the recovery copy is bound to fail.
        if (!stateUsable)
            qputenv("XDG_STATE_HOME", QFile::encodeName(TestSupport::writeFile(dir.filePath("state-is-a-file"), "x")));
        const QStringList before = stateUsable ? recoveryFiles() : QStringList();
        const BackupPolicy policy{BackupMode(mode), backupDir ? dir.filePath("saved") + "/" : QString()};
        const SaveResult r = FileSaver::save(path, QStringLiteral("new"), TextFormat(), policy);
        if (!stateUsable) {
            QVERIFY(!r.ok);
            // The reason must mention the copy, which tells this refusal from a failure to write
            // the document.
            QVERIFY2(r.error.contains("copy"), qPrintable(r.error));
            QCOMPARE(TestSupport::readFile(path), QByteArray("the old content"));
            return;
        }
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(TestSupport::readFile(path), QByteArray("new"));
        // The recovery copy exists only while the document is being overwritten. After a
        // successful save the folder must look as it did before.
        QCOMPARE(recoveryFiles(), before);
        if (backupDir)
            QCOMPARE(TestSupport::readFile(dir.filePath("saved/notes.bak")), QByteArray("the old content"));
        else
            QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"notes.txt"});
    }
};

JOTWELL_CORE_TEST_MAIN(tst_backup)
#include "tst_backup.moc"
