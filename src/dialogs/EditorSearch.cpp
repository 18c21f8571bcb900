#include "EditorSearch.h"

#include "core/LongLines.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace EditorSearch {

TextSelection selectionOf(const QPlainTextEdit *editor)
{
    const QTextCursor c = editor->textCursor();
    const LineMap map(editor->document());
    const int start = map.toText(c.selectionStart());
    return TextSelection{start, map.toText(c.selectionEnd()) - start};
}

void select(QPlainTextEdit *editor, const TextSelection &sel)
{
    const LineMap map(editor->document());
    const int len = editor->document()->characterCount() - 1 - map.softBreaks();
    const int start = qBound(0, sel.start, len);
    const int end = qBound(start, start + qMax(0, sel.length), len);
    QTextCursor c(editor->document());
    c.setPosition(map.toDocument(start));
    c.setPosition(map.toDocument(end), QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
}

bool findNext(SearchEngine &engine, QPlainTextEdit *editor)
{
    if (!editor)
        return false;
    TextSelection sel = selectionOf(editor);
    const bool found = engine.findNext(editor->document(), sel);
    if (found)
        select(editor, sel);
    return found;
}

int replaceAll(SearchEngine &engine, QPlainTextEdit *editor)
{
    if (!editor)
        return 0;
    TextSelection sel = selectionOf(editor);
    const int count = engine.replaceAll(editor->document(), sel);
    select(editor, sel);
    return count;
}

} // namespace EditorSearch
