#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// A private X display for real-X tests: Xvfb, a window manager and a tray
// host. Each helper is started here and stopped by its own pid.
class XSession {
public:
    XSession();
    ~XSession();

    // Starts Xvfb, openbox and trayer and points DISPLAY at them. False, with a
    // reason, when a helper is missing or does not come up.
    bool start(QString *why);
    void stop();
    QString display() const { return displayName; }

    // Runs a command to its end and gives its standard output.
    static QByteArray run(const QString &program, const QStringList &args, int timeoutMs = 10000,
                          const QByteArray &input = QByteArray(), int *exitCode = nullptr);
    // Starts a program that keeps running (until killed or finished by itself).
    QProcess *spawn(const QString &program, const QStringList &args, const QProcessEnvironment &env = {});

private:
    // Waits until some client owns the named selection of screen 0.
    bool waitForSelection(const QString &name, int timeoutMs = 10000);

    QString displayName;
    std::vector<std::unique_ptr<QProcess>> helpers;
};
