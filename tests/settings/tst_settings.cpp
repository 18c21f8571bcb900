/*
 * Checks how the settings store loads, validates and writes its values. Each case starts with a
 * cleared store and a new SettingsStore, which the tests reach through settings(). Some cases go
 * from load() through update() and save() to the stored text; others write that text or damage the
 * file first and look at what load() makes of it. Bad input is expected to leave the defaults in
 * place, value by value, and a failed write to be reported by a signal.
 */
#include "TestSupport.h"

#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <memory>

class tst_settings : public QObject {
    Q_OBJECT
private slots:
    // The stored settings are cleared before the new store object exists, so it cannot meet those
    // of an earlier case.
    void init()
    {
        TestSupport::clearStore();
        m_store = std::make_unique<SettingsStore>();
    }

    void cleanup() { m_store.reset(); }

    // The missing file at the end is part of the check: load() alone must not create it.
    void firstRunLoadsDefaultsAndWritesNothing()
    {
        settings().load();
        QCOMPARE(settings().values(), SettingsStore::defaults());
        const Settings &s = settings().values();
        QCOMPARE(s.maxOpenFiles, 4);
        QCOMPARE(s.grabMode, GrabMode::Off);
        QCOMPARE(s.backupMode, BackupMode::None);
        QVERIFY(s.toolBarVisible && s.statusBarVisible);
        QVERIFY(!s.askFileName && !s.autoSave && !s.autoClose);
        QCOMPARE(s.versionMajor, 1);
        QVERIFY(!QFile::exists(TestSupport::settingsFile()));
    }

    // Modes and window states are stored as numbers and booleans as "True" or "False". Backup mode
    // None and grab mode Off are both "1", not "0". The maps are compared whole, so an extra key
    // fails as well as a missing one.
    void saveWritesAllFifteenKeysAsText()
    {
        settings().load();
        settings().save();
        const QMap<QString, QString> stored = TestSupport::storedSettings();
        const QMap<QString, QString> expected{
            {"Version Major", "1"}, {"Version Minor", "0"}, {"Version Revision", "0"},
            {"Get Filename", "False"}, {"Max Open Files", "4"}, {"Auto Save", "False"},
            {"Auto Close", "False"}, {"Default Save Dir", ""}, {"Backup Mode", "1"},
            {"Default Backup Dir", ""}, {"Clipboard GrabMode", "1"}, {"Main WindowState", "0"},
            {"Sub WindowState", "0"}, {"Tool Bar", "True"}, {"Status Bar", "True"}};
        QCOMPARE(stored, expected);
    }

    // Nearly every value differs from its default, so a field that is not written or not read
    // shows up in the comparison.
    void everyFieldRoundTrips()
    {
        settings().load();
        Settings r = settings().values();
        r.versionMajor = -3;
        r.versionMinor = 7;
        r.versionRevision = 32000;
        r.askFileName = true;
        r.maxOpenFiles = 16;
        r.autoSave = true;
        r.autoClose = true;
        // The comma, spaces and ampersand must come back as they were.
        r.defaultSaveDir = QStringLiteral("/tmp/a, b & c/");
        r.backupMode = BackupMode::AppendExtension;
        // A null string may come back as an empty one: QString compares the two as equal.
        r.defaultBackupDir = QString();
        r.grabMode = GrabMode::PasteCurrent;
        r.mainWindowState = WindowState::Maximized;
        r.subWindowState = WindowState::Maximized;
        r.toolBarVisible = false;
        r.statusBarVisible = false;
        settings().update([&r](Settings &s) { s = r; });
        settings().save();
        // Released before the new one is made. Assignment alone would build the second store while
        // the first still exists.
        m_store.reset();
        m_store = std::make_unique<SettingsStore>();
        settings().load();
        QCOMPARE(settings().values(), r);
    }

    // The stored version 0.9.12 must survive loading and not be replaced by the default 1.0.0.
    void storeOfAnotherVersionKeepsItsVersion()
    {
        TestSupport::writeSettings({{"Version Major", "0"}, {"Version Minor", "9"}, {"Version Revision", "12"}});
        settings().load();
        QCOMPARE(settings().values().versionMajor, 0);
        QCOMPARE(settings().values().versionMinor, 9);
        QCOMPARE(settings().values().versionRevision, 12);
    }

