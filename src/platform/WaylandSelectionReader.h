#pragma once

#include "X11SelectionReader.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Watches the Wayland clipboard (the regular selection, not the primary one)
// through the data-control protocol, on a thread and a Wayland connection of
// its own: compositors that pass Wayland copies to XWayland only while an X
// window has the focus are seen this way, whatever window holds the focus.
//
// Each new selection is read through a pipe with the X reader's limits (an
// owner that makes no progress for a few seconds counts as not answering, a
// size cap); a newer selection abandons the read of an older one. An offer
// that a password manager marks as secret is never read.
class WaylandSelectionReader {
public:
    // Runs on the reader's thread once the read of a selection is finished;
    // initial: the selection the compositor held when the watch began.
    using Changed = std::function<void(const SelectionContent &content, bool initial)>;

    // Null when WAYLAND_DISPLAY is unset, the compositor cannot be reached or
    // offers neither data-control protocol. Waits at most waitMs for the answer.
    static std::unique_ptr<WaylandSelectionReader> start(Changed changed, int waitMs);
    ~WaylandSelectionReader();
    WaylandSelectionReader(const WaylandSelectionReader &) = delete;
    WaylandSelectionReader &operator=(const WaylandSelectionReader &) = delete;

    // The protocol in use, e.g. "ext_data_control_manager_v1"; empty while
    // the compositor has not answered.
    QByteArray protocol() const;
    QByteArray display() const { return m_display; }
    // The selection found when the watch began, waiting at most timeoutMs.
    std::optional<SelectionContent> waitForFirst(int timeoutMs);

private:
    enum class State { Connecting, Watching, Unavailable };

    WaylandSelectionReader(QByteArray display, Changed changed);
    void run();
    void setState(State state, const QByteArray &protocol = {});
    void delivered(const SelectionContent &content, bool initial);

    const QByteArray m_display;
    const Changed m_changed;
    int m_wakeFd = -1;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    State m_state = State::Connecting;
    QByteArray m_protocol;
    std::optional<SelectionContent> m_first;
    std::thread m_thread;
};
