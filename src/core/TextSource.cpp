#include "TextSource.h"

#include "core/DocumentText.h"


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

DocumentSource::DocumentSource(const DocumentText &text)
    : m_text(text)
    , m_length(text.length())
{
}

bool DocumentSource::next(QString &part)
{
    if (m_pos >= m_length)
        return false;
    const int end = m_text.partEnd(m_pos, PartLength);
    m_text.readText(m_pos, end, part);
    m_pos = end;
    return true;
}
