/*
 * Turns the edits of one document into journal records and hands them to a JournalWriter, for up
 * to two files at once: m_file, the journal being built or kept, and m_previous, a whole one it is
 * to replace. start() writes the header and readPart() adds text until a done record completes
 * m_file; onChanged() adds replace records meanwhile and afterwards. Records gather in one buffer
 * per file until flush() passes them on, in the order of the edits.
 */
#include "DocumentJournal.h"

#include "core/DocumentText.h"
#include "core/Journal.h"
#include "core/JournalWriter.h"

DocumentJournal::DocumentJournal(JournalWriter *writer, QObject *parent)
    : QObject(parent)
    , m_writer(writer)
{
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(FlushMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &DocumentJournal::flush);
    m_partTimer.setSingleShot(true);
    m_partTimer.setInterval(0);
    connect(&m_partTimer, &QTimer::timeout, this, &DocumentJournal::readPart);
}

void DocumentJournal::follow(DocumentText *text)
{
    disconnect(m_connection);
    m_text = text;
    if (text)
        m_connection = connect(text, &DocumentText::changed, this, &DocumentJournal::onChanged);
    // A journal of the text before holds nothing this text can be rebuilt from.
    if (!m_file.isEmpty() || !m_previous.isEmpty()) {
        stop();
        if (m_modified)
            start();
    }
}

void DocumentJournal::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    if (!m_file.isEmpty())
        queue(Journal::captionRecord(caption));
    queuePrevious(Journal::captionRecord(caption));
}

void DocumentJournal::setFormat(const std::optional<TextFormat> &format)
{
    // Two empty formats count as equal; the !format test keeps the dereferences from reaching an
    // empty optional.
    if (format.has_value() == m_format.has_value() && (!format || *format == *m_format))
        return;
    m_format = format;
    if (!m_file.isEmpty())
        queue(Journal::formatRecord(format));
    queuePrevious(Journal::formatRecord(format));
}

void DocumentJournal::setModified(bool modified)
{
    m_modified = modified;
    if (!modified)
        stop();
    else if (m_file.isEmpty())
        start();
}

void DocumentJournal::adopt(const QString &file)
{
    // Adopting a file already held must change nothing: dropPrevious() below would remove the very
    // file being adopted.
    if (file.isEmpty() || owns(file))
        return;
    dropPrevious();
    m_previous = file;
    m_previousFollows = false;
    if (m_complete) {
        // Ours is whole already.
        dropPrevious();
    }
}

QString DocumentJournal::file() const { return m_complete ? m_file : m_previous; }

bool DocumentJournal::owns(const QString &file) const
{
    return !file.isEmpty() && (file == m_file || file == m_previous);
}

void DocumentJournal::writeFailed(const QString &file, const QString &reason)
{
    if (owns(file))
        emit failed(reason);
    // With a record lost, the positions in later ones would no longer fit, so this file takes no
    // more changes.
    if (file == m_previous) {
        m_previousFollows = false;
        m_pendingPrevious.clear();
    }
    if (file == m_file) {
        // Given up: the next change tries a new journal.
        m_partTimer.stop();
        m_pending.clear();
        m_writer->remove(m_file);
        m_file.clear();
        m_complete = false;
        m_broken = true;
    }
}

void DocumentJournal::start()
{
    if (!m_text || !m_writer)
        return;
    m_file = Journal::newFileName();
    if (m_file.isEmpty()) {
        // No state folder: nothing can be kept. The next change tries again.
        m_broken = true;
        emit failed(tr("the folder cannot be made."));
        return;
    }
    m_broken = false;
    m_complete = false;
    m_readPos = 0;
    m_cost = 0;
    m_lastEnd = 0;
    m_pending.clear();
    m_writer->create(m_file, Journal::header(m_caption, m_format));
    // A small text is whole at once; a large one goes on between event turns.
    readPart();
}

void DocumentJournal::restart()
{
    // Records still waiting belong to the file that is m_file now; start() clears m_pending, so
    // they must go out before the name changes.
    flush();
    if (m_complete) {
        dropPrevious();
        m_previous = m_file;
        m_previousFollows = true;
    } else {
        m_writer->remove(m_file);
    }
    m_file.clear();
    m_complete = false;
    start();
}

