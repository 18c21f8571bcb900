#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>

// What one read of the clipboard found.
struct SelectionContent {
    bool answered = true; // false: the owner did not answer in time, or died
    bool secret = false;  // offered by a password manager
    QString text;
};

// The copies seen by the clipboard watchers, as one stream: the X selection
// watcher and, under a Wayland compositor, the data-control watcher.
//
// Compositors pass each selection across to the other side, so one copy can
// arrive through both watchers. The compositor's own selection leads: an X
// change to the text the Wayland side holds is that selection passed across
// (KWin also puts it back on the X side after an X copy made while a Wayland
// window has the focus); a Wayland change to the text of an X change made
// since the last Wayland one is that X copy passed across. Anything else is
// a copy of its own, so A, B, A copied in Wayland programs gives A twice.
// With both watchers, a change with nothing to read is no copy either: the
// compositor refuses the X side the Wayland selection while no X window has
// the focus, and that refusal must not hide the copy the other watcher read.
// Nothing is lost by it: a change without text is never grabbed.
class SelectionStream {
public:
    // Bumped once per copy that is settled and can be read.
    quint64 generation() const { return m_copyGen; }
    // A change whose owner has not answered yet.
    bool isSettling() const { return m_changeGen != m_settledGen; }
    bool isOwnCopy() const { return m_own; }
    const QString &text() const { return m_text; }
    bool isSecret() const { return m_secret; }

    // The data-control watcher runs beside the X one.
    void setWaylandWatching(bool on) { m_wayland = on; }

    // The X selection changed; its read carries the generation given back.
    quint64 x11Changed();
    // The X read of gen is done; own: the copy is this program's own.
    void x11Read(quint64 gen, const SelectionContent &content, bool own = false);
    // What the compositor held when the watch began: no copy.
    void waylandFound(const SelectionContent &content);
    // A new Wayland selection was read.
    void waylandRead(const SelectionContent &content);
    // Without X11: a change read later through the toolkit.
    void localChanged(bool own);
    void localRead(const SelectionContent &content);

private:
    using Holding = std::optional<std::pair<QString, bool>>;
    static Holding holding(const SelectionContent &content);
    static bool sameText(const SelectionContent &content, const Holding &other);
    void take(const SelectionContent &content, bool own);

    bool m_wayland = false;
    quint64 m_changeGen = 1;
    quint64 m_settledGen = 1;
    quint64 m_copyGen = 1;
    quint64 m_x11Gen = 0;
    QString m_text;
    bool m_secret = false;
    bool m_own = false;
    // What each watcher saw last: a copy passed across is one of these.
    Holding m_x11Holds;
    Holding m_waylandHolds;
    // The order of the watchers' last changes.
    quint64 m_seq = 0;
    quint64 m_x11Seq = 0;
    quint64 m_waylandSeq = 0;
};
