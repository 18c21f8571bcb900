#pragma once

#include "platform/Prompt.h"

#include <QList>
#include <QStringList>

// Answers the program's prompts from a script. Each expected prompt is
// checked (text, icon, buttons, dialog title); a prompt nobody expected is a
// failure, reported by verify().
class ScriptedPrompter : public Prompt::Prompter {
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    // A message box with exactly this text, icon and buttons, answered with answer.
    ScriptedPrompter &expectMessage(const QString &text, Prompt::Icon icon = Prompt::Icon::None,
                                    Prompt::Buttons buttons = Prompt::Buttons::Ok,
                                    Prompt::Answer answer = Prompt::Answer::Ok);
    // A file dialog of this kind and title, answered with path (empty: Cancel).
    ScriptedPrompter &expectFile(Prompt::FileKind kind, const QString &title, const QString &path);
    ScriptedPrompter &expectFont(const std::optional<QFont> &answer);
    // A folder chooser with this title, answered with path (empty: Cancel).
    ScriptedPrompter &expectFolder(const QString &title, const QString &path);
    ScriptedPrompter &expectPrint(bool accept, bool selection = false);

    // Every expected prompt came, in order, and nothing else did.
    bool verify();
    QString failures() const { return problems.join(QLatin1Char('\n')); }
    void clear();

    // What the program asked, in order.
    QList<Prompt::Message> messages;
    QList<Prompt::FileRequest> fileRequests;
    QList<QPair<int, int>> helpRequests;
    // Whether each print dialog opened with Selection chosen.
    QList<bool> printSelectionOffered;
    // The font each font dialog opened with.
    QList<QFont> fontRequests;
    // Title and starting folder of each folder chooser.
    QList<QPair<QString, QString>> folderRequests;

    Prompt::Answer message(const Prompt::Message &m) override;
    std::optional<QString> file(const Prompt::FileRequest &r) override;
    std::optional<QFont> font(const QFont &initial) override;
    std::optional<QString> folder(const QString &title, const QString &initialDir) override;
    bool print(Prompt::PrintRequest &r) override;
    void help(int command, int context) override;

private:
    enum class Kind { Message, File, Font, Folder, Print };
    struct Step {
        Kind kind;
        Prompt::Message message;
        Prompt::Answer answer = Prompt::Answer::Ok;
        Prompt::FileKind fileKind = Prompt::FileKind::Open;
        QString path;
        std::optional<QFont> font;
        bool accept = false;
        bool selection = false;
    };
    bool next(Kind kind, Step *out, const QString &what);

    QList<Step> steps;
    QStringList problems;
};

// Puts a scripted prompter in place for a scope.
class ScopedPrompter {
public:
    ScopedPrompter() { Prompt::install(&script); }
    ~ScopedPrompter() { Prompt::install(nullptr); }
    ScriptedPrompter script;
};
