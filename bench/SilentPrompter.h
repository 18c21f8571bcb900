/*
 * Answers the program's prompts at once once passed to Prompt::install, so that no dialog holds up
 * a timed run; an empty optional or false stands for a cancelled dialog.
 */
#pragma once

#include "platform/Prompt.h"

// Benchmarks answer every question with No or Cancel, without a window.
class SilentPrompter : public Prompt::Prompter {
public:
    Prompt::Answer message(const Prompt::Message &) override { return Prompt::Answer::No; }
    std::optional<QString> file(const Prompt::FileRequest &) override { return std::nullopt; }
    std::optional<QFont> font(const QFont &) override { return std::nullopt; }
    std::optional<QString> folder(const QString &, const QString &) override { return std::nullopt; }
    bool print(Prompt::PrintRequest &) override { return false; }
    void help(int, int) override {}
};
