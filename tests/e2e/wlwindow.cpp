// A native Wayland program with a window that takes the focus. It copies on
// Ctrl+C (a real key, so the compositor sees a fresh input serial) what its
// standard input last asked for, one command a line:
//   text <text>     the text
//   secret <text>   the text, marked secret by a password manager
//   stall <text>    offers the text but never writes it: the program hangs
//                   as soon as anyone asks for it
//   copy            copies at once, as Ctrl+C would (for compositors that
//                   take no typed keys from other programs)
//   focus           answers "focused" or "unfocused"
// Answers "ready" once its window is active, and "copied" after each copy.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void answer(const char *what)
{
    std::puts(what);
    std::fflush(stdout);
}

// Data whose text is never handed out once armed (the toolkit itself reads
// it while taking it).
class StalledData : public QMimeData {
public:
    bool armed = false;

protected:
    QVariant retrieveData(const QString &type, QMetaType meta) const override
    {
        if (armed && type.startsWith(QLatin1String("text/")))
            for (;;)
                QThread::sleep(1);
        return QMimeData::retrieveData(type, meta);
    }
};

class Window : public QWidget {
public:
    QString mode = QStringLiteral("text");
    QString text;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (!e->matches(QKeySequence::Copy))
            return QWidget::keyPressEvent(e);
        copy();
    }
    void focusInEvent(QFocusEvent *) override { answer("ready"); }

public:
    void copy()
    {
        StalledData *stalled = mode == QLatin1String("stall") ? new StalledData : nullptr;
        QMimeData *data = stalled ? stalled : new QMimeData;
        if (mode == QLatin1String("secret"))
            data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
        data->setText(text);
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        if (stalled)
            stalled->armed = true;
        answer("copied");
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Window w;
    w.setWindowTitle(QStringLiteral("wlwindow"));
    w.resize(400, 300);
    w.setFocusPolicy(Qt::StrongFocus);
    w.show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            app.quit();
            return;
        }
        const QString command = QString::fromStdString(line);
        const QString verb = command.section(QLatin1Char(' '), 0, 0);
        if (verb == QLatin1String("focus")) {
            answer(w.isActiveWindow() ? "focused" : "unfocused");
            return;
        }
        if (verb == QLatin1String("copy")) {
            w.copy();
            return;
        }
        w.mode = verb;
        w.text = command.section(QLatin1Char(' '), 1);
        answer("set");
    });
    return app.exec();
}