    // The limits lie between these rows and the values that load elsewhere: 17 files are refused
    // while 16 round-trips, and grab mode 4 is refused while 3 loads.
    void badStoredValueKeepsDefault_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("max files not a number") << "Max Open Files" << "many";
        QTest::newRow("max files 300 overflows a byte") << "Max Open Files" << "300";
        QTest::newRow("max files 0") << "Max Open Files" << "0";
        QTest::newRow("max files 17") << "Max Open Files" << "17";
        QTest::newRow("max files empty") << "Max Open Files" << "";
        QTest::newRow("max files fraction") << "Max Open Files" << "4.5";
        QTest::newRow("grab mode 0") << "Clipboard GrabMode" << "0";
        QTest::newRow("grab mode 4") << "Clipboard GrabMode" << "4";
        QTest::newRow("backup mode 9") << "Backup Mode" << "9";
        QTest::newRow("backup mode negative") << "Backup Mode" << "-1";
        QTest::newRow("main window state 3") << "Main WindowState" << "3";
        QTest::newRow("sub window state -1") << "Sub WindowState" << "-1";
        // Cut down to 16 bits, 70000 would turn into 4464 and pass for a version, so the range has
        // to be checked on the full number.
        QTest::newRow("version beyond 16 bits") << "Version Major" << "70000";
        QTest::newRow("boolean yes") << "Tool Bar" << "yes";
        // Only the exact spelling "False" counts. The default here is true, so accepting "false"
        // would show.
        QTest::newRow("boolean lower case") << "Status Bar" << "false";
        QTest::newRow("boolean number") << "Auto Save" << "-1";
        QTest::newRow("boolean empty") << "Get Filename" << "";
    }

    void badStoredValueKeepsDefault()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        // When the grab mode is itself the bad key, both entries carry the same bad value, so it
        // does not matter which one wins. For "max files 17" the file holds 17 and grab mode 3,
        // and the result is 4 files with PasteNew.
        TestSupport::writeSettings({{key, value}, {"Clipboard GrabMode", key == "Clipboard GrabMode" ? value : "3"}});
        settings().load();
        Settings expected = SettingsStore::defaults();
        if (key != "Clipboard GrabMode")
            expected.grabMode = GrabMode::PasteNew; // a good value beside the bad one still loads
        QCOMPARE(settings().values(), expected);
    }

    void malformedStoreFileLoadsDefaults()
    {
        // Opening a file for writing does not create its folder.
        QDir().mkpath(QFileInfo(TestSupport::settingsFile()).path());
        QFile f(TestSupport::settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The length is given because the content starts with a zero byte, where a plain C string
        // would end.
        f.write("\x00\xff[Settings\n=====\nMax Open Files\n[[[\x01\x02", 34);
        f.close();
        settings().load();
        QCOMPARE(settings().values(), SettingsStore::defaults());
    }

    // Asking about a folder has a side effect: the default save folder becomes the current one,
    // whatever the answer. The folder asked about must not stay current. An empty path counts as
    // no folder.
    void directoryExistsLeavesDefaultFolderCurrent()
    {
        settings().load();
        const QString home = QDir::homePath() + QLatin1Char('/');
        settings().update([&home](Settings &s) { s.defaultSaveDir = home; });
        QVERIFY(settings().directoryExists(QDir::tempPath()));
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'), home);
        QVERIFY(!settings().directoryExists(QDir::tempPath() + QStringLiteral("/no/such/folder")));
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'), home);
        QVERIFY(!settings().directoryExists(QString()));
    }

    // A store that cannot be written says so, with the file and the reason.
    void saveThatCannotWriteSaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a file in place of the folder") << "file for folder" << "stands where a folder is needed";
        QTest::newRow("a folder in place of the file") << "folder for file" << "a folder stands in its place";
    }

    void saveThatCannotWriteSaysWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString file = TestSupport::settingsFile();
        const QString folder = QFileInfo(file).absolutePath();
        // Removes either obstacle, then makes the folder; a file in its place has to go first or
        // mkpath() fails. The guard below runs it again however the test ends, so later cases find
        // a usable folder.
        auto makeWritable = [&] {
            if (QFileInfo(folder).isFile())
                QFile::remove(folder);
            QDir(file).removeRecursively();
            QDir().mkpath(folder);
        };
        auto restore = qScopeGuard(makeWritable);
        if (kind == "file for folder") {
            QDir(folder).removeRecursively();
            TestSupport::writeFile(folder, "x");
        } else {
            // Creates a folder under the settings file's own name, with another inside so that it
            // is not empty.
            QVERIFY(QDir().mkpath(file + "/inside"));
        }
        // Connected before update(), which tries to write by itself: the signal has come by the
        // time it returns, without a call to save().
        QSignalSpy failed(&settings(), &SettingsStore::writeFailed);
        settings().update([](Settings &s) { s.maxOpenFiles = 9; });
        QCOMPARE(failed.count(), 1);
        const QString message = failed.first().first().toString();
        QVERIFY2(message.contains(file) && message.contains(reason), qPrintable(message));
        // The new value stays in memory although it could not be written, so the later save() can
        // still store it.
        QCOMPARE(settings().values().maxOpenFiles, 9);

        // Writable again: no complaint.
        makeWritable();
        settings().save();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(TestSupport::storedSettings().value("Max Open Files"), QStringLiteral("9"));
    }

private:
    // Holds the store of the current case; cleanup() releases it before init() makes the next.
    std::unique_ptr<SettingsStore> m_store;
};

JOTWELL_CORE_TEST_MAIN(tst_settings)
#include "tst_settings.moc"
