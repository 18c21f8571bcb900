#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Stops each helper by its pid, newest first (the programs before the
// server they need): SIGTERM, then SIGKILL after 3 s; empties the list.
void stopHelpers(std::vector<std::unique_ptr<QProcess>> &helpers);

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
    // Another program (xclip) copies text to the CLIPBOARD selection.
    static void copy(const QString &text);
    // The first visible window of pid whose name matches the pattern, waited
    // for; empty when none showed within the time.
    static QString waitForWindow(qint64 pid, const QString &namePattern, int timeoutMs = 15000);
    // The program's main window (or its refusal box, which bears the same
    // title) into window; false when none showed.
    static bool waitForMainWindow(qint64 pid, QString *window);
    // Starts a program that keeps running (until killed or finished by itself).
    QProcess *spawn(const QString &program, const QStringList &args, const QProcessEnvironment &env = {});

private:
    // Waits until some client owns the named selection of screen 0.
    bool waitForSelection(const QString &name, int timeoutMs = 10000);

    QString displayName;
    std::vector<std::unique_ptr<QProcess>> helpers;
};

// main() of a suite whose program runs in this process on the private display.
// session and noX are the suite's: the session, and why there is none.
#define JOTWELL_E2E_MAIN(TestObject, session, noX)                                                     \
    int main(int argc, char *argv[])                                                                   \
    {                                                                                                  \
        XSession x;                                                                                    \
        session = &x;                                                                                  \
        if (x.start(&noX))                                                                             \
            qputenv("QT_QPA_PLATFORM", "xcb");                                                         \
        TestSupport::prepareEnvironment();                                                             \
        QApplication app(argc, argv);                                                                  \
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);                                       \
        QApplication::setQuitOnLastWindowClosed(false);                                                \
        TestObject tc;                                                                                 \
        const int rc = QTest::qExec(&tc, argc, argv);                                                  \
        x.stop();                                                                                      \
        return rc;                                                                                     \
    }

// main() of a suite that drives the jotwell executable on the private display;
// the suite itself needs no display of its own.
#define JOTWELL_E2E_PROCESS_MAIN(TestObject, session, noX)                                             \
    int main(int argc, char *argv[])                                                                   \
    {                                                                                                  \
        XSession x;                                                                                    \
        session = &x;                                                                                  \
        x.start(&noX);                                                                                 \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                       \
        TestSupport::prepareEnvironment();                                                             \
        QApplication app(argc, argv);                                                                  \
        TestObject tc;                                                                                 \
        const int rc = QTest::qExec(&tc, argc, argv);                                                  \
        x.stop();                                                                                      \
        return rc;                                                                                     \
    }
