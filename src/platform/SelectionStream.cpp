/*
 * Decides which clipboard changes count as new copies when one copy can arrive from two watchers.
 * Change generations tell whether a change still waits for its read, and sequence numbers tell
 * which watcher saw something last. An X change takes two steps, x11Changed() and then x11Read()
 * with the generation it gave; a Wayland change arrives already read. Either one, once accepted as
 * a copy, goes through take(), which bumps the copy generation.
 */
#include "SelectionStream.h"

#include <QLoggingCategory>

// QT_LOGGING_RULES="jotwell.clipboard.debug=true" shows what each watcher reports.
Q_LOGGING_CATEGORY(lcClipboard, "jotwell.clipboard", QtWarningMsg)

namespace {

QString describe(const SelectionContent &c)
{
    if (!c.answered)
        return QStringLiteral("(no answer)");
    if (c.secret)
        return QStringLiteral("(secret)");
    return c.text.isEmpty() ? QStringLiteral("(no text)") : QStringLiteral("%1 characters").arg(c.text.size());
}

bool bringsText(const SelectionContent &content) { return content.secret || !content.text.isEmpty(); }

} // namespace

SelectionStream::Holding SelectionStream::holding(const SelectionContent &content)
{
    if (!content.answered)
        return std::nullopt; // unknown
    return std::make_pair(content.text, content.secret);
}

// An unanswered read or an empty text never matches, so two empty sides are not taken for one copy
// passed across.
bool SelectionStream::sameText(const SelectionContent &content, const Holding &other)
{
    return content.answered && !content.text.isEmpty() && other && other->first == content.text
        && other->second == content.secret;
}

// From the starting value 1 this gives 2, and isSettling() is true until x11Read(2) settles it. If
// waylandRead() takes a copy first, both counters go to 3 and that later X read only updates what
// the X side holds.
quint64 SelectionStream::x11Changed()
{
    m_x11Gen = ++m_changeGen;
    return m_x11Gen;
}

void SelectionStream::x11Read(quint64 gen, const SelectionContent &content, bool own)
{
    // A later X change supersedes this one.
    if (gen != m_x11Gen)
        return;
    m_x11Holds = holding(content);
    m_x11Seq = ++m_seq;
    // A Wayland copy came in meanwhile: it is the newer one. A change is settled once.
    if (gen != m_changeGen || gen == m_settledGen)
        return;
    m_settledGen = gen;
    const bool copy = own || !m_wayland || (!sameText(content, m_waylandHolds) && bringsText(content));
    qCDebug(lcClipboard) << "X11:" << describe(content) << (own ? "own copy" : copy ? "copy" : "no copy");
    if (copy)
        take(content, own);
}

void SelectionStream::waylandFound(const SelectionContent &content)
{
    m_waylandHolds = holding(content);
    m_waylandSeq = ++m_seq;
    // The clipboard's content at start-up when the X side has none.
    if (m_text.isEmpty() && !m_secret && content.answered) {
        m_text = content.text;
        m_secret = content.secret;
    }
}

void SelectionStream::waylandRead(const SelectionContent &content)
{
    // Must be worked out before m_waylandSeq moves on: after the ++m_seq below, m_x11Seq could no
    // longer be the larger.
    const bool passedAcross = m_x11Seq > m_waylandSeq && sameText(content, m_x11Holds);
    m_waylandHolds = holding(content);
    m_waylandSeq = ++m_seq;
    const bool copy = !passedAcross && bringsText(content);
    qCDebug(lcClipboard) << "Wayland:" << describe(content) << (copy ? "copy" : "no copy");
    if (!copy)
        return;
    m_settledGen = ++m_changeGen;
    take(content, false);
}

void SelectionStream::localChanged(bool own)
{
    m_settledGen = ++m_changeGen;
    ++m_copyGen;
    m_own = own;
}

void SelectionStream::localRead(const SelectionContent &content)
{
    m_text = content.text;
    m_secret = content.secret;
}

void SelectionStream::take(const SelectionContent &content, bool own)
{
    ++m_copyGen;
    m_text = content.text;
    m_secret = content.secret;
    m_own = own;
}
