/*
 * Public calls are turned into jobs that one thread carries out against open file descriptors. A
 * caller only queues a job under the mutex and wakes the thread; run() takes the jobs from the
 * front and perform() does the file work with the mutex released. The table of descriptors and the
 * set of failed journals are touched by that thread alone, so they need no lock.
 */
#include "JournalWriter.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool writeAll(int fd, const QByteArray &bytes, QString *reason)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    // write() may take only part of the bytes: of 10 it may take 6, then p moves on by 6 and the
    // loop writes the other 4.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno, so it is reported as a full disk instead of
        // being tried forever.
        if (n <= 0) {
            *reason = systemError(n < 0 ? errno : ENOSPC);
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

JournalWriter::JournalWriter()
    : m_thread([this] { run(); })
{
}

JournalWriter::~JournalWriter()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so that the thread cannot miss it between testing its wait
        // condition and going to sleep.
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    // The thread has ended, so m_open may be used from here.
    for (const int fd : std::as_const(m_open))
        ::close(fd);
}

void JournalWriter::setFailureHandler(std::function<void(const QString &, const QString &)> handler)
{
    std::lock_guard lock(m_mutex);
    m_onFailure = std::move(handler);
}

void JournalWriter::create(const QString &file, QByteArray bytes)
{
    push(Job{Job::Create, file, std::move(bytes)});
}

void JournalWriter::append(const QString &file, QByteArray bytes)
{
    if (!bytes.isEmpty())
        push(Job{Job::Append, file, std::move(bytes)});
}

void JournalWriter::sync(const QString &file) { push(Job{Job::Sync, file, {}}); }

void JournalWriter::remove(const QString &file) { push(Job{Job::Remove, file, {}}); }

void JournalWriter::push(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void JournalWriter::close(const QString &file)
{
    if (const auto it = m_open.find(file); it != m_open.end()) {
        ::close(*it);
        m_open.erase(it);
    }
}

bool JournalWriter::perform(Job &job, QString *reason)
{
    switch (job.kind) {
    case Job::Create: {
        close(job.file);
        // A name that failed before starts afresh and takes appends again.
        m_failed.remove(job.file);
        const int fd = ::open(QFile::encodeName(job.file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            *reason = systemError(errno);
            m_failed.insert(job.file);
            return false;
        }
        m_open.insert(job.file, fd);
        if (!writeAll(fd, job.bytes, reason)) {
            m_failed.insert(job.file);
            close(job.file);
            return false;
        }
        return true;
    }
    case Job::Append: {
        // Counts as success, so that run() does not call the handler again.
        if (m_failed.contains(job.file))
            return true; // already told
        auto it = m_open.constFind(job.file);
        if (it == m_open.cend()) {
            // A journal made before this writer: its end is where records go.
            const int fd = ::open(QFile::encodeName(job.file).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            if (fd < 0)
                return true; // removed meanwhile
            it = m_open.insert(job.file, fd);
        }
        if (!writeAll(*it, job.bytes, reason)) {
            m_failed.insert(job.file);
            close(job.file);
            return false;
        }
        return true;
    }
    case Job::Sync:
        if (const auto it = m_open.constFind(job.file); it != m_open.cend())
            ::fdatasync(*it);
        return true;
    case Job::Remove:
        close(job.file);
        m_failed.remove(job.file);
        Journal::remove(job.file);
        return true;
    }
    return true;
}

void JournalWriter::flush()
{
    std::unique_lock lock(m_mutex);
    // The running job has already left m_jobs, so an empty queue alone does not mean idle. The
    // failure handler must not call this: m_busy stays true until it returns.
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void JournalWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        // The queue is tested rather than m_stop, so jobs still waiting at a stop are done first.
        if (m_jobs.empty()) {
            // Stopping, and nothing is left to do.
            m_idle.notify_all();
            return;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        // Copied under the mutex, as setFailureHandler() may replace it while the job runs.
        const auto onFailure = m_onFailure;
        lock.unlock();
        QString reason;
        const bool ok = perform(job, &reason);
        if (!ok && onFailure)
            onFailure(job.file, reason);
        // The bytes go before the lock is taken again: freeing megabytes takes time.
        job = Job();
        lock.lock();
        m_busy = false;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}
