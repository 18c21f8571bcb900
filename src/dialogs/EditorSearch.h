#pragma once

#include "core/EditableText.h"

// The search engine applied to an editor's text and selection.
namespace EditorSearch {

// Finds the next match from the editor's selection and selects it; false
// (selection kept) when there is none or there is no editor.
bool findNext(SearchEngine &engine, EditableText *editor);
// Replace All from the editor's selection; the editor's selection is moved
// once, at the end. Returns how many were replaced.
int replaceAll(SearchEngine &engine, EditableText *editor);

} // namespace EditorSearch
