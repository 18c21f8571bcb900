#include "app/MainWindow.h"
#include "dialogs/HelpWindow.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <cstdlib>

int main(int argc, char *argv[])
{
    // A Wayland client cannot watch the clipboard from the background: run on
    // XWayland unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        && qgetenv("XDG_SESSION_TYPE") == "wayland" && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("jotwell"));
    // Hidden in the tray the program has no visible window, yet runs on.
    QApplication::setQuitOnLastWindowClosed(false);
    HelpWindow::install();

    SettingsStore store;
    MainWindow window;
    QObject::connect(&window, &MainWindow::shutDown, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!window.start())
        return EXIT_SUCCESS;
    return app.exec();
}
