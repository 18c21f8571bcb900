#include "JournalWriter.h"

#include "core/DocumentText.h"
#include "core/LongLines.h"

#include <QDebug>
#include <QElapsedTimer>
#include <algorithm>

JournalWriter::JournalWriter()
    : m_thread([this] { run(); })
{
}

JournalWriter::~JournalWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void JournalWriter::write(const JournalEntry &entry)
{
    Job job;
    job.kind = Job::Write;
    job.entry = entry;
    push(std::move(job));
}

void JournalWriter::remove(const QString &file)
{
    Job job;
    job.kind = Job::Remove;
    job.entry.file = file;
    push(std::move(job));
}

void JournalWriter::start(const JournalEntry &entry)
{
    Job job;
    job.kind = Job::Start;
    job.entry = entry;
    push(std::move(job));
}

void JournalWriter::change(const QString &file, int from, int removed, const QString &added)
{
    Job job;
    job.kind = Job::Change;
    job.entry.file = file;
    job.entry.text = added;
    job.from = from;
    job.removed = removed;
    push(std::move(job));
}

void JournalWriter::snapshot(const JournalEntry &entry)
{
    Job job;
    job.kind = Job::Snapshot;
    job.entry = entry;
    job.entry.text.clear();
    push(std::move(job));
}

bool JournalWriter::needsStart(const QString &file) const
{
    std::lock_guard lock(m_mutex);
    return m_broken.contains(file);
}

void JournalWriter::push(Job job)
{
    if (job.entry.file.isEmpty())
        return;
    {
        std::lock_guard lock(m_mutex);
        const QString &file = job.entry.file;
        // A write still waiting is overtaken by a newer one, which goes last:
        // after every change given before it. Removing drops them all.
        if (job.kind == Job::Write || job.kind == Job::Snapshot || job.kind == Job::Remove) {
            m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(),
                                        [&](const Job &j) {
                                            return j.entry.file == file
                                                && (j.kind == Job::Write || j.kind == Job::Snapshot
                                                    || (job.kind == Job::Remove && j.kind != Job::Remove));
                                        }),
                         m_jobs.end());
        }
        if (job.kind == Job::Start || job.kind == Job::Remove)
            m_broken.remove(file);
        if (job.kind == Job::Start)
            ++m_starts;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

bool JournalWriter::textFor(Job &job)
{
    const QString &file = job.entry.file;
    switch (job.kind) {
    case Job::Remove:
        m_kept.remove(file);
        Journal::remove(file);
        return false;
    case Job::Write:
        job.entry.text = DocumentText::fromDocument(std::move(job.entry.text));
        return true;
    case Job::Start: {
        m_kept.insert(file, job.entry.text);
        std::lock_guard lock(m_mutex);
        m_broken.remove(file);
    }
        job.entry.text = DocumentText::fromDocument(LongLines::unmarked(std::move(job.entry.text)));
        return true;
    case Job::Change: {
        const auto it = m_kept.find(file);
        if (it == m_kept.end())
            return false;
        if (job.from < 0 || job.removed < 0 || qsizetype(job.from) + job.removed > it->size()) {
            // The text kept no longer follows the document: it waits for a new start.
            m_kept.erase(it);
            std::lock_guard lock(m_mutex);
            m_broken.insert(file);
            return false;
        }
        it->replace(job.from, job.removed, job.entry.text);
        return false;
    }
    case Job::Snapshot: {
        const auto it = m_kept.constFind(file);
        if (it == m_kept.cend())
            return false;
        job.entry.text = DocumentText::fromDocument(LongLines::unmarked(*it));
        return true;
    }
    }
    return false;
}

void JournalWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

int JournalWriter::starts() const
{
    std::lock_guard lock(m_mutex);
    return m_starts;
}

int JournalWriter::writes() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

qint64 JournalWriter::lastWriteNs() const
{
    std::lock_guard lock(m_mutex);
    return m_lastWriteNs;
}

void JournalWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_jobs.empty()) {
            // Stopping, and nothing is left to do.
            m_idle.notify_all();
            return;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        qint64 ns = -1;
        QElapsedTimer timer;
        timer.start();
        if (textFor(job)) {
            QString error;
            if (Journal::write(job.entry, &error))
                ns = timer.nsecsElapsed();
            else
                qWarning("Journal %s not written: %s", qPrintable(job.entry.file), qPrintable(error));
        }
        // The text goes before the lock is taken again: freeing megabytes takes time.
        job = Job();
        lock.lock();
        m_busy = false;
        if (ns >= 0) {
            ++m_writes;
            m_lastWriteNs = ns;
        }
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}
