#pragma once

#include "SelectionStream.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>


// Reads the CLIPBOARD selection on a thread and an X connection of its own, so
// an owner that stalls or dies holds up nothing but that thread. Each read
// carries a generation; a newer request abandons an older read.
//
// The targets, the password manager's hint and the text must come from one
// owner: the owner is looked up before and after the read, every request
// carries that owner's time, and a read that saw the owner change is done
// again (a few times at most).
class X11SelectionReader {
public:
    // done runs on the reader's thread once a read is finished.
    using Done = std::function<void(quint64 generation, const SelectionContent &content)>;

    X11SelectionReader(QByteArray display, Done done);
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader &) = delete;
    X11SelectionReader &operator=(const X11SelectionReader &) = delete;

    // Reads the clipboard for this generation (read = false only abandons
    // an older read).
    void request(quint64 generation, bool read = true);
    // Waits at most timeoutMs for the read of generation.
    std::optional<SelectionContent> waitFor(quint64 generation, int timeoutMs);

private:
    void run();
    bool isCancelled(quint64 generation);

    const QByteArray m_display;
    const Done m_done;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    quint64 m_wanted = 0;
    bool m_wantRead = false;
    quint64 m_finished = 0;
    SelectionContent m_finishedContent;
    bool m_stop = false;
    std::thread m_thread;
};
