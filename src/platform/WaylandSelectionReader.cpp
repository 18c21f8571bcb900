/*
 * Watches the Wayland clipboard on a thread and a compositor connection of its own, and hands what
 * it finds to a callback. start() launches the thread and waits for it to find a data-control
 * protocol; run() then dispatches events, whose listeners fill a Watch, and reads the selected
 * offer through a pipe. Watch and PipeRead belong to that thread and need no lock; the state, the
 * protocol and the first result are shared under m_mutex, with m_wake signalling changes. The
 * destructor sets m_stop, wakes the thread through an eventfd and joins it.
 */
#include "WaylandSelectionReader.h"

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QString>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <new>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace {

const char kPasswordHint[] = "x-kde-passwordManagerHint";
// The X reader's limits: an owner that makes no progress for this long
// counts as not answering; more than this is not taken.
const int kStepTimeoutMs = 5000;
const qsizetype kMaxBytes = qsizetype(512) << 20;
// Text forms in the order they are asked for.
const char *const kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "STRING", "TEXT"};

using Clock = std::chrono::steady_clock;

bool isLatin1Type(const std::string &type) { return type == "STRING" || type == "TEXT"; }

// What the connection knows; filled by the listeners while events are dispatched.
struct Watch {
    wl_registry *registry = nullptr;
    wl_seat *seat = nullptr;
    // The registry names of the two managers, 0 while not announced. onGlobal() only notes them,
    // because run() chooses between them once the globals are in.
    uint32_t extName = 0;
    uint32_t wlrName = 0;
    bool synced = false;

    // One protocol or the other; the functions below hide which.
    void *manager = nullptr;
    void *device = nullptr;
    void (*receive)(void *offer, const char *type, int32_t fd) = nullptr;
    void (*destroyOffer)(void *offer) = nullptr;
    void (*destroyDevice)(void *device) = nullptr;
    void (*destroyManager)(void *manager) = nullptr;

    // Offers announced and not yet made the selection, with their types.
    std::map<void *, std::vector<std::string>> announced;
    void *selection = nullptr;
    std::vector<std::string> selectionTypes;
    // Set by select() and cleared by the loop in run(); it also tells a selection announced as
    // null from one not yet heard of.
    bool selectionChanged = false;
    bool finished = false;

    void addType(void *offer, const char *type) { announced[offer].emplace_back(type); }
    // Makes offer the current selection and moves its types out of announced. The old offer is
    // destroyed here, so a read begun from it must not need it any more: PipeRead keeps its own
    // descriptor and type.
    void select(void *offer)
    {
        if (selection && selection != offer)
            destroyOffer(selection);
        selection = offer;
        selectionTypes.clear();
        if (offer) {
            auto it = announced.find(offer);
            if (it != announced.end()) {
                selectionTypes = std::move(it->second);
                announced.erase(it);
            }
        }
        selectionChanged = true;
    }
    // For primary selection offers, which are announced like the others but not read: without this
    // they would pile up in announced until release().
    void drop(void *offer)
    {
        if (!offer || offer == selection)
            return;
        announced.erase(offer);
        destroyOffer(offer);
    }
    bool offers(const char *type) const
    {
        for (const std::string &t : selectionTypes)
            if (t == type)
                return true;
        return false;
    }
    void release()
    {
        for (auto &offer : announced)
            destroyOffer(offer.first);
        announced.clear();
        if (selection)
            destroyOffer(selection);
        selection = nullptr;
        if (device)
            destroyDevice(device);
        if (manager)
            destroyManager(manager);
        if (seat)
            wl_seat_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
    }
};

void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *w = static_cast<Watch *>(data);
    if (!strcmp(interface, wl_seat_interface.name) && !w->seat)
        w->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!strcmp(interface, ext_data_control_manager_v1_interface.name))
        w->extName = name;
    else if (!strcmp(interface, zwlr_data_control_manager_v1_interface.name))
        w->wlrName = name;
}

void onGlobalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

// The compositor answers a sync after the requests sent before it, so synced means that the events
// they caused have been dispatched.
void onSynced(void *data, wl_callback *callback, uint32_t)
{
    static_cast<Watch *>(data)->synced = true;
    wl_callback_destroy(callback);
}

const wl_callback_listener syncListener = {onSynced};

// ext_data_control_v1
void extOfferType(void *data, ext_data_control_offer_v1 *offer, const char *type)
{
    static_cast<Watch *>(data)->addType(offer, type);
}
const ext_data_control_offer_v1_listener extOfferListener = {extOfferType};

// The empty entry made here lets select() and release() find an offer even if no type follows. The
// listener must be set now, before the type events that come next are dispatched.
void extDataOffer(void *data, ext_data_control_device_v1 *, ext_data_control_offer_v1 *offer)
{
    static_cast<Watch *>(data)->announced[offer];
    ext_data_control_offer_v1_add_listener(offer, &extOfferListener, data);
}
void extSelection(void *data, ext_data_control_device_v1 *, ext_data_control_offer_v1 *offer)
{
    static_cast<Watch *>(data)->select(offer);
}
void extFinished(void *data, ext_data_control_device_v1 *) { static_cast<Watch *>(data)->finished = true; }
void extPrimary(void *data, ext_data_control_device_v1 *, ext_data_control_offer_v1 *offer)
{
    static_cast<Watch *>(data)->drop(offer);
}
const ext_data_control_device_v1_listener extDeviceListener = {extDataOffer, extSelection, extFinished, extPrimary};

// Binds the manager and makes the device, then fills the function pointers with lambdas that cast
// back to the ext types. The listener keeps the address of w, so w must stay in place while the
// device lives.
void useExt(Watch &w)
{
    auto *manager = static_cast<ext_data_control_manager_v1 *>(
        wl_registry_bind(w.registry, w.extName, &ext_data_control_manager_v1_interface, 1));
    auto *device = ext_data_control_manager_v1_get_data_device(manager, w.seat);
    w.manager = manager;
    w.device = device;
    w.receive = [](void *o, const char *t, int32_t fd) {
        ext_data_control_offer_v1_receive(static_cast<ext_data_control_offer_v1 *>(o), t, fd);
    };
    w.destroyOffer = [](void *o) { ext_data_control_offer_v1_destroy(static_cast<ext_data_control_offer_v1 *>(o)); };
    w.destroyDevice = [](void *d) { ext_data_control_device_v1_destroy(static_cast<ext_data_control_device_v1 *>(d)); };
    w.destroyManager = [](void *m) {
        ext_data_control_manager_v1_destroy(static_cast<ext_data_control_manager_v1 *>(m));
    };
    ext_data_control_device_v1_add_listener(device, &extDeviceListener, &w);
}

// zwlr_data_control_v1, bound at version 1: no primary selection events.
void wlrOfferType(void *data, zwlr_data_control_offer_v1 *offer, const char *type)
{
    static_cast<Watch *>(data)->addType(offer, type);
}
const zwlr_data_control_offer_v1_listener wlrOfferListener = {wlrOfferType};

void wlrDataOffer(void *data, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer)
{
    static_cast<Watch *>(data)->announced[offer];
    zwlr_data_control_offer_v1_add_listener(offer, &wlrOfferListener, data);
}
void wlrSelection(void *data, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer)
{
    static_cast<Watch *>(data)->select(offer);
}
void wlrFinished(void *data, zwlr_data_control_device_v1 *) { static_cast<Watch *>(data)->finished = true; }
const zwlr_data_control_device_v1_listener wlrDeviceListener = {wlrDataOffer, wlrSelection, wlrFinished};

