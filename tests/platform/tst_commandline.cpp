/*
 * Runs argument lists through CommandLine::parse and checks what comes back: the action, the file
 * list and the text. The working folder is passed in as a fixed /work/dir, so the expected paths
 * do not depend on where the test is started. A table of cases covers the parsing, and a separate
 * check reads the wording of the help.
 */
#include "TestSupport.h"

#include "platform/CommandLine.h"

// The command line is read before anything starts: what it asks for, and the
// files as absolute paths from the caller's working folder.
namespace {
using Action = CommandLine::Action;
}

class tst_commandline : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("textPart");

        QTest::newRow("nothing") << QStringList{} << Action::Run << QStringList{} << QString();
        QTest::newRow("relative names against the working folder")
            << QStringList{"a.txt", "sub/../b.txt", "./c d.txt"} << Action::Run
            << QStringList{"/work/dir/a.txt", "/work/dir/b.txt", "/work/dir/c d.txt"} << QString();
        QTest::newRow("absolute names kept, cleaned")
            << QStringList{"/etc//hosts", "/tmp/x/../y.txt"} << Action::Run << QStringList{"/etc/hosts", "/tmp/y.txt"} << QString();
        QTest::newRow("parent folder") << QStringList{"../up.txt"} << Action::Run << QStringList{"/work/up.txt"} << QString();
        // Joined to the working folder, an empty name would come out as the folder itself, so it
        // has to be dropped before that.
        QTest::newRow("empty argument skipped") << QStringList{"", "a"} << Action::Run << QStringList{"/work/dir/a"} << QString();
        // After -- even the names of real options are files: -v becomes /work/dir/-v and the
        // action stays Run.
        QTest::newRow("name starting with a dash after --")
            << QStringList{"--", "-v", "--help"} << Action::Run << QStringList{"/work/dir/-v", "/work/dir/--help"} << QString();
        QTest::newRow("--help") << QStringList{"--help"} << Action::ShowHelp << QStringList{} << QStringLiteral("Usage: jotwell");
        // The file list must be empty although a.txt was read before -h.
        QTest::newRow("-h wins over files") << QStringList{"a.txt", "-h"} << Action::ShowHelp << QStringList{} << QStringLiteral("--version");
        // The newline right after the version makes a longer one fail: 1.2 would not match 1.2.3.
        QTest::newRow("--version") << QStringList{"--version"} << Action::ShowVersion << QStringList{}
                                   << QStringLiteral("jotwell " JOTWELL_EXPECTED_VERSION "\n");
        QTest::newRow("-v") << QStringList{"-v"} << Action::ShowVersion << QStringList{} << QStringLiteral("jotwell ");
        QTest::newRow("help folder") << QStringList{"--help-folder"} << Action::ShowHelpFolder << QStringList{} << QString();
        QTest::newRow("unknown option") << QStringList{"--frobnicate", "a.txt"} << Action::Error << QStringList{}
                                        << QStringLiteral("Unknown option 'frobnicate'");
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(QStringList, files);
        QFETCH(QString, textPart);
        // The program name goes first, as in argv, and must not turn up among the files.
        const CommandLine c = CommandLine::parse(QStringList{QStringLiteral("jotwell")} + arguments, QStringLiteral("/work/dir"));
        QCOMPARE(c.action(), action);
        QCOMPARE(c.files(), files);
        // An empty textPart is contained in any text, so rows that give QString() leave the text
        // unchecked.
        QVERIFY2(c.text().contains(textPart), qPrintable(c.text()));
    }

    // The help names the options and hides the installation check.
    void helpText()
    {
        const QString text = CommandLine::parse({QStringLiteral("jotwell"), QStringLiteral("--help")}, QDir::rootPath()).text();
        QVERIFY(text.contains(QStringLiteral("FILE")));
        QVERIFY(!text.contains(QStringLiteral("help-folder")));
        // Each word is looked up by itself, so a failure names the missing one.
        for (const char *desktop : {"X11", "XWayland", "GNOME", "KWin", "data-control", "JOTWELL_DEBUG_CLIPBOARD=1"})
            QVERIFY2(text.contains(QLatin1String(desktop)), desktop);
    }
};

JOTWELL_CORE_TEST_MAIN(tst_commandline)

#include "tst_commandline.moc"
