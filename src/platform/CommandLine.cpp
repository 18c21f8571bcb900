/*
 * Turns the argument list into one action with either a text to print or a list of files. parse()
 * only fills in the result: it prints nothing and does not exit, so the caller acts on action().
 * The options are checked in a fixed order and the first match returns, so file names are
 * collected only when no option ends the run.
 */
#include "CommandLine.h"

#include "version.h"

#include <QCommandLineParser>
#include <QDir>

// Which desktops the clipboard is watched on, and how.
static QString clipboardCoverage()
{
    return QStringLiteral(
        "\nClipboard (the regular one, not the primary selection) is watched on:\n"
        "  X11                   the CLIPBOARD selection.\n"
        "  Wayland               through XWayland: Jotwell runs as an X program\n"
        "                        (QT_QPA_PLATFORM=xcb) unless told otherwise.\n"
        "  GNOME                 through its own bridge: every Wayland copy reaches\n"
        "                        the X side at once.\n"
        "  KDE Plasma (KWin),    through data-control (ext_data_control_manager_v1,\n"
        "  sway, labwc, Hyprland else zwlr_data_control_manager_v1) on a Wayland\n"
        "                        connection of its own, whatever window has the focus.\n"
        "Each copy is grabbed once, whichever way it arrives. JOTWELL_DEBUG_CLIPBOARD=1\n"
        "names the watchers in use on standard error at start-up.\n");
}

QString CommandLine::version()
{
    return QStringLiteral("%1.%2.%3").arg(JOTWELL_VERSION_MAJOR).arg(JOTWELL_VERSION_MINOR).arg(JOTWELL_VERSION_REVISION);
}

CommandLine CommandLine::parse(const QStringList &arguments, const QString &workingDir)
{
    CommandLine out;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(JOTWELL_DESCRIPTION));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show the options and exit."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version and exit."));
    // For checking an installation: where the help collection is looked for.
    QCommandLineOption helpFolder(QStringLiteral("help-folder"), QStringLiteral("Print the help folder and exit."));
    helpFolder.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(help);
    parser.addOption(versionOption);
    parser.addOption(helpFolder);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Files to open, each in a document window. When Jotwell runs already, "
                                                "that copy opens them."),
                                 QStringLiteral("[FILE...]"));

    // Unlike process(), parse() reports a bad option by returning false instead of ending the
    // program. This comes before the checks below, so an unknown option next to --help still gives
    // Error.
    if (!parser.parse(arguments)) {
        out.m_action = Action::Error;
        out.m_text = parser.errorText() + QStringLiteral("\nTry 'jotwell --help'.\n");
        return out;
    }
    if (parser.isSet(help)) {
        out.m_action = Action::ShowHelp;
        // The parser's help text begins with a usage line of its own; section() from field 1 drops
        // that line, and the one written here takes its place.
        out.m_text = QStringLiteral("Usage: jotwell [options] [FILE...]\n") + parser.helpText().section(QLatin1Char('\n'), 1)
            + clipboardCoverage();
        return out;
    }
    if (parser.isSet(versionOption)) {
        out.m_action = Action::ShowVersion;
        out.m_text = QStringLiteral("jotwell ") + version() + QLatin1Char('\n');
        return out;
    }
    if (parser.isSet(helpFolder)) {
        // text() stays empty for this action: finding the folder is left to the caller.
        out.m_action = Action::ShowHelpFolder;
        return out;
    }
    // With the working folder /home/u/a, the name ../b.txt becomes /home/u/b.txt, while an
    // absolute name keeps its place. An empty name is skipped, since it would resolve to the
    // working folder itself.
    const QDir base(workingDir);
    for (const QString &name : parser.positionalArguments())
        if (!name.isEmpty())
            out.m_files.append(QDir::cleanPath(base.absoluteFilePath(name)));
    return out;
}
