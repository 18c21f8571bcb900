/*
 * Runs the engine on a copy of the editor's selection and hands the resulting selection back to
 * the editor.
 */
#include "EditorSearch.h"

namespace EditorSearch {

bool findNext(SearchEngine &engine, EditableText *editor)
{
    if (!editor)
        return false;
    TextSelection sel = editor->selection();
    const bool found = engine.findNext(editor->content(), sel);
    if (found)
        editor->select(sel);
    return found;
}

int replaceAll(SearchEngine &engine, EditableText *editor)
{
    if (!editor)
        return 0;
    TextSelection sel = editor->selection();
    const int count = engine.replaceAll(editor->content(), sel);
    // Done even when the count is 0.
    editor->select(sel);
    return count;
}

} // namespace EditorSearch
