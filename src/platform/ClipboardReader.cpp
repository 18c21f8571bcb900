#include "ClipboardReader.h"

#include "WaylandSelectionReader.h"
#include "X11SelectionReader.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdio>
#include <new>

namespace {

const char kPasswordHint[] = "x-kde-passwordManagerHint";
// The content found at start-up is waited for this long before the window shows.
const int kStartupWaitMs = 1000;

// Through the toolkit: without X11, or for our own copy (no other program involved).
SelectionContent readThroughQt()
{
    SelectionContent content;
    try {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!data)
            return content;
        content.secret = data->hasFormat(QLatin1String(kPasswordHint));
        if (data->hasText())
            content.text = data->text();
    } catch (const std::bad_alloc &) {
        // A text too big to hold counts as no text.
        content.text.clear();
    }
    return content;
}

} // namespace

ClipboardReader::ClipboardReader(QObject *parent)
    : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ClipboardReader::changed);
    const QDeadlineTimer startup(kStartupWaitMs);
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QByteArray display = qgetenv("DISPLAY");
    if (x11 && x11->connection() && !display.isEmpty()) {
        m_x11 = std::make_unique<X11SelectionReader>(display, [this](quint64 gen, const SelectionContent &content) {
            QMetaObject::invokeMethod(this, [this, gen, content] { m_stream.x11Read(gen, content); },
                                      Qt::QueuedConnection);
        });
        // The content found at start-up is read before the window shows; an
        // owner that takes longer is settled whenever it answers.
        const quint64 gen = m_stream.x11Changed();
        m_x11->request(gen);
        if (const std::optional<SelectionContent> content = m_x11->waitFor(gen, kStartupWaitMs))
            m_stream.x11Read(gen, *content);
    }

    m_wayland = WaylandSelectionReader::start(
        [this](const SelectionContent &content, bool initial) {
            QMetaObject::invokeMethod(this, [this, content, initial] { waylandSelected(content, initial); },
                                      Qt::QueuedConnection);
        },
        int(qMax<qint64>(100, startup.remainingTime())));
    if (m_wayland) {
        m_stream.setWaylandWatching(true);
        if (const std::optional<SelectionContent> first = m_wayland->waitForFirst(int(startup.remainingTime())))
            m_stream.waylandFound(*first);
    }
    if (qEnvironmentVariable("JOTWELL_DEBUG_CLIPBOARD") == QLatin1String("1"))
        std::fprintf(stderr, "jotwell: clipboard watchers: %s\n", qPrintable(watcherDescription()));
}

ClipboardReader::~ClipboardReader()
{
    // Stop reads in progress before this object goes.
    m_wayland.reset();
    m_x11.reset();
}

QString ClipboardReader::watcherDescription() const
{
    QStringList watchers;
    if (m_x11)
        watchers << QStringLiteral("X11 selection on DISPLAY=%1").arg(QString::fromLocal8Bit(qgetenv("DISPLAY")));
    if (m_wayland) {
        const QByteArray protocol = m_wayland->protocol();
        watchers << QStringLiteral("Wayland data-control (%1) on WAYLAND_DISPLAY=%2")
                        .arg(protocol.isEmpty() ? QStringLiteral("compositor not answering") : QString::fromLatin1(protocol),
                             QString::fromLocal8Bit(m_wayland->display()));
    }
    if (watchers.isEmpty())
        watchers << QStringLiteral("the toolkit's clipboard (%1)").arg(QGuiApplication::platformName());
    return watchers.join(QStringLiteral("; "));
}

void ClipboardReader::changed()
{
    const bool own = QGuiApplication::clipboard()->ownsClipboard();
    if (!m_x11) {
        m_stream.localChanged(own);
        m_readLocally = true; // read when asked for
        return;
    }
    const quint64 gen = m_stream.x11Changed();
    if (own) {
        // Our own copy is read at once, while it is still ours.
        m_x11->request(gen, false);
        m_stream.x11Read(gen, readThroughQt(), true);
        return;
    }
    m_x11->request(gen);
}

void ClipboardReader::waylandSelected(const SelectionContent &content, bool initial)
{
    if (initial) {
        m_stream.waylandFound(content); // no copy (read once more if waited for at start-up)
        return;
    }
    m_readLocally = false;
    m_stream.waylandRead(content);
}

void ClipboardReader::readLocallyIfChanged()
{
    if (m_x11 || !m_readLocally)
        return;
    m_readLocally = false;
    m_stream.localRead(readThroughQt());
}

QString ClipboardReader::text()
{
    readLocallyIfChanged();
    return m_stream.text();
}

bool ClipboardReader::isSecret()
{
    readLocallyIfChanged();
    return m_stream.isSecret();
}

QString ClipboardReader::grabbableText()
{
    readLocallyIfChanged();
    return m_stream.isSecret() ? QString() : m_stream.text();
}

void ClipboardReader::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void ClipboardReader::clear()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}
