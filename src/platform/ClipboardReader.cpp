#include "ClipboardReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <new>
#include <poll.h>
#include <thread>
#include <xcb/xcb.h>

namespace {

const char kPasswordHint[] = "x-kde-passwordManagerHint";
// Longer than any owner that works takes; an owner that never answers costs nothing but this worker.
const int kAnswerTimeoutMs = 5000;
const int kStartupWaitMs = 1000;

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return atom;
}

// Asks the owner of CLIPBOARD for its targets on a private connection and
// waits for the answer. True when it answered (or there is no owner).
bool ownerAnswers(const QByteArray &display)
{
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return true; // cannot tell: let the normal read decide
    }
    bool answered = false;
    const xcb_setup_t *setup = xcb_get_setup(c);
    xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
    const xcb_atom_t clipboard = internAtom(c, "CLIPBOARD");
    const xcb_atom_t targets = internAtom(c, "TARGETS");
    const xcb_atom_t property = internAtom(c, "JOTWELL_PROBE");
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    if (!owner || owner->owner == XCB_NONE) {
        answered = true;
    } else if (screen) {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        xcb_convert_selection(c, w, clipboard, targets, property, XCB_CURRENT_TIME);
        xcb_flush(c);
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        int waited = 0;
        while (!answered && waited < kAnswerTimeoutMs) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
                if ((e->response_type & ~0x80) == XCB_SELECTION_NOTIFY)
                    answered = true;
                free(e);
            }
            if (answered || xcb_connection_has_error(c))
                break;
            poll(&fd, 1, 50);
            waited += 50;
        }
    }
    free(owner);
    xcb_disconnect(c);
    return answered;
}

} // namespace

ClipboardReader::ClipboardReader(QObject *parent)
    : QObject(parent)
{
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->connection())
        x11Display = qgetenv("DISPLAY");
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ClipboardReader::changed);
    if (x11Display.isEmpty())
        return;
    // The content found at start-up is settled here, waiting a little for
    // the owner; one that has not answered by then counts as unreadable.
    auto answer = std::make_shared<std::atomic<int>>(-1);
    std::thread([display = x11Display, answer] { answer->store(ownerAnswers(display) ? 1 : 0); }).detach();
    for (int waited = 0; answer->load() < 0 && waited < kStartupWaitMs; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ownerAnswered = answer->load() == 1;
}

ClipboardReader::~ClipboardReader() = default;

void ClipboardReader::changed()
{
    const quint64 gen = ++changeGen;
    if (x11Display.isEmpty() || QGuiApplication::clipboard()->ownsClipboard()) {
        settled(gen, true);
        return;
    }
    QPointer<ClipboardReader> self(this);
    std::thread([display = x11Display, gen, self] {
        const bool answered = ownerAnswers(display);
        QMetaObject::invokeMethod(qApp, [self, gen, answered] {
            if (self)
                self->settled(gen, answered);
        }, Qt::QueuedConnection);
    }).detach();
}

void ClipboardReader::settled(quint64 gen, bool answered)
{
    // A later change supersedes this one.
    if (gen != changeGen)
        return;
    settledGen = gen;
    ownerAnswered = answered;
}

void ClipboardReader::readIfChanged()
{
    if (readGen == settledGen)
        return;
    readGen = settledGen;
    cachedText.clear();
    cachedSecret = false;
    if (!ownerAnswered)
        return; // an owner that does not answer holds nothing readable
    try {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!data)
            return;
        cachedSecret = data->hasFormat(QLatin1String(kPasswordHint));
        if (data->hasText())
            cachedText = data->text();
    } catch (const std::bad_alloc &) {
        // A text too big to hold counts as no text.
        cachedText.clear();
    }
}

QString ClipboardReader::text()
{
    readIfChanged();
    return cachedText;
}

bool ClipboardReader::isSecret()
{
    readIfChanged();
    return cachedSecret;
}

QString ClipboardReader::grabbableText()
{
    readIfChanged();
    return cachedSecret ? QString() : cachedText;
}

void ClipboardReader::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void ClipboardReader::clear()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}
