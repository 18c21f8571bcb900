#pragma once

#include "core/Journal.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Writes and removes journals on a thread of its own, so that the caller never
// waits for the disk. Jobs for one file run in the order they were given; a
// write still waiting is replaced by a newer one for the same file, and
// dropped when the file is to be removed.
class JournalWriter {
public:
    JournalWriter();
    // Finishes what was given before it returns.
    ~JournalWriter();
    JournalWriter(const JournalWriter &) = delete;
    JournalWriter &operator=(const JournalWriter &) = delete;

    // entry.text is a document's raw text (see DocumentText::fromDocument)
    // with soft breaks at softBreaks (see LongLines), turned into the file's
    // text on the writer's thread.
    void write(const JournalEntry &entry, std::vector<int> softBreaks = {});
    void remove(const QString &file);
    // Waits until every job given so far is done.
    void flush();

    // Journals written so far, and the time the last write took (tests and measurements).
    int writes() const;
    qint64 lastWriteNs() const;

private:
    struct Job {
        bool remove = false;
        JournalEntry entry;
        std::vector<int> softBreaks;
    };
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    bool m_stop = false;
    int m_writes = 0;
    qint64 m_lastWriteNs = 0;
    std::thread m_thread;
};
