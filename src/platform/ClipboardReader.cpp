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

// What a watcher holds, for telling a copy passed across; unknown when unanswered.
std::optional<std::pair<QString, bool>> holding(const SelectionContent &content)
{
    if (!content.answered)
        return std::nullopt;
    return std::make_pair(content.text, content.secret);
}

// The other watcher holds this text already: the compositor passed that copy across.
bool passedAcross(const SelectionContent &content, const std::optional<std::pair<QString, bool>> &other)
{
    return content.answered && !content.text.isEmpty() && other && other->first == content.text
        && other->second == content.secret;
}

// With both watchers, a change with nothing to read is no copy: a
// compositor refuses the X side the Wayland selection while no X window has
// the focus, and that refusal must not hide the copy the other watcher read.
// Nothing is lost: a change without text is never grabbed.
bool bringsText(const SelectionContent &content) { return content.secret || !content.text.isEmpty(); }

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
            QMetaObject::invokeMethod(this, [this, gen, content] { settle(gen, content); }, Qt::QueuedConnection);
        });
        // The content found at start-up is read before the window shows; an
        // owner that takes longer is settled whenever it answers.
        m_settledGen = 0;
        m_x11Gen = m_changeGen;
        m_x11->request(m_changeGen);
        if (const std::optional<SelectionContent> content = m_x11->waitFor(m_changeGen, kStartupWaitMs))
            settle(m_changeGen, *content);
    }

    m_wayland = WaylandSelectionReader::start(
        [this](const SelectionContent &content) {
            QMetaObject::invokeMethod(this, [this, content] { waylandSelected(content); }, Qt::QueuedConnection);
        },
        int(qMax<qint64>(100, startup.remainingTime())));
    if (m_wayland) {
        // What the compositor holds at start-up is no copy; it is the
        // clipboard's content when the X side has none.
        if (const std::optional<SelectionContent> first = m_wayland->waitForFirst(int(startup.remainingTime()))) {
            m_waylandHolds = holding(*first);
            if (m_text.isEmpty() && !m_secret && first->answered) {
                m_text = first->text;
                m_secret = first->secret;
            }
        }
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
    const quint64 gen = ++m_changeGen;
    const bool own = QGuiApplication::clipboard()->ownsClipboard();
    if (!m_x11) {
        // Read when asked for.
        m_settledGen = gen;
        ++m_copyGen;
        m_own = own;
        m_readLocally = true;
        return;
    }
    m_x11Gen = gen;
    if (own) {
        // Our own copy is read at once, while it is still ours.
        m_x11->request(gen, false);
        settle(gen, readThroughQt(), true);
        return;
    }
    m_x11->request(gen);
}

void ClipboardReader::settle(quint64 gen, const SelectionContent &content, bool own)
{
    // A later X change supersedes this one.
    if (gen != m_x11Gen)
        return;
    m_x11Holds = holding(content);
    // A Wayland copy came in meanwhile: it is the newer one. A change is settled once.
    if (gen != m_changeGen || gen == m_settledGen)
        return;
    m_settledGen = gen;
    if (!own && m_wayland && (passedAcross(content, m_waylandHolds) || !bringsText(content)))
        return;
    take(content, own);
}

void ClipboardReader::waylandSelected(const SelectionContent &content)
{
    m_waylandHolds = holding(content);
    if (!m_waylandStarted) {
        m_waylandStarted = true; // the selection found at start-up
        return;
    }
    if (passedAcross(content, m_x11Holds) || !bringsText(content))
        return;
    m_settledGen = ++m_changeGen;
    take(content, false);
}

void ClipboardReader::take(const SelectionContent &content, bool own)
{
    ++m_copyGen;
    m_readLocally = false;
    m_text = content.text;
    m_secret = content.secret;
    m_own = own;
}

void ClipboardReader::readLocallyIfChanged()
{
    if (m_x11 || !m_readLocally)
        return;
    m_readLocally = false;
    const SelectionContent content = readThroughQt();
    m_text = content.text;
    m_secret = content.secret;
}

QString ClipboardReader::text()
{
    readLocallyIfChanged();
    return m_text;
}

bool ClipboardReader::isSecret()
{
    readLocallyIfChanged();
    return m_secret;
}

QString ClipboardReader::grabbableText()
{
    readLocallyIfChanged();
    return m_secret ? QString() : m_text;
}

void ClipboardReader::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void ClipboardReader::clear()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}
