#pragma once

#include "core/Journal.h"

#include <QHash>
#include <QSet>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Writes journals on a thread of its own, so that the caller never waits for
// the disk. Jobs run in the order they were given. A journal is made once and
// then grows by appending (see Journal); a journal whose write failed takes
// nothing more, so what it holds stays a whole log up to the failure.
class JournalWriter {
public:
    JournalWriter();
    // Finishes what was given before it returns.
    ~JournalWriter();
    JournalWriter(const JournalWriter &) = delete;
    JournalWriter &operator=(const JournalWriter &) = delete;

    // A new journal file beginning with bytes; only its owner may read it.
    void create(const QString &file, QByteArray bytes);
    void append(const QString &file, QByteArray bytes);
    // What was appended to file reaches the disk.
    void sync(const QString &file);
    void remove(const QString &file);
    // Waits until every job given so far is done.
    void flush();

    // Called on the writer's thread when a write fails, with the journal and
    // the reason; at most once for each journal.
    void setFailureHandler(std::function<void(const QString &file, const QString &reason)> handler);

private:
    struct Job {
        enum Kind { Create, Append, Sync, Remove };
        Kind kind = Create;
        QString file;
        QByteArray bytes;
    };
    void run();
    void push(Job job);
    // False with a reason when the job failed.
    bool perform(Job &job, QString *reason);
    void close(const QString &file);

    // Open journals and the ones that failed; the writer's thread only.
    QHash<QString, int> m_open;
    QSet<QString> m_failed;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    bool m_stop = false;
    std::function<void(const QString &, const QString &)> m_onFailure;
    std::thread m_thread;
};
