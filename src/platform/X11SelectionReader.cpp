#include "X11SelectionReader.h"

#include <QVector>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <poll.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

const char kPasswordHint[] = "x-kde-passwordManagerHint";
// An owner that makes no progress for this long counts as not answering.
const int kStepTimeoutMs = 5000;
// How often a wait looks whether a newer change superseded the read.
const int kPollMs = 10;
// An owner that keeps changing during the reads is given up on.
const int kAttempts = 3;
// An owner could send without end: more than this is not taken.
const qsizetype kMaxBytes = qsizetype(512) << 20;
// Property reads in pieces of this many 32-bit units.
const uint32_t kPieceUnits = 1 << 20;
// A window whose request was abandoned is kept this long: an owner that
// answers late must not meet a missing window (a BadWindow ends many programs).
const int kRetireMs = 120000;

using Cancelled = std::function<bool()>;
using Clock = std::chrono::steady_clock;

struct Retired {
    xcb_window_t window;
    Clock::time_point until;
};

enum class Wait { Done, TimedOut, Cancelled, Broken };

// The private connection and what it has looked up once.
struct Link {
    xcb_connection_t *c = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_visualid_t visual = 0;
    xcb_atom_t clipboard, targets, timestamp, incr, utf8, text, textPlain, textPlainUtf8, hint, property, clock;
    std::vector<Retired> retired;

    bool isOpen() const { return c && !xcb_connection_has_error(c); }
    void close()
    {
        if (c)
            xcb_disconnect(c);
        c = nullptr;
        retired.clear();
    }
    void destroyRetired()
    {
        const Clock::time_point now = Clock::now();
        for (auto it = retired.begin(); it != retired.end();) {
            if (it->until > now) {
                ++it;
                continue;
            }
            xcb_destroy_window(c, it->window);
            it = retired.erase(it);
        }
    }
};

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return atom;
}

bool open(Link &x, const QByteArray &display)
{
    x.close();
    x.c = xcb_connect(display.constData(), nullptr);
    if (!x.isOpen()) {
        x.close();
        return false;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data;
    if (!screen) {
        x.close();
        return false;
    }
    x.root = screen->root;
    x.visual = screen->root_visual;
    x.clipboard = internAtom(x.c, "CLIPBOARD");
    x.targets = internAtom(x.c, "TARGETS");
    x.timestamp = internAtom(x.c, "TIMESTAMP");
    x.incr = internAtom(x.c, "INCR");
    x.utf8 = internAtom(x.c, "UTF8_STRING");
    x.text = internAtom(x.c, "TEXT");
    x.textPlain = internAtom(x.c, "text/plain");
    x.textPlainUtf8 = internAtom(x.c, "text/plain;charset=utf-8");
    x.hint = internAtom(x.c, kPasswordHint);
    x.property = internAtom(x.c, "JOTWELL_SELECTION");
    x.clock = internAtom(x.c, "JOTWELL_CLOCK");
    return x.isOpen();
}

xcb_window_t selectionOwner(Link &x)
{
    xcb_get_selection_owner_reply_t *r = xcb_get_selection_owner_reply(x.c, xcb_get_selection_owner(x.c, x.clipboard), nullptr);
    const xcb_window_t owner = r ? r->owner : xcb_window_t(XCB_NONE);
    free(r);
    return owner;
}

// Waits for the first event that match() takes, giving up when the step
// time runs out or the read is superseded. Other events are dropped.
template<typename Match>
Wait waitFor(Link &x, const Cancelled &cancelled, Match match)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kStepTimeoutMs);
    pollfd fd{xcb_get_file_descriptor(x.c), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(x.c)) {
            const bool found = match(e);
            free(e);
            if (found)
                return Wait::Done;
        }
        if (xcb_connection_has_error(x.c))
            return Wait::Broken;
        if (cancelled())
            return Wait::Cancelled;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return Wait::TimedOut;
        poll(&fd, 1, int(qMin<qint64>(left, kPollMs)));
    }
}

// A window of this read's own: answers meant for an abandoned read go to a
// window that no longer exists.
class Requestor {
public:
    explicit Requestor(Link &x)
        : x(x)
        , window(xcb_generate_id(x.c))
    {
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(x.c, XCB_COPY_FROM_PARENT, window, x.root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, x.visual,
                          XCB_CW_EVENT_MASK, &events);
    }
    ~Requestor()
    {
        if (!x.isOpen())
            return;
        if (waiting)
            x.retired.push_back({window, Clock::now() + std::chrono::milliseconds(kRetireMs)});
        else
            xcb_destroy_window(x.c, window);
        xcb_flush(x.c);
    }
    Requestor(const Requestor &) = delete;
    Requestor &operator=(const Requestor &) = delete;