void useWlr(Watch &w)
{
    auto *manager = static_cast<zwlr_data_control_manager_v1 *>(
        wl_registry_bind(w.registry, w.wlrName, &zwlr_data_control_manager_v1_interface, 1));
    auto *device = zwlr_data_control_manager_v1_get_data_device(manager, w.seat);
    w.manager = manager;
    w.device = device;
    w.receive = [](void *o, const char *t, int32_t fd) {
        zwlr_data_control_offer_v1_receive(static_cast<zwlr_data_control_offer_v1 *>(o), t, fd);
    };
    w.destroyOffer = [](void *o) { zwlr_data_control_offer_v1_destroy(static_cast<zwlr_data_control_offer_v1 *>(o)); };
    w.destroyDevice = [](void *d) {
        zwlr_data_control_device_v1_destroy(static_cast<zwlr_data_control_device_v1 *>(d));
    };
    w.destroyManager = [](void *m) {
        zwlr_data_control_manager_v1_destroy(static_cast<zwlr_data_control_manager_v1 *>(m));
    };
    zwlr_data_control_device_v1_add_listener(device, &wlrDeviceListener, &w);
}

// One read of the selection through a pipe: first the password manager's
// hint when there is one, then the text.
struct PipeRead {
    int fd = -1;
    bool hint = false;
    std::string type;
    QByteArray data;
    bool tooBig = false;
    Clock::time_point deadline;

    bool active() const { return fd >= 0; }
    void stop()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
        data.clear();
        tooBig = false;
    }
    void resetDeadline() { deadline = Clock::now() + std::chrono::milliseconds(kStepTimeoutMs); }
    // Takes what the pipe holds; true once the owner closed it.
    bool drain()
    {
        char buffer[65536];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n == 0)
                return true;
            if (n < 0)
                return errno != EAGAIN && errno != EINTR;
            // Each chunk renews the time limit, so a transfer may last longer than 5 seconds in
            // all as long as no single pause does.
            resetDeadline();
            // The limit is 512 << 20 = 536870912 bytes; a text of exactly that size is kept, one
            // byte more clears it all.
            if (tooBig || data.size() + n > kMaxBytes) {
                tooBig = true; // read on to the end, keep nothing
                data.clear();
                continue;
            }
            try {
                data.append(buffer, n);
            } catch (const std::bad_alloc &) {
                tooBig = true;
                data.clear();
            }
        }
    }
};

// The text form asked for, or empty when the selection holds no text.
std::string textType(const Watch &w)
{
    // The order of kTextTypes decides, not that of the offer: with STRING and UTF8_STRING both
    // offered, UTF8_STRING is asked for.
    for (const char *type : kTextTypes)
        if (w.offers(type))
            return type;
    return {};
}

SelectionContent unanswered()
{
    SelectionContent content;
    content.answered = false;
    return content;
}

} // namespace

// Null means that no Wayland display is named or that run() found it unusable within waitMs. If
// the wait ends while still connecting, the reader is returned and its thread goes on;
// waitForFirst() also wakes on a later failure.
std::unique_ptr<WaylandSelectionReader> WaylandSelectionReader::start(Changed changed, int waitMs)
{
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty())
        return nullptr;
    std::unique_ptr<WaylandSelectionReader> reader(new WaylandSelectionReader(display, std::move(changed)));
    std::unique_lock<std::mutex> lock(reader->m_mutex);
    reader->m_wake.wait_for(lock, std::chrono::milliseconds(waitMs),
                            [&] { return reader->m_state != State::Connecting; });
    const bool unavailable = reader->m_state == State::Unavailable;
    // Must be released before the reader can be destroyed: its destructor waits for the thread,
    // which needs m_mutex in setState().
    lock.unlock();
    if (unavailable)
        return nullptr;
    return reader;
}

// The thread starts as a member initializer. Members are initialized in the order they are
// declared, so whatever run() uses must be declared ahead of m_thread.
WaylandSelectionReader::WaylandSelectionReader(QByteArray display, Changed changed)
    : m_display(std::move(display))
    , m_changed(std::move(changed))
    , m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , m_thread([this] { run(); })
{
}

