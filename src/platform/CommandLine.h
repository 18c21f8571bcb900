#pragma once

#include <QString>
#include <QStringList>

// The program's command line: options that answer and end the run, or the
// files to open. Read before anything else starts: no settings, no lock.
class CommandLine {
public:
    enum class Action {
        Run,            // start; files() are to be opened
        ShowHelp,       // print text() and end
        ShowVersion,    // print text() and end
        ShowHelpFolder, // print where the help is found and end (hidden)
        Error,          // print text() to the error output and end with 1
    };

    // arguments as main() gets them, the program's name first. Relative file
    // names are made absolute against workingDir: a copy that runs already
    // has a working folder of its own.
    static CommandLine parse(const QStringList &arguments, const QString &workingDir);
    // The program's version, "major.minor.revision".
    static QString version();

    Action action() const { return m_action; }
    QStringList files() const { return m_files; }
    QString text() const { return m_text; }

private:
    Action m_action = Action::Run;
    QStringList m_files;
    QString m_text;
};
