/*
 * Puts the open, insert and save questions to the user through one shared request to the current
 * prompt. Each returns the chosen path, or an empty string when there is nothing to go on with.
 * The save question also vets the name before handing it back. The start folder is shared state:
 * asking to open or insert replaces it even with an empty setting.
 */
#include "FileDialogs.h"

#include "core/FilePaths.h"
#include "platform/Prompt.h"
#include "settings/SettingsStore.h"

#include <optional>

namespace {

// The common dialog as every file question configures it.
std::optional<QString> askFile(Prompt::FileKind kind, const QString &title, int helpContext,
                               const QString &initialDir, const QString &fileName = QString())
{
    Prompt::FileRequest r;
    r.kind = kind;
    r.title = title;
    r.fileName = fileName;
    r.initialDir = initialDir;
    r.filter = FileDialogs::fileFilter();
    r.defaultSuffix = QStringLiteral("txt");
    r.helpContext = helpContext;
    std::optional<QString> chosen = Prompt::current().file(r);
    // An empty name counts as cancelled, so callers need to test only for a missing value.
    if (chosen && chosen->isEmpty())
        chosen.reset();
    return chosen;
}

} // namespace

FileDialogs::FileDialogs(std::function<bool(const QString &)> isOpen)
    : m_isOpen(std::move(isOpen))
{
}

QString FileDialogs::fileFilter() { return tr("Text Files (*.txt)"); }

QString FileDialogs::askOpenFileName()
{
    m_lastInitialDir = settings().values().defaultSaveDir;
    return askFile(Prompt::FileKind::Open, tr("Open Text File"), 70, m_lastInitialDir).value_or(QString());
}

QString FileDialogs::askSaveFileName(const QString &suggestion)
{
    const QString dir = settings().values().defaultSaveDir;
    // With no folder set, saving starts where the previous question did; after an open or insert
    // under that same setting, this is empty too.
    if (!dir.isEmpty())
        m_lastInitialDir = dir;
    const std::optional<QString> chosen =
        askFile(Prompt::FileKind::Save, tr("Save Text File"), 72, m_lastInitialDir, suggestion);
    if (!chosen)
        return QString();
    const QString name = *chosen;
    // Tested before existence, so a path shown in a window is refused outright and overwriting it
    // is never offered.
    if (m_isOpen(name)) {
        Prompt::message(tr("%1 is already open.").arg(name), Prompt::Icon::Warning);
        return QString();
    }
    if (FilePaths::fileExists(name)) {
        const Prompt::Answer a = Prompt::message(tr("%1 already exists.").arg(name) + QLatin1Char('\r')
                                                     + tr("Overwrite file?"),
                                                 Prompt::Icon::Warning, Prompt::Buttons::YesNo);
        // Any answer but Yes abandons the save.
        if (a != Prompt::Answer::Yes)
            return QString();
    }
    return name;
}

QString FileDialogs::askInsertFileName()
{
    m_lastInitialDir = settings().values().defaultSaveDir;
    return askFile(Prompt::FileKind::Open, tr("Insert Text File"), 71, m_lastInitialDir).value_or(QString());
}