WaylandSelectionReader::~WaylandSelectionReader()
{
    // Flag first, wake second: a thread woken earlier could see m_stop still false and go back to
    // a poll without a time limit.
    m_stop = true;
    const uint64_t one = 1;
    if (write(m_wakeFd, &one, sizeof one) < 0) {
        // The eventfd cannot be full; the thread also looks at m_stop between polls.
    }
    m_thread.join();
    close(m_wakeFd);
}

QByteArray WaylandSelectionReader::protocol() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_protocol;
}

// The result is empty when the time runs out or the watch ends without a first one. A newer
// selection that replaces the first before it is read leaves m_first unset, so the wait then lasts
// to one of those ends.
std::optional<SelectionContent> WaylandSelectionReader::waitForFirst(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                    [&] { return m_first.has_value() || m_state == State::Unavailable; });
    return m_first;
}

void WaylandSelectionReader::setState(State state, const QByteArray &protocol)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state = state;
        m_protocol = protocol;
    }
    m_wake.notify_all();
}

// Runs on the watcher thread. m_first is published before the callback, and the callback is made
// without m_mutex held, so it may call protocol() without a deadlock.
void WaylandSelectionReader::delivered(const SelectionContent &content, bool initial)
{
    if (initial) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_first = content;
        }
        m_wake.notify_all();
    }
    m_changed(content, initial);
}

