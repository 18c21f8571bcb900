/*
 * Brings up a private compositor and runs programs against it. start() chooses sway or KWin, and
 * either one launches a small shell command that writes its Wayland and X display names to
 * session.env in the runtime folder. readSessionEnv() waits for that file, fills m_wayland and
 * m_display and waits until XWayland accepts a connection. environment() is built from these two
 * names, so run() and later spawn() calls reach the session only after a successful start.
 * Programs from spawn() are held in m_helpers until stop().
 */
#include "WaylandSession.h"
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

WaylandSession::WaylandSession() = default;

// The body runs before the members are destroyed, so the helpers are stopped while their runtime
// folder still exists.
WaylandSession::~WaylandSession() { stop(); }

bool WaylandSession::start(QString *why)
{
    // Any value other than "kwin" takes the sway path; the name also appears in the failure
    // messages.
    m_compositor = qEnvironmentVariable("JOTWELL_TEST_COMPOSITOR", QStringLiteral("sway"));
    // Checked before anything is launched, so a missing tool leaves nothing to undo.
    for (const char *tool : {"Xwayland", "wl-copy", "wtype", "xclip"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            *why = QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
            return false;
        }
    }
    // The runtime folder must be the owner's alone, or the compositor refuses it.
    m_runtime = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/jotwell-wl-XXXXXX"));
    if (!m_runtime->isValid() || chmod(QFile::encodeName(m_runtime->path()).constData(), 0700) != 0) {
        *why = QStringLiteral("no runtime folder");
        return false;
    }
    const bool started = m_compositor == QLatin1String("kwin") ? startKwin(why) : startSway(why);
    if (!started)
        return false;
    // The compositor's socket by its full path: the tests' own runtime folder is another.
    qputenv("WAYLAND_DISPLAY", QFile::encodeName(m_wayland));
    // Changes this process's own environment, so a QApplication has to be created after this to
    // use the session.
    qputenv("DISPLAY", m_display.toLatin1());
    return true;
}

QProcessEnvironment WaylandSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_wayland);
    env.insert(QStringLiteral("DISPLAY"), m_display);
    // Drops the platform chosen for the test process, so a Qt program started here picks its own.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

bool WaylandSession::startSway(QString *why)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sway")).isEmpty()) {
        *why = QStringLiteral("sway is not installed");
        return false;
    }
    // sway refuses to start as root (it could take root back): as root, it
    // runs as nobody, in a runtime folder of nobody's, and lets root on its
    // XWayland, which admits only its own user.
    const bool root = geteuid() == 0;
    if (root && QStandardPaths::findExecutable(QStringLiteral("xhost")).isEmpty()) {
        *why = QStringLiteral("xhost is not installed (needed to run sway as nobody)");
        return false;
    }
    const QString config = m_runtime->filePath(QStringLiteral("sway.conf"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // "force" starts XWayland at once; otherwise sway would wait for a first X client. The
    // headless output gets a fixed size, so the layout does not depend on the machine.
    f.write("xwayland force\n"
            "output HEADLESS-1 resolution 1280x800\n"
            "exec sh -c '");
    // Comes before the file is written, so root is already admitted when readSessionEnv() goes on.
    // The semicolon lets the file be written even if xhost fails.
    if (root)
        f.write("xhost +si:localuser:root >/dev/null; ");
    // Written under another name and then renamed: the reader waits only for the file to exist and
    // must not find it half written.
    f.write("echo \"$WAYLAND_DISPLAY $DISPLAY\" > \"$XDG_RUNTIME_DIR/session.env.tmp\" && "
            "mv \"$XDG_RUNTIME_DIR/session.env.tmp\" \"$XDG_RUNTIME_DIR/session.env\"'\n");
    f.close();
    QString program = QStringLiteral("sway");
    QStringList args{QStringLiteral("-c"), config};
    if (root) {
        // 65534 is the user and group id of nobody. The configuration file was created by root, so
        // it is handed over along with the folder.
        const QByteArray dir = QFile::encodeName(m_runtime->path());
        if (chown(dir.constData(), 65534, 65534) != 0 || chown(QFile::encodeName(config).constData(), 65534, 65534) != 0) {
            *why = QStringLiteral("cannot hand the runtime folder to nobody");
            return false;
        }
        // Built while program still says "sway", giving: setpriv --reuid=65534 --regid=65534
        // --clear-groups sway -c <config>. setpriv then replaces itself with sway, so the helper's
        // pid is that of sway.
        args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                           program} + args;
        program = QStringLiteral("setpriv");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    // These three let wlroots run without a screen, without input devices and, with the pixman
    // software renderer, without a GPU.
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("HOME"), m_runtime->path());
    QProcess *sway = spawn(program, args, env);
    if (!readSessionEnv(sway, why))
        return false;
    // A keyboard that stays plugged in: without one, the focused window loses
    // its keyboard focus whenever the keys typed by wtype are done.
    spawn(QStringLiteral("wtype"), {QStringLiteral("-s"), QStringLiteral("100000000")});
    return true;
}

