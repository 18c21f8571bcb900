#include "TextSource.h"

#include "core/DocumentText.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {
// Large enough that the cost per part vanishes, small enough to stay in memory
// the allocator keeps for reuse.
constexpr int PartLength = 1 << 20;
} // namespace

bool StringSource::next(QString &part)
{
    if (m_done)
        return false;
    m_done = true;
    part = m_text;
    return !part.isEmpty();
}

DocumentSource::DocumentSource(const QTextDocument *doc)
    : m_doc(doc)
    , m_map(doc)
    , m_length(doc->characterCount() - 1)
{
}

bool DocumentSource::next(QString &part)
{
    if (m_pos >= m_length)
        return false;
    int end = qMin(m_length, m_pos + PartLength);
    if (end < m_length && m_doc->characterAt(end - 1).isHighSurrogate())
        ++end;
    QTextCursor c(const_cast<QTextDocument *>(m_doc));
    c.setPosition(m_pos);
    c.setPosition(end, QTextCursor::KeepAnchor);
    part = DocumentText::fromDocument(LongLines::withoutSoftBreaks(c.selectedText(), m_map.breaks(), m_pos));
    m_pos = end;
    return true;
}
