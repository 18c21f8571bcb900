#include "ClipboardReader.h"

#include "X11SelectionReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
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
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QByteArray display = qgetenv("DISPLAY");
    if (!x11 || !x11->connection() || display.isEmpty())
        return;
    m_x11 = std::make_unique<X11SelectionReader>(display, [this](quint64 gen, const SelectionContent &content) {
        QMetaObject::invokeMethod(this, [this, gen, content] { settle(gen, content); }, Qt::QueuedConnection);
    });
    // The content found at start-up is read before the window shows; an owner
    // that takes longer is settled whenever it answers.
    m_settledGen = 0;
    m_x11->request(m_changeGen);
    if (const std::optional<SelectionContent> content = m_x11->waitFor(m_changeGen, kStartupWaitMs))
        settle(m_changeGen, *content);
}

ClipboardReader::~ClipboardReader()
{
    m_x11.reset(); // stops a read in progress before this object goes
}

void ClipboardReader::changed()
{
    const quint64 gen = ++m_changeGen;
    if (!m_x11) {
        m_settledGen = gen; // read when asked for
        return;
    }
    if (QGuiApplication::clipboard()->ownsClipboard()) {
        // Our own copy is read at once, while it is still ours.
        m_x11->request(gen, false);
        settle(gen, readThroughQt());
        return;
    }
    m_x11->request(gen);
}

void ClipboardReader::settle(quint64 gen, const SelectionContent &content)
{
    // A later change supersedes this one; a change is settled once.
    if (gen != m_changeGen || gen == m_settledGen)
        return;
    m_settledGen = gen;
    m_text = content.text;
    m_secret = content.secret;
}

void ClipboardReader::readLocallyIfChanged()
{
    if (m_x11 || m_localReadGen == m_settledGen)
        return;
    m_localReadGen = m_settledGen;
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
