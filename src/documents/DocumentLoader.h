#pragma once

#include "core/DocumentReader.h"

class QWidget;
class TextEditor;

// Opening a file for a document window without freezing it.
namespace DocumentLoader {

using Loaded = DocumentReader::Loaded;

// On the GUI thread. A small file is read on this thread and comes back as
// text. Otherwise the reader runs on a worker thread: a quick load is simply
// waited for, a longer one keeps the GUI painting, and a slow one shows a
// modal progress dialog over dialogParent with a Cancel button.
Loaded load(const QString &path, const QFont &font, QWidget *dialogParent);

// Texts from this many characters on are put in the way large files come in.
constexpr qsizetype LargeText = 2 * 1024 * 1024;

// A document holding text (as a file's text), built on a worker thread and
// waited for as load() waits.
Loaded build(const QString &text, const QFont &font, QWidget *dialogParent);

// Puts text in at the editor's caret, replacing its selection, as one step to
// undo; the caret ends after it. A large text goes in part by part while the
// window keeps painting, with a progress dialog after half a second.
void insert(TextEditor *editor, const QString &text, QWidget *dialogParent);

} // namespace DocumentLoader
