#include "BackgroundSave.h"

#include "core/DocumentText.h"
#include "core/TextSource.h"

#include <vector>

namespace {
// Several parts wait for the writer, so that it never idles.
constexpr size_t MostWaiting = 4;
} // namespace

// What the two threads share: the parts read and not yet written.
struct BackgroundSave::Channel {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<QString> parts;
    // Parts written, kept for their room: the next part read goes into one.
    std::vector<QString> spare;
    // The pass the parts belong to; a new pass voids the ones before.
    int pass = 0;
    bool last = false;
    bool stopped = false;
    bool feedPosted = false;
    SaveResult result;
};

// The writer's side: parts as they come, waiting for them.
class BackgroundSave::Source : public TextSource {
public:
    Source(BackgroundSave *owner, Channel &channel)
        : m_owner(owner)
        , m_channel(channel)
    {
    }

    void rewind() override
    {
        std::lock_guard<std::mutex> lock(m_channel.mutex);
        if (m_pass == m_channel.pass && !m_taken)
            return;
        // Again from the start: a new pass of reading.
        if (m_pass == m_channel.pass)
            newPass();
        m_pass = m_channel.pass;
        m_taken = false;
    }

    bool next(QString &part) override
    {
        std::unique_lock<std::mutex> lock(m_channel.mutex);
        m_channel.ready.wait(lock, [this] {
            return m_channel.stopped || m_pass != m_channel.pass || !m_channel.parts.empty() || m_channel.last;
        });
        if (m_channel.stopped || m_pass != m_channel.pass)
            return false;
        if (m_channel.parts.empty())
            return false;
        if (part.capacity() > 0 && m_channel.spare.size() <= MostWaiting)
            m_channel.spare.push_back(std::move(part));
        part = std::move(m_channel.parts.front());
        m_channel.parts.pop_front();
        m_taken = true;
        if (!m_channel.last && !m_channel.feedPosted) {
            m_channel.feedPosted = true;
            QMetaObject::invokeMethod(m_owner, &BackgroundSave::feed, Qt::QueuedConnection);
        }
        return true;
    }

    bool startsOver() override
    {
        std::lock_guard<std::mutex> lock(m_channel.mutex);
        if (m_channel.stopped || m_pass == m_channel.pass)
            return false;
        m_pass = m_channel.pass;
        m_taken = false;
        return true;
    }

    bool broken() const override
    {
        std::lock_guard<std::mutex> lock(m_channel.mutex);
        return m_channel.stopped;
    }

private:
    // Under the lock.
    void newPass()
    {
        ++m_channel.pass;
        m_channel.parts.clear();
        m_channel.last = false;
        if (!m_channel.feedPosted) {
            m_channel.feedPosted = true;
            QMetaObject::invokeMethod(m_owner, &BackgroundSave::feed, Qt::QueuedConnection);
        }
    }

    BackgroundSave *m_owner;
    Channel &m_channel;
    int m_pass = 0;
    bool m_taken = false;
};

BackgroundSave::BackgroundSave(DocumentText *text, const QString &path, const TextFormat &format,
                               const BackupPolicy &policy, QObject *parent)
    : QObject(parent)
    , m_channel(std::make_unique<Channel>())
{
    follow(text);
    m_worker = std::thread(&BackgroundSave::run, this, path, format, policy);
}

BackgroundSave::~BackgroundSave()
{
    stop();
    if (m_worker.joinable())
        m_worker.join();
}

void BackgroundSave::follow(DocumentText *text)
{
    disconnect(m_follow);
    m_text = text;
    if (text)
        m_follow = connect(text, &DocumentText::changed, this, &BackgroundSave::onChanged);
    startOver();
}

void BackgroundSave::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_channel->mutex);
        if (m_channel->stopped)
            return;
        m_channel->stopped = true;
    }
    m_channel->ready.notify_all();
    disconnect(m_follow);
}

void BackgroundSave::run(QString path, TextFormat format, BackupPolicy policy)
{
    Source source(this, *m_channel);
    const SaveResult result = FileSaver::save(path, source, format, policy);
    {
        std::lock_guard<std::mutex> lock(m_channel->mutex);
        m_channel->result = result;
    }
    QMetaObject::invokeMethod(this, &BackgroundSave::onWorkerDone, Qt::QueuedConnection);
}

void BackgroundSave::onWorkerDone()
{
    if (m_done)
        return;
    m_worker.join();
    {
        std::lock_guard<std::mutex> lock(m_channel->mutex);
        m_result = m_channel->result;
    }
    disconnect(m_follow);
    m_done = true;
    emit finished();
}

void BackgroundSave::postFeed()
{
    // Under the lock.
    if (!m_channel->feedPosted) {
        m_channel->feedPosted = true;
        QMetaObject::invokeMethod(this, &BackgroundSave::feed, Qt::QueuedConnection);
    }
}

void BackgroundSave::startOver()
{
    {
        std::lock_guard<std::mutex> lock(m_channel->mutex);
        ++m_channel->pass;
        m_channel->parts.clear();
        m_channel->last = false;
        m_pass = m_channel->pass;
        m_pos = 0;
        m_readAll = false;
        postFeed();
    }
    m_channel->ready.notify_all();
}

void BackgroundSave::onChanged(int from, int, int)
{
    if (m_readAll)
        return;
    // A change where reading goes on joins an earlier part only when it puts
    // the second half of a pair after the first.
    const bool inRead = from < m_pos || (from == m_pos && m_pos > 0 && m_text && m_text->at(m_pos - 1).isHighSurrogate());
    if (inRead)
        startOver();
}

void BackgroundSave::feed()
{
    {
        std::lock_guard<std::mutex> lock(m_channel->mutex);
        m_channel->feedPosted = false;
        if (m_channel->stopped)
            return;
        if (m_channel->pass != m_pass) {
            // The writer asked for the text again.
            m_pass = m_channel->pass;
            m_pos = 0;
            m_readAll = false;
        }
        if (m_readAll || m_channel->parts.size() >= MostWaiting)
            return;
    }
    if (!m_text) {
        // The document went away before it was read.
        stop();
        return;
    }
    const int length = m_text->length();
    const int end = m_text->partEnd(m_pos, PartLength);
    QString part;
    {
        std::lock_guard<std::mutex> lock(m_channel->mutex);
        if (!m_channel->spare.empty()) {
            part = std::move(m_channel->spare.back());
            m_channel->spare.pop_back();
        }
    }
    m_text->readText(m_pos, end, part);
    {
        std::lock_guard<std::mutex> lock(m_channel->mutex);
        if (m_channel->pass != m_pass) {
            // The writer asked for the text again while this part was read.
            postFeed();
            return;
        }
        if (!part.isEmpty())
            m_channel->parts.push_back(std::move(part));
        m_pos = end;
        m_readAll = end >= length;
        m_channel->last = m_readAll;
        if (!m_readAll && m_channel->parts.size() < MostWaiting)
            postFeed();
    }
    m_channel->ready.notify_all();
    emit partRead(end);
}
