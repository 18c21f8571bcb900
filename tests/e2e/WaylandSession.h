#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// A private Wayland compositor with XWayland for real-Wayland tests: sway
// headless, or KWin's virtual backend when JOTWELL_TEST_COMPOSITOR=kwin (and
// JOTWELL_TEST_KWIN names the kwin_wayland binary to run). It runs in a
// runtime folder of its own; each helper is started here and stopped by its pid.
class WaylandSession {
public:
    WaylandSession();
    ~WaylandSession();

    // Starts the compositor and points WAYLAND_DISPLAY and DISPLAY (its
    // XWayland) at it. False, with a reason, when it cannot start.
    bool start(QString *why);
    void stop();
    QString compositor() const { return m_compositor; }

    // Starts a program that keeps running, in the session's environment.
    QProcess *spawn(const QString &program, const QStringList &args, const QProcessEnvironment &extra = {});
    // Runs a program to its end in the session's environment.
    int run(const QString &program, const QStringList &args, const QByteArray &input = {}, int timeoutMs = 10000);
    QProcessEnvironment environment() const;

private:
    bool startSway(QString *why);
    bool startKwin(QString *why);
    bool readSessionEnv(QProcess *compositor, QString *why);

    QString m_compositor;
    std::unique_ptr<QTemporaryDir> m_runtime;
    QString m_wayland;
    QString m_display;
    std::vector<std::unique_ptr<QProcess>> m_helpers;
};
