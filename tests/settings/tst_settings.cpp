#include "TestSupport.h"

#include "settings/ClipboardModule.h"

#include <QDir>
#include <QFile>

class tst_settings : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TestSupport::clearStore();
        ClipboardModule::reset();
    }

    void firstRunLoadsDefaultsAndWritesNothing()
    {
        ClipboardModule::LoadSettings();
        QCOMPARE(AppSettings(), ClipboardModule::defaults());
        const SettingsRecord &s = AppSettings();
        QCOMPARE(s.MaxOpenFiles, quint8(4));
        QCOMPARE(s.ClipGrabMode, quint8(1));
        QCOMPARE(s.BackupMode, quint8(1));
        QVERIFY(s.ToolBarVisible && s.StatusBarVisible);
        QVERIFY(!s.GetFileName && !s.AutoSave && !s.AutoClose);
        QCOMPARE(s.VersionMajor, qint16(1));
        QVERIFY(!QFile::exists(TestSupport::settingsFile()));
    }

    void saveWritesAllFifteenKeysAsText()
    {
        ClipboardModule::LoadSettings();
        ClipboardModule::SaveSettings();
        const QMap<QString, QString> stored = TestSupport::storedSettings();
        const QMap<QString, QString> expected{
            {"Version Major", "1"}, {"Version Minor", "0"}, {"Version Revision", "0"},
            {"Get Filename", "False"}, {"Max Open Files", "4"}, {"Auto Save", "False"},
            {"Auto Close", "False"}, {"Default Save Dir", ""}, {"Backup Mode", "1"},
            {"Default Backup Dir", ""}, {"Clipboard GrabMode", "1"}, {"Main WindowState", "0"},
            {"Sub WindowState", "0"}, {"Tool Bar", "True"}, {"Status Bar", "True"}};
        QCOMPARE(stored, expected);
    }

    void everyFieldRoundTrips()
    {
        ClipboardModule::LoadSettings();
        SettingsRecord r = AppSettings();
        r.VersionMajor = -3;
        r.VersionMinor = 7;
        r.VersionRevision = 32000;
        r.GetFileName = true;
        r.MaxOpenFiles = 16;
        r.AutoSave = true;
        r.AutoClose = true;
        r.DefaultSaveDir = QStringLiteral("/tmp/a, b & c/");
        r.BackupMode = 3;
        r.DefaultBackupDir = QString();
        r.ClipGrabMode = 2;
        r.MainWindowState = 2;
        r.SubWindowState = 2;
        r.ToolBarVisible = false;
        r.StatusBarVisible = false;
        AppSettings() = r;
        ClipboardModule::SaveSettings();
        ClipboardModule::reset();
        ClipboardModule::LoadSettings();
        QCOMPARE(AppSettings(), r);
    }

    void storeOfAnotherVersionKeepsItsVersion()
    {
        TestSupport::writeSettings({{"Version Major", "0"}, {"Version Minor", "9"}, {"Version Revision", "12"}});
        ClipboardModule::LoadSettings();
        QCOMPARE(AppSettings().VersionMajor, qint16(0));
        QCOMPARE(AppSettings().VersionMinor, qint16(9));
        QCOMPARE(AppSettings().VersionRevision, qint16(12));
    }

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
        QTest::newRow("version beyond 16 bits") << "Version Major" << "70000";
        QTest::newRow("boolean yes") << "Tool Bar" << "yes";
        QTest::newRow("boolean lower case") << "Status Bar" << "false";
        QTest::newRow("boolean number") << "Auto Save" << "-1";
        QTest::newRow("boolean empty") << "Get Filename" << "";
    }

    void badStoredValueKeepsDefault()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        TestSupport::writeSettings({{key, value}, {"Clipboard GrabMode", key == "Clipboard GrabMode" ? value : "3"}});
        ClipboardModule::LoadSettings();
        SettingsRecord expected = ClipboardModule::defaults();
        if (key != "Clipboard GrabMode")
            expected.ClipGrabMode = 3; // a good value beside the bad one still loads
        QCOMPARE(AppSettings(), expected);
    }

    void malformedStoreFileLoadsDefaults()
    {
        QDir().mkpath(QFileInfo(TestSupport::settingsFile()).path());
        QFile f(TestSupport::settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\x00\xff[Settings\n=====\nMax Open Files\n[[[\x01\x02", 34);
        f.close();
        ClipboardModule::LoadSettings();
        QCOMPARE(AppSettings(), ClipboardModule::defaults());
    }

    void directoryExistsLeavesDefaultFolderCurrent()
    {
        ClipboardModule::LoadSettings();
        const QString home = QDir::homePath() + QLatin1Char('/');
        AppSettings().DefaultSaveDir = home;
        QVERIFY(ClipboardModule::DirectoryExists(QDir::tempPath()));
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'), home);
        QVERIFY(!ClipboardModule::DirectoryExists(QDir::tempPath() + QStringLiteral("/no/such/folder")));
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'), home);
        QVERIFY(!ClipboardModule::DirectoryExists(QString()));
    }
};

JOTWELL_TEST_MAIN(tst_settings)
#include "tst_settings.moc"
