#include "app/MainWindow.h"
#include "dialogs/HelpWindow.h"
#include "platform/CaretBlink.h"
#include "platform/CommandLine.h"
#include "platform/Translations.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList out;
    for (int i = 0; i < argc; ++i)
        out.append(QString::fromLocal8Bit(argv[i]));
    return out;
}

int print(FILE *stream, const QString &text, int exitCode)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    return exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("jotwell"));
    QCoreApplication::setApplicationVersion(CommandLine::version());

    // Options that only answer are served without a display, settings or lock.
    const CommandLine commandLine = CommandLine::parse(argumentsOf(argc, argv), QDir::currentPath());
    switch (commandLine.action()) {
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
        return print(stdout, commandLine.text(), EXIT_SUCCESS);
    case CommandLine::Action::Error:
        return print(stderr, commandLine.text(), EXIT_FAILURE);
    case CommandLine::Action::ShowHelpFolder: {
        QCoreApplication core(argc, argv);
        return print(stdout, HelpWindow::helpDirectory() + QLatin1Char('\n'), EXIT_SUCCESS);
    }
    case CommandLine::Action::Run:
        break;
    }

    // A Wayland client cannot watch the clipboard from the background: run on
    // XWayland unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        && qgetenv("XDG_SESSION_TYPE") == "wayland" && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("jotwell"));
    // Hidden in the tray the program has no visible window, yet runs on.
    QApplication::setQuitOnLastWindowClosed(false);
    Translations translations;
    HelpWindow::install();
    CaretBlink caretBlink;

    SettingsStore store;
    MainWindow window;
    QObject::connect(&window, &MainWindow::shutDown, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!window.start(commandLine.files()))
        return EXIT_SUCCESS;
    return app.exec();
}
