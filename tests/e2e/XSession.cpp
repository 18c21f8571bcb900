/*
 * Sets up a private X display and offers the basic means to run commands on it and find windows.
 * start() launches Xvfb on a free display number, exports DISPLAY, then launches openbox and
 * trayer and waits until both own their selections. The static functions know no session: they act
 * on whatever DISPLAY this process has, so they need start() to have succeeded. stopHelpers() is
 * shared with WaylandSession and ends the processes that spawn() collected.
 */
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <xcb/xcb.h>
#include <unistd.h>

XSession::XSession() = default;

XSession::~XSession() { stop(); }

bool XSession::start(QString *why)
{
    // xdotool and xclip are not launched here, but run() needs them later, so a lack of them is
    // reported now.
    for (const char *tool : {"Xvfb", "openbox", "trayer", "xdotool", "xclip"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            *why = QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
            return false;
        }
    }
    // A display number nobody uses.
    int number = 90 + int(getpid() % 400);
    // The process id spreads the starting point so that parallel suites rarely meet: pid 1234
    // gives 90 + 34 = 124. A socket or a lock file marks a number as taken, and the next one is
    // tried.
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
        ++number;
    displayName = QStringLiteral(":%1").arg(number);
    QProcess *x = spawn(QStringLiteral("Xvfb"), {displayName, QStringLiteral("-screen"), QStringLiteral("0"),
                                                 QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QElapsedTimer t;
    t.start();
    // The socket file shows that Xvfb is listening; a client started earlier would fail to
    // connect.
    while (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
        if (t.elapsed() > 10000 || x->state() == QProcess::NotRunning) {
            *why = QStringLiteral("Xvfb did not start on %1").arg(displayName);
            return false;
        }
        QThread::msleep(20);
    }
    // Must come before the next two helpers: spawn() without an environment lets them inherit this
    // process's, and so the new display.
    qputenv("DISPLAY", displayName.toLatin1());
    spawn(QStringLiteral("openbox"), {});
    spawn(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                     QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                     QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--height"),
                                     QStringLiteral("24")});
    // Programs started before the window manager and the tray host own their
    // selections would see no tray.
    if (!waitForSelection(QStringLiteral("WM_S0")) || !waitForSelection(QStringLiteral("_NET_SYSTEM_TRAY_S0"))) {
        *why = QStringLiteral("the window manager or the tray host did not come up");
        return false;
    }
    return true;
}

// Polls over its own connection to the server. False when the connection fails or nobody owns the
// selection in time.
bool XSession::waitForSelection(const QString &name, int timeoutMs)
{
    xcb_connection_t *c = xcb_connect(displayName.toLatin1().constData(), nullptr);
    if (!c || xcb_connection_has_error(c))
        return false;
    const QByteArray atomName = name.toLatin1();
    // The 0 has the server create the atom if it does not exist yet, so the wait can begin before
    // the owner has ever named it.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, atomName.size(), atomName.constData()), nullptr);
    bool owned = false;
    QElapsedTimer t;
    t.start();
    while (atom && !owned && t.elapsed() < timeoutMs) {
        xcb_get_selection_owner_reply_t *r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
        owned = r && r->owner != XCB_NONE;
        // xcb replies are allocated for the caller, who frees them; freeing a null reply does
        // nothing.
        free(r);
        if (!owned)
            QThread::msleep(50);
    }
    free(atom);
    xcb_disconnect(c);
    return owned;
}

void stopHelpers(std::vector<std::unique_ptr<QProcess>> &helpers)
{
    for (auto it = helpers.rbegin(); it != helpers.rend(); ++it) {
        QProcess *p = it->get();
        // A finished process reports the pid 0, and a signal to 0 would reach the test's own
        // process group.
        if (p->state() != QProcess::NotRunning) {
            ::kill(pid_t(p->processId()), SIGTERM);
            if (!p->waitForFinished(3000)) {
                ::kill(pid_t(p->processId()), SIGKILL);
                p->waitForFinished(3000);
            }
        }
    }
    // Destroys the processes, so pointers given out by spawn() end here. With the list empty, a
    // second call does nothing, as when the destructor follows an explicit stop().
    helpers.clear();
}

// The tray host and window manager before the server.
void XSession::stop() { stopHelpers(helpers); }

QProcess *XSession::spawn(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Nobody reads a helper's output, so it is discarded instead of piling up in memory; errors
    // still show among the test's own.
    p->setStandardOutputFile(QProcess::nullDevice());
    // A given environment replaces the inherited one entirely, so it must carry DISPLAY itself. An
    // empty one means inherit.
    if (!env.isEmpty())
        p->setProcessEnvironment(env);
    p->start(program, args);
    p->waitForStarted(5000);
    helpers.push_back(std::move(p));
    return helpers.back().get();
}

// Empty output can mean that the program did not start, in which case exitCode is left untouched.
QByteArray XSession::run(const QString &program, const QStringList &args, int timeoutMs, const QByteArray &input,
                         int *exitCode)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return QByteArray();
    if (!input.isNull())
        p.write(input);
    // Closing the input gives the program its end of file; xclip -i reads up to that point before
    // it takes the selection.
    p.closeWriteChannel();
    // A daemonizing tool (xclip) keeps stdout open in its child: do not wait for EOF.
    p.waitForFinished(timeoutMs);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Whatever has arrived by now, even if the time ran out; the program is then killed as p goes
    // out of scope.
    return p.readAllStandardOutput();
}

void XSession::copy(const QString &text)
{
    // xclip leaves a child that serves the text, so the copy outlasts this call.
    run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")}, 5000,
        text.toUtf8());
}

QString XSession::waitForWindow(qint64 pid, const QString &namePattern, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // The time is checked before the first search, so a timeout of 0 finds nothing even if the
    // window is there.
    while (t.elapsed() < timeoutMs) {
        const QStringList found = QString::fromLatin1(run(QStringLiteral("xdotool"),
                                                          {QStringLiteral("search"), QStringLiteral("--all"),
                                                           QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                           QString::number(pid), QStringLiteral("--name"), namePattern}))
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!found.isEmpty())
            return found.first();
        // Waits with the events turning, as the test's own windows need.
        QEventLoop pause;
        QTimer::singleShot(100, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return QString();
}

// The pattern is anchored at both ends, so a title that also names a document, such as "Jotwell -
// [a]", does not match.
bool XSession::waitForMainWindow(qint64 pid, QString *window)
{
    *window = waitForWindow(pid, QStringLiteral("^Jotwell$"));
    return !window->isEmpty();
}
