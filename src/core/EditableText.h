#pragma once

#include "core/SearchEngine.h"

#include <QString>

class DocumentText;

// What searching and replacing need of an editor: its text and its
// selection, in text positions. The editor widget gives it; the dialogs
// above the documents see no more than this.
class EditableText {
public:
    virtual ~EditableText() = default;
    virtual DocumentText &content() = 0;
    virtual TextSelection selection() const = 0;
    // Selects [start, start + length), cut to the text.
    virtual void select(const TextSelection &sel) = 0;
    // Replaces the selection with text (file text); the caret ends after it.
    virtual void replaceSelection(const QString &text) = 0;
};
