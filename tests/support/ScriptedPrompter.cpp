/*
 * Stands in for the program's dialogs by playing back a queue of expected steps. The expect
 * functions append steps, and each dialog call except help() records its request, then takes the
 * front step through next() and compares the two. Differences are collected as text in problems
 * instead of stopping the run, so the program always gets some answer and carries on. verify()
 * closes the script by turning leftover steps into problems too.
 */
#include "ScriptedPrompter.h"

#include <QPrinter>

namespace {
QString iconName(Prompt::Icon i)
{
    switch (i) {
    case Prompt::Icon::None: return QStringLiteral("none");
    case Prompt::Icon::Critical: return QStringLiteral("critical");
    case Prompt::Icon::Warning: return QStringLiteral("warning");
    case Prompt::Icon::Information: return QStringLiteral("information");
    case Prompt::Icon::Question: return QStringLiteral("question");
    }
    return QString();
}
QString buttonsName(Prompt::Buttons b)
{
    switch (b) {
    case Prompt::Buttons::Ok: return QStringLiteral("OK");
    case Prompt::Buttons::YesNo: return QStringLiteral("Yes/No");
    case Prompt::Buttons::YesNoCancel: return QStringLiteral("Yes/No/Cancel");
    }
    return QString();
}
} // namespace

ScriptedPrompter::ScriptedPrompter() = default;
ScriptedPrompter::~ScriptedPrompter() = default;

ScriptedPrompter &ScriptedPrompter::expectMessage(const QString &text, Prompt::Icon icon, Prompt::Buttons buttons,
                                                  Prompt::Answer answer)
{
    // The title is fixed here, so a message box with another title is reported as a mismatch.
    Step s{Kind::Message, Prompt::Message{text, QStringLiteral("Jotwell"), icon, buttons}};
    s.answer = answer;
    steps << s;
    return *this;
}

ScriptedPrompter &ScriptedPrompter::expectFile(Prompt::FileKind kind, const QString &title, const QString &path)
{
    Step s{Kind::File, Prompt::Message{QString(), title}};
    s.fileKind = kind;
    s.path = path;
    steps << s;
    return *this;
}

ScriptedPrompter &ScriptedPrompter::expectFont(const std::optional<QFont> &answer)
{
    // An empty optional is a valid script entry and plays the part of a cancelled font dialog.
    Step s{Kind::Font, {}};
    s.font = answer;
    steps << s;
    return *this;
}

ScriptedPrompter &ScriptedPrompter::expectFolder(const QString &title, const QString &path)
{
    Step s{Kind::Folder, Prompt::Message{QString(), title}};
    s.path = path;
    steps << s;
    return *this;
}

ScriptedPrompter &ScriptedPrompter::expectPrint(bool accept, bool selection)
{
    Step s{Kind::Print, {}};
    s.accept = accept;
    s.selection = selection;
    steps << s;
    return *this;
}

// Takes the front step if its kind fits. On false, out is left untouched and a problem has been
// noted, so callers must return their own fallback answer.
bool ScriptedPrompter::next(Kind kind, Step *out, const QString &what)
{
    if (steps.isEmpty()) {
        problems << QStringLiteral("unexpected prompt: ") + what;
        return false;
    }
    // A step of the wrong kind is used up as well. With File, Message queued and a message
    // arriving, the File step is dropped and the message gets the fallback; the Message step stays
    // queued for the next prompt, or for verify() to report.
    if (steps.first().kind != kind) {
        problems << QStringLiteral("expected another kind of prompt, got: ") + what;
        steps.removeFirst();
        return false;
    }
    *out = steps.takeFirst();
    return true;
}

Prompt::Answer ScriptedPrompter::message(const Prompt::Message &m)
{
    messages << m;
    // The four-argument arg() fills all places in one pass, so a %1 inside the message text is not
    // replaced in turn.
    const QString what = QStringLiteral("message \"%1\" [%2, %3, title \"%4\"]")
                             .arg(m.text, iconName(m.icon), buttonsName(m.buttons), m.title);
    Step s;
    // Without a usable step the answer is Ok for an Ok box and Cancel for the others, including
    // Yes/No.
    if (!next(Kind::Message, &s, what))
        return m.buttons == Prompt::Buttons::Ok ? Prompt::Answer::Ok : Prompt::Answer::Cancel;
    // A mismatch is only noted; the scripted answer is still given, so the program follows the
    // path the test planned.
    if (s.message.text != m.text || s.message.icon != m.icon || s.message.buttons != m.buttons
        || s.message.title != m.title)
        problems << QStringLiteral("expected message \"%1\" [%2, %3, title \"%4\"], got %5")
                        .arg(s.message.text, iconName(s.message.icon), buttonsName(s.message.buttons),
                             s.message.title, what);
    return s.answer;
}

std::optional<QString> ScriptedPrompter::file(const Prompt::FileRequest &r)
{
    fileRequests << r;
    const QString kind = r.kind == Prompt::FileKind::Open ? QStringLiteral("open") : QStringLiteral("save");
    const QString what = QStringLiteral("%1 dialog \"%2\"").arg(kind, r.title);
    Step s;
    if (!next(Kind::File, &s, what))
        return std::nullopt;
    if (s.fileKind != r.kind || s.message.title != r.title)
        problems << QStringLiteral("expected file dialog \"%1\", got %2").arg(s.message.title, what);
    if (s.path.isEmpty())
        return std::nullopt;
    return s.path;
}

std::optional<QFont> ScriptedPrompter::font(const QFont &initial)
{
    fontRequests << initial;
    Step s;
    if (!next(Kind::Font, &s, QStringLiteral("font dialog")))
        return std::nullopt;
    return s.font;
}

std::optional<QString> ScriptedPrompter::folder(const QString &title, const QString &initialDir)
{
    folderRequests << qMakePair(title, initialDir);
    const QString what = QStringLiteral("folder dialog \"%1\"").arg(title);
    Step s;
    if (!next(Kind::Folder, &s, what))
        return std::nullopt;
    if (s.message.title != title)
        problems << QStringLiteral("expected folder dialog \"%1\", got %2").arg(s.message.title, what);
    if (s.path.isEmpty())
        return std::nullopt;
    return s.path;
}

// The request is both input and output: its initial selection flag is recorded first, and is
// overwritten only when the script accepts the dialog.
bool ScriptedPrompter::print(Prompt::PrintRequest &r)
{
    printSelectionOffered << r.printSelection;
    Step s;
    if (!next(Kind::Print, &s, QStringLiteral("print dialog")))
        return false;
    if (s.accept)
        r.printSelection = s.selection;
    return s.accept;
}

// Needs no step in the script; tests look at helpRequests themselves.
void ScriptedPrompter::help(int command, int context) { helpRequests << qMakePair(command, context); }

// Call it after the last prompt, since it empties the queue. Clearing the steps keeps a second
// call from reporting them twice, but problems remain, so a failed script keeps failing until
// clear().
bool ScriptedPrompter::verify()
{
    for (const Step &s : std::as_const(steps))
        problems << QStringLiteral("expected prompt never came: \"%1\"").arg(s.message.text.isEmpty() ? s.message.title : s.message.text);
    steps.clear();
    return problems.isEmpty();
}

void ScriptedPrompter::clear()
{
    steps.clear();
    problems.clear();
    messages.clear();
    fileRequests.clear();
    helpRequests.clear();
    folderRequests.clear();
    printSelectionOffered.clear();
    fontRequests.clear();
}