void DocumentJournal::stop()
{
    m_partTimer.stop();
    m_flushTimer.stop();
    m_pending.clear();
    if (!m_file.isEmpty())
        m_writer->remove(m_file);
    m_file.clear();
    m_complete = false;
    m_broken = false;
    dropPrevious();
}

void DocumentJournal::dropPrevious()
{
    if (!m_previous.isEmpty())
        m_writer->remove(m_previous);
    m_previous.clear();
    m_previousFollows = false;
    m_pendingPrevious.clear();
}

void DocumentJournal::readPart()
{
    // restart() leaves m_partTimer running, so a timeout can still come after a short text was
    // completed at once.
    if (m_file.isEmpty() || m_complete || !m_text)
        return;
    const int length = m_text->length();
    const int end = m_text->partEnd(m_readPos, PartLength);
    if (end > m_readPos) {
        // Changes to the part already written may still wait in m_pending; this record goes in
        // behind them, as replay needs.
        queue(Journal::appendRecord(m_text->text(m_readPos, end)));
        // Each part goes to the writer at once: a buffer of many would be
        // copied as it grows.
        flush();
    }
    m_readPos = end;
    if (m_readPos < length) {
        m_partTimer.start();
        return;
    }
    queue(Journal::doneRecord());
    m_complete = true;
    m_lastEnd = length;
    flush();
    // The old journal goes last, after the new one has its done record and its sync request.
    m_writer->sync(m_file);
    dropPrevious();
}

void DocumentJournal::onChanged(int from, int removed, int added)
{
    if (m_file.isEmpty()) {
        // A journal that failed is tried again with the next change.
        if (m_broken && m_modified)
            start();
        return;
    }
    if (added > LargeChange) {
        restart();
        return;
    }
    const QString text = m_text->text(from, from + added);
    if (m_previousFollows)
        queuePrevious(Journal::replaceRecord(from, removed, text));
    if (m_complete) {
        queue(Journal::replaceRecord(from, removed, text));
        // The distance from the last edit counts too: with m_lastEnd at 100, one character typed
        // at 500 costs 400 + 0 + 1 = 401, the next one after it only 1.
        m_cost += qAbs(from - m_lastEnd) + removed + added;
        m_lastEnd = from + added;
        // Replaying a long log would take long at the next start: begin anew.
        if (m_cost > 4 * qint64(m_text->length()) + (1 << 24))
            restart();
        return;
    }
    // Starting: only the part already written changes; the rest is read later
    // as it is then.
    if (from >= m_readPos)
        return;
    // Wholly inside the written part, the change only shifts its end: at m_readPos 1000, replacing
    // 50 characters by 80 gives 1030.
    if (from + removed <= m_readPos) {
        queue(Journal::replaceRecord(from, removed, text));
        m_readPos += added - removed;
    } else {
        // The change crosses m_readPos, and the journal can only replace what it holds. With
        // m_readPos 1000, from 900, removed 300 and added 20, the record removes 100 characters
        // and reading goes on at 920, right behind the new text.
        queue(Journal::replaceRecord(from, m_readPos - from, text));
        m_readPos = from + added;
    }
}

void DocumentJournal::queue(QByteArray bytes)
{
    m_pending += bytes;
    // A running timer is not started again, so steady typing cannot keep putting off the flush.
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void DocumentJournal::queuePrevious(const QByteArray &bytes)
{
    if (m_previous.isEmpty() || !m_previousFollows)
        return;
    m_pendingPrevious += bytes;
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void DocumentJournal::flush()
{
    m_flushTimer.stop();
    if (!m_pendingPrevious.isEmpty() && !m_previous.isEmpty())
        m_writer->append(m_previous, std::exchange(m_pendingPrevious, QByteArray()));
    if (!m_pending.isEmpty() && !m_file.isEmpty())
        m_writer->append(m_file, std::exchange(m_pending, QByteArray()));
}
