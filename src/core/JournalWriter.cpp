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

void JournalWriter::write(const JournalEntry &entry, std::vector<int> softBreaks)
{
    if (entry.file.isEmpty())
        return;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                               [&](const Job &j) { return !j.remove && j.entry.file == entry.file; });
        if (it != m_jobs.end()) {
            it->entry = entry;
            it->softBreaks = std::move(softBreaks);
        } else {
            m_jobs.push_back(Job{false, entry, std::move(softBreaks)});
        }
    }
    m_wake.notify_one();
}

void JournalWriter::remove(const QString &file)
{
    if (file.isEmpty())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(),
                                    [&](const Job &j) { return !j.remove && j.entry.file == file; }),
                     m_jobs.end());
        Job job;
        job.remove = true;
        job.entry.file = file;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void JournalWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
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
        if (job.remove) {
            Journal::remove(job.entry.file);
        } else {
            QElapsedTimer timer;
            timer.start();
            job.entry.text = DocumentText::fromDocument(
                LongLines::withoutSoftBreaks(std::move(job.entry.text), job.softBreaks));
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
