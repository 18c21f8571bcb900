// Another program that copies: owns the clipboard with the data its arguments
// name until it loses the clipboard or is killed.
//   clipowner secret <text>   text marked by a password manager
//   clipowner image           a picture and no text
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto *data = new QMimeData;
    if (args.value(1) == QLatin1String("secret")) {
        data->setText(args.value(2));
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    } else {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        data->setImageData(image);
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [&] {
        if (!clipboard->ownsClipboard())
            app.quit();
    });
    QTimer::singleShot(0, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return app.exec();
}