bool WaylandSession::startKwin(QString *why)
{
    const QString kwin = qEnvironmentVariable("JOTWELL_TEST_KWIN", QStringLiteral("kwin_wayland"));
    // Accepts either a program name found on the PATH or the path of an existing file.
    if (QStandardPaths::findExecutable(kwin).isEmpty() && !QFile::exists(kwin)) {
        *why = QStringLiteral("%1 is not installed").arg(kwin);
        return false;
    }
    const QString script = m_runtime->filePath(QStringLiteral("session.sh"));
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // With --exit-with-session KWin ends when this script does, so the script has to stay alive
    // after writing the names; exec turns the shell itself into the sleep.
    f.write("#!/bin/sh\n"
            "echo \"$WAYLAND_DISPLAY $DISPLAY\" > \"$XDG_RUNTIME_DIR/session.env.tmp\"\n"
            "mv \"$XDG_RUNTIME_DIR/session.env.tmp\" \"$XDG_RUNTIME_DIR/session.env\"\n"
            "exec sleep 100000\n");
    // Flushes the script, and lets it be executed: Linux refuses to run a file that is still open
    // for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    // Q selects KWin's QPainter compositing, which needs no OpenGL.
    env.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("Q"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    // The fixed socket name cannot clash with another session's, as it lies in this session's own
    // runtime folder.
    QProcess *kw = spawn(kwin,
                         {QStringLiteral("--virtual"), QStringLiteral("--xwayland"), QStringLiteral("--width"),
                          QStringLiteral("1280"), QStringLiteral("--height"), QStringLiteral("800"),
                          QStringLiteral("--socket"), QStringLiteral("wayland-jotwell"),
                          QStringLiteral("--exit-with-session"), script},
                         env);
    return readSessionEnv(kw, why);
}

// The session's first program writes the names the compositor gave it.
bool WaylandSession::readSessionEnv(QProcess *compositor, QString *why)
{
    const QString envFile = m_runtime->filePath(QStringLiteral("session.env"));
    QElapsedTimer t;
    // One clock for both waits below: if the file takes 5 s to appear, XWayland has 15 s left.
    t.start();
    while (!QFile::exists(envFile)) {
        if (t.elapsed() > 20000 || compositor->state() == QProcess::NotRunning) {
            *why = QStringLiteral("%1 did not start (exit code %2)").arg(m_compositor).arg(compositor->exitCode());
            return false;
        }
        QThread::msleep(50);
    }
    QFile f(envFile);
    f.open(QIODevice::ReadOnly);
    // "wayland-1 :2" with its newline gives two names. With an empty DISPLAY only "wayland-1" is
    // left, and the size check reports that XWayland is missing.
    const QStringList names = QString::fromLocal8Bit(f.readAll()).simplified().split(QLatin1Char(' '));
    if (names.size() != 2 || names[1].isEmpty()) {
        *why = QStringLiteral("%1 started without XWayland").arg(m_compositor);
        return false;
    }
    // A bare name is relative to the compositor's runtime folder, so "wayland-1" becomes that
    // folder's path plus "/wayland-1"; a full path is kept.
    m_wayland = names[0].startsWith(QLatin1Char('/')) ? names[0] : m_runtime->filePath(names[0]);
    m_display = names[1];
    // XWayland takes connections once it is up.
    while (t.elapsed() < 20000) {
        // A new connection for each try, as one that failed stays in error. It has to be
        // disconnected even then, to free it.
        xcb_connection_t *c = xcb_connect(m_display.toLatin1().constData(), nullptr);
        const bool up = c && !xcb_connection_has_error(c);
        if (c)
            xcb_disconnect(c);
        if (up)
            return true;
        QThread::msleep(100);
    }
    *why = QStringLiteral("XWayland of %1 did not come up on %2").arg(m_compositor, m_display);
    return false;
}

// The programs before the compositor.
void WaylandSession::stop() { stopHelpers(m_helpers); }

// The returned process belongs to m_helpers: callers must not delete it, and the pointer is
// invalid after stop().
QProcess *WaylandSession::spawn(const QString &program, const QStringList &args, const QProcessEnvironment &extra)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // While the compositor itself is being started there are no session names yet, so the base is
    // the system environment; later helpers get the session's. The entries of extra are laid over
    // that base.
    QProcessEnvironment env = m_wayland.isEmpty() ? QProcessEnvironment::systemEnvironment() : environment();
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    for (const char *unset : {"WAYLAND_DISPLAY", "DISPLAY"})
        if (extra.contains(QLatin1String(unset)) && extra.value(QLatin1String(unset)).isEmpty())
            env.remove(QLatin1String(unset));
    p->setProcessEnvironment(env);
    p->start(program, args);
    p->waitForStarted(5000);
    // Kept even if it failed to start; stopHelpers() passes over a process that is not running.
    m_helpers.push_back(std::move(p));
    return m_helpers.back().get();
}

// Gives the program's exit code, or -1 when it did not start, ran out of time or crashed. On a
// timeout the QProcess going out of scope kills the program.
int WaylandSession::run(const QString &program, const QStringList &args, const QByteArray &input, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return -1;
    if (!input.isNull())
        p.write(input);
    // Ends the program's standard input; one that reads to the end, such as wl-copy, would
    // otherwise wait until the timeout.
    p.closeWriteChannel();
    // wl-copy and xclip leave a child serving the copy: do not wait for its output.
    if (!p.waitForFinished(timeoutMs))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
