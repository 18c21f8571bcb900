#include "TestSupport.h"

#include "core/FileSaver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class tst_backup : public QObject {
    Q_OBJECT
private slots:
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
};

JOTWELL_CORE_TEST_MAIN(tst_backup)
#include "tst_backup.moc"