    Link &x;
    const xcb_window_t window;
    bool waiting = false; // an owner may still write to the window
};

struct Fetch {
    Wait wait = Wait::Done;
    bool refused = false;
    xcb_atom_t type = XCB_ATOM_NONE;
    int format = 0;
    QByteArray data;
};

// Appends the whole property to out; false when it cannot be read or is too big.
bool readProperty(Link &x, xcb_window_t window, xcb_atom_t property, Fetch &out)
{
    for (uint32_t offset = 0;; offset += kPieceUnits) {
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            x.c, xcb_get_property(x.c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, kPieceUnits), nullptr);
        if (!r)
            return false;
        out.type = r->type;
        out.format = r->format;
        const int length = xcb_get_property_value_length(r);
        const bool more = r->bytes_after > 0;
        const bool fits = out.data.size() + length + qsizetype(r->bytes_after) <= kMaxBytes;
        if (fits)
            out.data.append(static_cast<const char *>(xcb_get_property_value(r)), length);
        free(r);
        if (!fits)
            return false;
        if (!more)
            return true;
    }
}

// The increments of a large answer: each deletion of the property asks the
// owner for the next one, an empty one ends it.
Fetch readIncrements(Link &x, Requestor &r, const Cancelled &cancelled)
{
    Fetch whole;
    xcb_delete_property(x.c, r.window, x.property);
    xcb_flush(x.c);
    for (;;) {
        whole.wait = waitFor(x, cancelled, [&](xcb_generic_event_t *e) {
            if ((e->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
                return false;
            auto *ev = reinterpret_cast<xcb_property_notify_event_t *>(e);
            return ev->window == r.window && ev->atom == x.property && ev->state == XCB_PROPERTY_NEW_VALUE;
        });
        if (whole.wait != Wait::Done)
            return whole;
        Fetch piece;
        const bool ok = readProperty(x, r.window, x.property, piece);
        xcb_delete_property(x.c, r.window, x.property);
        xcb_flush(x.c);
        if (!ok || whole.data.size() + piece.data.size() > kMaxBytes) {
            whole.refused = true; // too big to take: no text rather than part of it
            whole.data.clear();
            return whole;
        }
        if (piece.data.isEmpty()) {
            r.waiting = false;
            return whole;
        }
        whole.type = piece.type;
        whole.format = piece.format;
        whole.data.append(piece.data);
    }
}

// One conversion of the clipboard to target, answered into our property.
Fetch convert(Link &x, Requestor &r, xcb_atom_t target, xcb_timestamp_t time, const Cancelled &cancelled)
{
    Fetch f;
    xcb_delete_property(x.c, r.window, x.property);
    xcb_convert_selection(x.c, r.window, x.clipboard, target, x.property, time);
    xcb_flush(x.c);
    r.waiting = true;
    xcb_atom_t answeredProperty = XCB_ATOM_NONE;
    f.wait = waitFor(x, cancelled, [&](xcb_generic_event_t *e) {
        if ((e->response_type & ~0x80) != XCB_SELECTION_NOTIFY)
            return false;
        auto *ev = reinterpret_cast<xcb_selection_notify_event_t *>(e);
        if (ev->requestor != r.window || ev->selection != x.clipboard || ev->target != target)
            return false;
        answeredProperty = ev->property;
        return true;
    });
    if (f.wait != Wait::Done)
        return f;
    if (answeredProperty == XCB_ATOM_NONE) {
        r.waiting = false;
        f.refused = true;
        return f;
    }
    if (!readProperty(x, r.window, x.property, f)) {
        f.refused = true;
        f.data.clear();
    } else if (f.type == x.incr) {
        return readIncrements(x, r, cancelled);
    }
    r.waiting = false;
    xcb_delete_property(x.c, r.window, x.property);
    xcb_flush(x.c);
    return f;
}

// The server's time now, from the stamp of a change to our own window.
Wait serverTime(Link &x, Requestor &r, const Cancelled &cancelled, xcb_timestamp_t *time)
{
    xcb_change_property(x.c, XCB_PROP_MODE_APPEND, r.window, x.clock, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(x.c);
    return waitFor(x, cancelled, [&](xcb_generic_event_t *e) {
        if ((e->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        auto *ev = reinterpret_cast<xcb_property_notify_event_t *>(e);
        if (ev->window != r.window || ev->atom != x.clock)
            return false;
        *time = ev->time;
        return true;
    });
}

QVector<xcb_atom_t> atomsOf(const Fetch &f)
{
    QVector<xcb_atom_t> atoms;
    if (f.format != 32)
        return atoms;
    const qsizetype n = f.data.size() / qsizetype(sizeof(xcb_atom_t));
    atoms.resize(n);
    memcpy(atoms.data(), f.data.constData(), size_t(n) * sizeof(xcb_atom_t));
    return atoms;
}

// The owner's own text form chosen the way the toolkit chooses it.
xcb_atom_t textTarget(const Link &x, const QVector<xcb_atom_t> &offered)
{
    for (xcb_atom_t a : {x.utf8, xcb_atom_t(XCB_ATOM_STRING), x.text, x.textPlainUtf8, x.textPlain})
        if (a != XCB_ATOM_NONE && offered.contains(a))
            return a;
    return XCB_ATOM_NONE;
}

QString decodeText(const Link &x, const Fetch &f)
{
    if (f.format != 8)
        return QString();
    QByteArray bytes = f.data;
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    if (f.type == XCB_ATOM_STRING || f.type == x.text)
        return QString::fromLatin1(bytes);
    return QString::fromUtf8(bytes);
}

SelectionContent unanswered()
{
    SelectionContent content;
    content.answered = false;
    return content;
}

// One try; *ownerChanged tells that its parts may come from two owners.
SelectionContent readOnce(Link &x, const Cancelled &cancelled, bool *ownerChanged)
{
    *ownerChanged = false;
    x.destroyRetired();
    const xcb_window_t owner = selectionOwner(x);
    if (owner == XCB_NONE)
        return SelectionContent();
    Requestor r(x);

    // Every request carries the owner's time, so that an owner that took
    // over since refuses it; without a TIMESTAMP answer, the time now.
    Fetch stamp = convert(x, r, x.timestamp, XCB_CURRENT_TIME, cancelled);
    if (stamp.wait != Wait::Done)
        return unanswered();
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    if (!stamp.refused && stamp.format == 32 && stamp.data.size() >= 4)
        memcpy(&time, stamp.data.constData(), sizeof(time));
    if (time == XCB_CURRENT_TIME && serverTime(x, r, cancelled, &time) != Wait::Done)
        return unanswered();

    SelectionContent content;
    const Fetch targets = convert(x, r, x.targets, time, cancelled);
    if (targets.wait != Wait::Done)
        return unanswered();
    const QVector<xcb_atom_t> offered = atomsOf(targets);
    content.secret = offered.contains(x.hint);
    if (const xcb_atom_t target = textTarget(x, offered)) {
        const Fetch text = convert(x, r, target, time, cancelled);
        if (text.wait != Wait::Done)
            return unanswered();
        if (!text.refused)
            content.text = decodeText(x, text);
    }
    *ownerChanged = selectionOwner(x) != owner;
    return content;
}

SelectionContent readClipboard(Link &x, const Cancelled &cancelled)
{
    try {
        for (int attempt = 0; attempt < kAttempts && x.isOpen() && !cancelled(); ++attempt) {
            bool ownerChanged = false;
            SelectionContent content = readOnce(x, cancelled, &ownerChanged);
            if (!ownerChanged)
                return content;
        }
    } catch (const std::bad_alloc &) {
        // A text too big to hold counts as no text.
    }
    // The hint and the text could not be had from one owner: take nothing.
    return unanswered();
}

} // namespace

X11SelectionReader::X11SelectionReader(QByteArray display, Done done)
    : m_display(std::move(display))
    , m_done(std::move(done))
    , m_thread([this] { run(); })
{
}

X11SelectionReader::~X11SelectionReader()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void X11SelectionReader::request(quint64 generation, bool read)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wanted = generation;
        m_wantRead = read;
    }
    m_wake.notify_all();
}

std::optional<SelectionContent> X11SelectionReader::waitFor(quint64 generation, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_finished == generation; }))
        return std::nullopt;
    return m_finishedContent;
}

bool X11SelectionReader::isCancelled(quint64 generation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop || m_wanted != generation;
}

void X11SelectionReader::run()
{
    Link link;
    quint64 started = 0;
    for (;;) {
        quint64 generation = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || (m_wantRead && m_wanted != started); });
            if (m_stop)
                break;
            generation = started = m_wanted;
        }
        const Cancelled cancelled = [this, generation] { return isCancelled(generation); };
        SelectionContent content =
            link.isOpen() || open(link, m_display) ? readClipboard(link, cancelled) : unanswered();
        if (!link.isOpen())
            link.close(); // opened again for the next read
        if (cancelled())
            continue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = generation;
            m_finishedContent = content;
        }
        m_wake.notify_all();
        m_done(generation, content);
    }
    link.close();
}
