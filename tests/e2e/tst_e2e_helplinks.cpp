// The real program's help: F1 opens the contents, wherever the focus is in
// the main window, and a link between help pages is followed in the help
// window itself, with no browser started.
#include "ProgramDriver.h"
#include "TestSupport.h"
#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

using namespace ProgramDriver;

namespace {
XSession *session = nullptr;
QString noX;
} // namespace

class tst_e2e_helplinks : public QObject {
    Q_OBJECT

    QTemporaryDir root;

private slots:
    void initTestCase()
    {
        if (!noX.isEmpty())
            QSKIP(qPrintable(noX));
        QVERIFY(root.isValid());
    }

    void f1ShowsTheContentsAndLinksStayInside_data()
    {
        QTest::addColumn<bool>("withDocument");
        QTest::newRow("main window, no document") << false;
        QTest::newRow("a document's editor") << true;
    }

    void f1ShowsTheContentsAndLinksStayInside()
    {
        QFETCH(bool, withDocument);
        const QString home = rowFolder(root.path());
        QProcessEnvironment env = environment(home, *session);
        // Whatever would open a browser leaves a mark instead.
        const QString bin = home + QStringLiteral("/bin");
        const QString marker = home + QStringLiteral("/browser-started");
        QVERIFY(QDir().mkpath(bin));
        for (const char *opener : {"xdg-open", "sensible-browser", "x-www-browser", "firefox"}) {
            const QString script = bin + QLatin1Char('/') + QLatin1String(opener);
            TestSupport::writeFile(script, "#!/bin/sh\necho \"$@\" >> '" + marker.toUtf8() + "'\n");
            QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("BROWSER"), bin + QStringLiteral("/xdg-open"));

        QProcess *jotwell = session->spawn(QStringLiteral(JOTWELL_EXE), {}, env);
        const qint64 pid = jotwell->processId();
        QString main = waitForDocuments(pid);
        QVERIFY2(!main.isEmpty(), "the program shows no document");
        if (!withDocument) {
            keysTo(main, {QStringLiteral("ctrl+F4")});
            QVERIFY2(waitForTitle(main, QStringLiteral("Jotwell")), "the empty page did not close");
        }

        QString help;
        for (int attempt = 0; attempt < 3 && help.isEmpty(); ++attempt) {
            keysTo(main, {QStringLiteral("F1")});
            help = XSession::waitForWindow(pid, QStringLiteral("^Jotwell Help - "), 10000);
        }
        QVERIFY2(!help.isEmpty(), "F1 opened no help window");
        QVERIFY2(waitForTitle(help, QStringLiteral("Jotwell Help - Jotwell Overview")), qPrintable(titleOf(help)));

        // Tab leads into the page and to its first link; Return follows it
        // as a click does.
        QString shown;
        for (int tabs = 0; tabs < 8; ++tabs) {
            keysTo(help, {QStringLiteral("Tab"), QStringLiteral("Return")});
            if (waitForTitle(help, QStringLiteral("Jotwell Help - Clip Grab Modes"), 1000))
                break;
        }
        QCOMPARE(titleOf(help), QStringLiteral("Jotwell Help - Clip Grab Modes"));
        // Still the one help window; no browser came up, not even a moment later.
        QCOMPARE(XSession::waitForWindow(pid, QStringLiteral("^Jotwell Help - Clip Grab Modes$"), 1000), help);
        (void)QTest::qWaitFor([&] { return QFile::exists(marker); }, 3000);
        QVERIFY2(!QFile::exists(marker), "a browser was started for a help page");
        kill(jotwell, SIGKILL);
    }
};

JOTWELL_E2E_PROCESS_MAIN(tst_e2e_helplinks, session, noX)

#include "tst_e2e_helplinks.moc"
