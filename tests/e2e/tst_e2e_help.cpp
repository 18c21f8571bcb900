// The real program on a real X server: the Find dialog's Help button opens the
// help window at the Find topic, and that window takes input while the modal
// dialog stays open.
#include "TestSupport.h"
#include "XSession.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <csignal>

namespace {
XSession *session = nullptr;
QString noX;

QString xdotool(const QStringList &args, int timeoutMs = 5000)
{
    return QString::fromLatin1(XSession::run(QStringLiteral("xdotool"), args, timeoutMs)).trimmed();
}

QString waitForWindow(qint64 pid, const QString &namePattern, int timeoutMs = 15000)
{
    return XSession::waitForWindow(pid, namePattern, timeoutMs);
}

// Real key presses (XTEST) into a window made active first.
void keysTo(const QString &window, const QStringList &keys)
{
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QTest::qWait(200);
    for (const QString &k : keys)
        xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), k});
}
} // namespace

class tst_e2e_help : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    QProcessEnvironment env;

private slots:
    void initTestCase()
    {
        if (!noX.isEmpty())
            QSKIP(qPrintable(noX));
        QVERIFY(root.isValid());
        for (const char *d : {"home", "config", "runtime", "cache"})
            QVERIFY(QDir().mkpath(root.filePath(QLatin1String(d))));
        QFile::setPermissions(root.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", root.filePath("home"));
        env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        env.insert("XDG_CACHE_HOME", root.filePath("cache"));
        env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        env.insert("DISPLAY", session->display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("JOTWELL_HELP_DIR");   // the program finds its help by itself
    }

    void findDialogHelpButtonShowsTheFindTopic()
    {
        QProcess *jotwell = session->spawn(QStringLiteral(JOTWELL_EXE), {}, env);
        const qint64 pid = jotwell->processId();
        const QString mainWindow = waitForWindow(pid, QStringLiteral("^Jotwell$"));
        QVERIFY2(!mainWindow.isEmpty(), "the program shows no window");

        // The first document is open at start: Search > Find, then the dialog's Help.
        QString find;
        for (int attempt = 0; attempt < 5 && find.isEmpty(); ++attempt) {
            keysTo(mainWindow, {QStringLiteral("ctrl+f")});
            find = waitForWindow(pid, QStringLiteral("^Find Text$"), 3000);
        }
        QVERIFY2(!find.isEmpty(), "Ctrl+F opened no Find dialog");
        keysTo(find, {QStringLiteral("alt+h")});
        const QString help = waitForWindow(pid, QStringLiteral("^Jotwell Help - Find Text$"));
        QVERIFY2(!help.isEmpty(), "the Help button showed no Find topic");

        if (!qEnvironmentVariableIsEmpty("JOTWELL_E2E_SCREENSHOT")) {
            QTest::qWait(500);
            XSession::run(QStringLiteral("import"), {QStringLiteral("-display"), session->display(), QStringLiteral("-window"),
                                                     QStringLiteral("root"), qEnvironmentVariable("JOTWELL_E2E_SCREENSHOT")});
        }

        // The dialog is modal, yet the help window takes keys: look a keyword
        // up in the index and the topic follows.
        QVERIFY(!waitForWindow(pid, QStringLiteral("^Find Text$"), 1000).isEmpty());
        keysTo(help, {QStringLiteral("alt+i"), QStringLiteral("alt+l")});
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("Default Backup")});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY2(!waitForWindow(pid, QStringLiteral("^Jotwell Help - Settings: Backup$"), 5000).isEmpty(),
                 "the help window took no keys while the Find dialog was open");

        ::kill(pid_t(pid), SIGTERM);
        if (!jotwell->waitForFinished(5000)) {
            ::kill(pid_t(pid), SIGKILL);
            jotwell->waitForFinished(5000);
        }
    }
};

JOTWELL_E2E_PROCESS_MAIN(tst_e2e_help, session, noX)

#include "tst_e2e_help.moc"