// Each way out ends in setState(State::Unavailable), which frees callers waiting in start() or
// waitForFirst().
void WaylandSelectionReader::run()
{
    wl_display *display = wl_display_connect(m_display.constData());
    if (!display) {
        setState(State::Unavailable);
        return;
    }
    Watch w;

    // Dispatches what arrives within timeoutMs (-1: until something does);
    // false once the connection is lost. *ready tells that fd can be read.
    auto pump = [&](int timeoutMs, int fd, bool *ready) {
        *ready = false;
        // libwayland demands an empty event queue before a read can be prepared, so pending events
        // are dispatched until it agrees. From there each path must end in
        // wl_display_read_events() or wl_display_cancel_read().
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0)
                return false;
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        pollfd fds[3] = {{wl_display_get_fd(display), POLLIN, 0}, {m_wakeFd, POLLIN, 0}, {fd, POLLIN, 0}};
        const int n = poll(fds, fd >= 0 ? 3 : 2, m_stop ? 0 : timeoutMs);
        if (n > 0 && fds[0].revents) {
            if (wl_display_read_events(display) < 0)
                return false;
        } else {
            wl_display_cancel_read(display);
        }
        // The eventfd stays readable until its counter is read; left alone, it would make each
        // later poll return at once.
        if (fds[1].revents & POLLIN) {
            uint64_t count;
            if (read(m_wakeFd, &count, sizeof count) < 0) {
                // Nothing to drain.
            }
        }
        *ready = fd >= 0 && fds[2].revents;
        return wl_display_dispatch_pending(display) >= 0;
    };
    // Events up to now, at most timeoutMs.
    auto roundtrip = [&](int timeoutMs) {
        w.synced = false;
        wl_callback_add_listener(wl_display_sync(display), &syncListener, &w);
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        bool ready;
        while (!w.synced && !m_stop && Clock::now() < deadline)
            if (!pump(10, -1, &ready))
                return false;
        return w.synced;
    };

    w.registry = wl_display_get_registry(display);
    wl_registry_add_listener(w.registry, &registryListener, &w);
    bool ok = roundtrip(5000);
    QByteArray protocol;
    // The ext protocol is preferred when both are announced. Without a seat there is no device to
    // ask for, so neither can be used.
    if (ok && w.seat && w.extName) {
        useExt(w);
        protocol = ext_data_control_manager_v1_interface.name;
    } else if (ok && w.seat && w.wlrName) {
        useWlr(w);
        protocol = zwlr_data_control_manager_v1_interface.name;
    }
    if (protocol.isEmpty()) {
        w.release();
        wl_display_disconnect(display);
        setState(State::Unavailable);
        return;
    }
    // The selection the compositor holds comes with the device, if there is one.
    ok = roundtrip(5000);
    setState(State::Watching, protocol);

    PipeRead pipeRead;
    bool initial = true;
    auto finish = [&](const SelectionContent &content) {
        pipeRead.stop();
        delivered(content, initial);
        initial = false;
    };
    // Only a completed roundtrip proves that there is none; after a timeout one may still come,
    // and it is then delivered as the first.
    if (ok && !w.selectionChanged)
        finish(SelectionContent()); // no selection at all
    // Asks the owner for type; false when no pipe could be made.
    auto receive = [&](const std::string &type, bool hint) {
        pipeRead.stop();
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        // Only the read end is made non-blocking, for drain(); the owner gets an ordinary blocking
        // write end.
        fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        w.receive(w.selection, type.c_str(), fds[1]);
        wl_display_flush(display);
        // libwayland sends a duplicate of this descriptor. While this one stayed open, read()
        // would not report the end after the owner closed its own.
        close(fds[1]);
        pipeRead.fd = fds[0];
        pipeRead.hint = hint;
        pipeRead.type = type;
        pipeRead.resetDeadline();
        return true;
    };
    auto readText = [&] {
        const std::string type = textType(w);
        if (type.empty())
            finish(SelectionContent()); // no text, e.g. a picture
        else if (!receive(type, false))
            finish(unanswered());
    };

    while (!m_stop && !w.finished) {
        if (w.selectionChanged) {
            // A newer selection abandons the read of an older one.
            w.selectionChanged = false;
            if (pipeRead.active())
                initial = false; // the selection found at first is gone unread
            pipeRead.stop();
            // At most one branch is taken: nothing selected, no pipe for the hint, or no hint
            // offered. With a hint under way none applies, and the text waits for its answer.
            if (!w.selection)
                finish(SelectionContent());
            else if (w.offers(kPasswordHint) && !receive(kPasswordHint, true))
                finish(unanswered());
            else if (!w.offers(kPasswordHint))
                readText();
        }
        int timeout = -1;
        // Without a read there is no time limit, and an event or m_wakeFd ends the wait. With 1200
        // ms of the 5000 used, poll gets 3800; a deadline already past gives 0.
        if (pipeRead.active()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(pipeRead.deadline - Clock::now());
            timeout = int(qBound<qint64>(0, qint64(left.count()), qint64(kStepTimeoutMs)));
        }
        bool ready = false;
        if (!pump(timeout, pipeRead.fd, &ready))
            break;
        // Events dispatched by pump() may have replaced the selection; what the pipe holds of the
        // old one must then not be delivered.
        if (w.selectionChanged || !pipeRead.active())
            continue;
        // A pipe closed without data counts as ready too, through POLLHUP, and drain() then
        // returns true with nothing read.
        if (ready && pipeRead.drain()) {
            if (pipeRead.hint) {
                if (pipeRead.data.trimmed() == "secret") {
                    SelectionContent secret;
                    secret.secret = true;
                    finish(secret); // the text is never asked for
                } else {
                    readText();
                }
                continue;
            }
            SelectionContent content;
            QByteArray bytes = pipeRead.data;
            // A text may arrive with its terminating null byte; one is taken off, so "abc\0" gives
            // "abc".
            if (bytes.endsWith('\0'))
                bytes.chop(1);
            // The type asked for decides the decoding: the byte E9 is a whole letter in Latin-1
            // for STRING or TEXT, but only the start of a sequence in UTF-8 for the others.
            content.text = isLatin1Type(pipeRead.type) ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
            finish(content);
        } else if (Clock::now() >= pipeRead.deadline) {
            finish(unanswered());
        }
    }
    pipeRead.stop();
    w.release();
    wl_display_disconnect(display);
    setState(State::Unavailable);
}
