#pragma once

#include "core/Journal.h"

#include <QHash>
#include <QSet>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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

    // entry.text is a document's raw text (see DocumentText::fromDocument),
    // turned into the file's text on the writer's thread.
    void write(const JournalEntry &entry);
    void remove(const QString &file);

    // A journal kept from a document's changes, so that a large document's
    // text is copied once, not at every write. start() gives the whole
    // document as marked text (LongLines::markedText(doc, 0, characterCount()))
    // and writes it; change() gives each change as the document reports it,
    // with the marked text of the changed range; snapshot() writes the text
    // as the changes given so far made it. remove() ends it.
    void start(const JournalEntry &entry);
    void change(const QString &file, int from, int removed, const QString &added);
    void snapshot(const JournalEntry &entry);
    // A change did not fit the text kept for file: start() again.
    bool needsStart(const QString &file) const;
    // Waits until every job given so far is done.
    void flush();

    // Journals written so far, and the time the last write took (tests and measurements).
    int writes() const;
    // How many times a whole text was given to start a journal.
    int starts() const;
    qint64 lastWriteNs() const;

private:
    struct Job {
        enum Kind { Write, Remove, Start, Change, Snapshot };
        Kind kind = Write;
        JournalEntry entry;
        int from = 0;
        int removed = 0;
    };
    void run();
    void push(Job job);
    // The job's file as it is to be written; false when there is nothing to write.
    bool textFor(Job &job);

    // Marked text of each started journal; the writer's thread only.
    QHash<QString, QString> m_kept;
    // Started journals whose kept text no longer fits (under m_mutex).
    QSet<QString> m_broken;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    bool m_stop = false;
    int m_writes = 0;
    int m_starts = 0;
    qint64 m_lastWriteNs = 0;
    std::thread m_thread;
};
