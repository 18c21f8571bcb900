/*
 * Prepares a separate user environment for the program under test, then operates it through
 * xdotool and xclip and reads back window titles and the clipboard. A test takes environment() for
 * its process, gets a window id from waitForDocuments() and passes that id to the functions that
 * press keys or read the title. X calls go through XSession::run(), which gives its children this
 * process's DISPLAY, so the XSession must be started first. Nothing is kept between calls: each
 * answer is asked of the X server anew, and changes are polled for.
 */
#include "ProgramDriver.h"

#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <csignal>

namespace ProgramDriver {

namespace {

// Waits with the events turning.
void pause(int ms)
{
    // A nested event loop instead of a sleep, so timers and sockets of the test process are still
    // served.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Asks done() before looking at the clock, so a condition that already holds returns at once, even
// with a timeout of 0. The time is checked only between calls, so a slow done() can stretch the
// wait.
template<typename Done>
bool waitFor(Done done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        pause(100);
    }
    return true;
}

// The ids come one per line. Skipping empty parts makes no output an empty list, not a list with
// one empty id, which shows() and the counting in chooseWindowEntry() rely on.
QStringList visibleWindows(qint64 pid, const QString &namePattern = QStringLiteral(".*"))
{
    return QString::fromLatin1(XSession::run(QStringLiteral("xdotool"),
                                             {QStringLiteral("search"), QStringLiteral("--all"),
                                              QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                              QString::number(pid), QStringLiteral("--name"), namePattern}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

QProcessEnvironment environment(const QString &root, const XSession &session,
                                const QList<QPair<QString, QVariant>> &extra)
{
    const QDir dir(root);
    for (const char *d : {"home", "config", "cache", "state", "runtime"})
        dir.mkpath(QLatin1String(d));
    // XDG_RUNTIME_DIR is meant to be open to its owner alone (0700), which mkpath() does not
    // ensure.
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        // The block ends the life of the QSettings, which writes the file out before the caller
        // can start the program.
        QSettings store(dir.filePath(QStringLiteral("config/jotwell/jotwell.ini")), QSettings::IniFormat);
        store.setValue(QStringLiteral("Settings/Sub WindowState"), 2);
        // Written after the default above, so an extra entry with the same key replaces it.
        for (const auto &[key, value] : extra)
            store.setValue(QStringLiteral("Settings/") + key, value);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("DISPLAY"), session.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("JOTWELL_HELP_DIR"));
    return env;
}

// Only names the folder; environment() creates it. Each character outside a-z and 0-9 becomes a
// hyphen, capitals too: "Two tabs" gives "-wo-tabs". Tags that differ only in such characters
// share a folder.
QString rowFolder(const QString &root)
{
    static const QRegularExpression unsafe(QStringLiteral("[^a-z0-9]"));
    return root + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag()).replace(unsafe, QStringLiteral("-"));
}

QString xdotool(const QStringList &args, int timeoutMs)
{
    return QString::fromUtf8(XSession::run(QStringLiteral("xdotool"), args, timeoutMs)).trimmed();
}

// Each key is a separate xdotool call, finished before the next begins. An empty list only
// activates the window.
void keysTo(const QString &window, const QStringList &keys)
{
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    pause(200);
    for (const QString &k : keys)
        xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), k});
}

void typeInto(const QString &window, const QString &text)
{
    keysTo(window, {});
    // At 40 ms a character, 30 s is enough for roughly 750 characters; the default 5 s would end
    // at about 125.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text}, 30000);
}

bool shows(qint64 pid, const QString &namePattern) { return !visibleWindows(pid, namePattern).isEmpty(); }

QString titleOf(const QString &window) { return xdotool({QStringLiteral("getwindowname"), window}); }

bool waitForTitle(const QString &window, const QString &title, int timeoutMs)
{
    return waitFor([&] { return titleOf(window) == title; }, timeoutMs);
}

QString waitForDocuments(qint64 pid, int timeoutMs)
{
    return XSession::waitForWindow(pid, QStringLiteral("^Jotwell - \\["), timeoutMs);
}

QString activeCaption(const QString &mainWindow)
{
    // The greedy group runs to the last bracket, so "Jotwell - [a [b]]" gives "a [b]".
    static const QRegularExpression named(QStringLiteral("^Jotwell - \\[(.*)\\]$"));
    const QRegularExpressionMatch m = named.match(titleOf(mainWindow));
    return m.hasMatch() ? m.captured(1) : QString();
}

QString chooseWindowEntry(qint64 pid, const QString &mainWindow, int n, const QString &expected)
{
    // The digit must reach the open menu, not the document behind it.
    const int before = int(visibleWindows(pid).size());
    // The open menu is a window of its own: with 1 window before, a count of 2 means open and 1
    // again means closed.
    keysTo(mainWindow, {QStringLiteral("alt+w")});
    if (!waitFor([&] { return visibleWindows(pid).size() > before; }, 5000))
        return QStringLiteral("(the Window menu did not open)");
    xdotool({QStringLiteral("key"), QString::number(n)});
    if (!waitFor([&] { return int(visibleWindows(pid).size()) == before; }, 5000)) {
        // Leaves no open menu behind to swallow the keys of the next step.
        xdotool({QStringLiteral("key"), QStringLiteral("Escape"), QStringLiteral("Escape")});
        return QStringLiteral("(no entry %1 in the Window menu)").arg(n);
    }
    // The result is not needed: the caption is read again below, so on a mismatch the caller gets
    // the real one to compare.
    waitFor([&] { return activeCaption(mainWindow) == expected; }, 3000);
    return activeCaption(mainWindow);
}

QString activeText(const QString &mainWindow, const QString &expected)
{
    keysTo(mainWindow, {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
    QString text;
    // The program may take the clipboard some time after the key press, hence the polling. text
    // keeps the last reading, which is returned even when it never equals expected.
    waitFor(
        [&] {
            text = QString::fromUtf8(XSession::run(QStringLiteral("xclip"),
                                                   {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                    QStringLiteral("clipboard")},
                                                   3000));
            return text == expected;
        },
        5000);
    return text;
}

void kill(QProcess *process, int signal)
{
    // A finished process has the id 0, and signalling 0 would hit the test's own process group.
    if (process->state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process->processId()), signal);
    if (!process->waitForFinished(5000)) {
        ::kill(pid_t(process->processId()), SIGKILL);
        process->waitForFinished(5000);
    }
}

} // namespace ProgramDriver
