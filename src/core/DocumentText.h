#pragma once

#include <QObject>
#include <QString>
#include <QTextCursor>
#include <vector>

class QTextBlock;
class QTextDocument;

// The one door between the program's text and a QTextDocument.
//
// Text has three forms, and only this class sees more than the first:
//
// - File text: what a file holds once decoded; '\n' is the only line break,
//   and every other character is a character (a '\r' in a LF file, U+2029,
//   U+FDD0...). Everything outside this class speaks file text: the reader
//   and writer of files, journals, search, the clipboard once it came in.
//   Foreign text (the clipboard, drops, grabs) may break lines with CR LF or
//   CR too; Origin::Foreign turns those into '\n' on the way in.
// - Document text: what the QTextDocument holds. Lines are blocks, ended by
//   U+2029. The characters a text document takes for its own structure ('\r',
//   U+2029, U+FDD0, U+FDD1) are held as stand-ins: lone low surrogates
//   U+DC00..U+DC03, one character for one. No file text holds a lone
//   surrogate: UTF-8 and Latin-1 never decode to one, and text coming in has
//   any it holds replaced by U+FFFD, so a stand-in means nothing else.
// - Soft breaks: a line longer than MaxBlock is held as several blocks, since
//   Qt lays out a whole block at each change. The separators between them
//   belong to no text. Which separators are soft is known here alone, in a
//   sorted list of their document positions; the block format of the block
//   after a soft break carries a mark too, so that undo, redo and a document
//   built on another thread bring it back.
//
// Positions are text positions (of file text) outside this class and
// document positions inside it; they differ by the soft breaks before them.
//
// Every change of the document comes through here: the program's own edits
// through replace(), and the editor's own key handling through the document's
// change signal. Qt gets two things wrong for soft breaks, and both are put
// right at once, inside the same step to undo: a removal that starts at the
// start of a block gives the merged block the format of the last one, and line
// breaks typed into a continued line copy its mark. Undo and redo restore
// formats exactly; undo() and redo() tell the change signal that they run.
class DocumentText : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxBlock = 4096;

    enum class Origin {
        File,    // '\n' breaks lines; every other character is kept
        Foreign, // CR LF, CR and LF break lines
    };

    enum class Use {
        Following, // every change of the document is followed
        Building,  // only replace() changes it: no editor shows it yet
    };

    // Follows doc (which outlives it) from now on; a document built elsewhere
    // has its soft breaks read from their marks.
    explicit DocumentText(QTextDocument *doc, Use use = Use::Following, QObject *parent = nullptr);
    ~DocumentText() override;

    // For the widget that shows it; nothing else reads or edits it.
    QTextDocument *document() const { return m_doc; }

    // File text from foreign text: CR LF and CR become '\n'.
    static QString fromForeign(QString text);

    int length() const;
    bool isEmpty() const { return length() == 0; }
    // Line breaks in the text (soft breaks are none).
    int lineBreaks() const;
    QString text() const;
    // The text in [from, to), clamped to the text.
    QString text(int from, int to) const;
    // The same into out, whose room is used again: a save reads a document a
    // part at a time, and fresh memory for each part costs more than the rest
    // of the save.
    void readText(int from, int to, QString &out) const;
    // The text in [from, to) as search compares it, for speed: line breaks as
    // U+2029 and the characters a document takes as their stand-ins, one for
    // one, so that positions are the text's. Patterns go through
    // toSearchForm(); a match at `at` counts only when isSearchMatch() says
    // so (a stand-in is never the second half of a pair).
    QString searchText(int from, int to) const;
    void readSearchText(int from, int to, QString &out) const;
    static QString toSearchForm(const QString &pattern);
    static bool isSearchMatch(QStringView text, qsizetype at);
    // Where a part of at most maxLength characters from `from` ends, never
    // between the halves of a pair.
    int partEnd(int from, int maxLength) const;
    // The character at pos, '\n' for a line break; a null QChar outside the text.
    QChar at(int pos) const;

    struct Range {
        int start = 0;
        int end = 0;
        int length() const { return end - start; }
    };
    Range range(const QTextCursor &cursor) const;
    // A cursor on the document selecting [from, to) (anchor at from), clamped
    // to the text; a position inside a surrogate pair moves out of it.
    QTextCursor cursor(int from, int to) const;
    int toText(int docPos) const;
    int toDocument(int textPos) const;
    // Whether the separator before block is a soft break.
    bool continuesLine(const QTextBlock &block) const;
    // Text positions where a line goes on in another block.
    QList<int> softBreaks() const;
    // Whether the document ever had a soft break (the others skip every repair).
    bool mayHaveSoftBreaks() const;
    // Whether the list of soft breaks and the marks in the document agree:
    // what undo, redo and another thread will read is what is shown.
    bool marksAgree() const;

    // Replaces cursor's selection with text, as one step to undo (or as part
    // of the caller's); the cursor ends after the text.
    void replace(QTextCursor &cursor, const QString &text, Origin origin = Origin::File);
    // Replaces the whole text, with no step to undo and unmodified.
    void setText(const QString &text, Origin origin = Origin::File);
    void undo();
    void redo();

    // Holds several replace() calls in one step to undo.
    class EditGroup {
    public:
        explicit EditGroup(DocumentText &text, bool joinPrevious = false);
        ~EditGroup();
        EditGroup(const EditGroup &) = delete;
        EditGroup &operator=(const EditGroup &) = delete;

    private:
        DocumentText &m_text;
        QTextCursor m_cursor;
    };

    // Text given in parts, cut anywhere (inside a CR LF, inside a surrogate
    // pair): what cannot be decided yet waits for the next part.
    class Inserter {
    public:
        Inserter(DocumentText &text, const QTextCursor &at, Origin origin);
        void add(QStringView part, bool last = false);
        const QTextCursor &cursor() const { return m_cursor; }

    private:
        DocumentText &m_text;
        QTextCursor m_cursor;
        Origin m_origin;
        QString m_held;
    };

    // Turns text into document form: stand-ins for the characters the
    // document takes, U+FFFD for lone surrogates, '\n' for every line break.
    static QString toDocumentForm(QString text, Origin origin);
    // Document text (U+2029 separators, soft breaks already out) as file text.
    static QString toFileForm(QString text);
    static void toFileFormInPlace(QString &text);

    // A long edit (Replace All in parts) is going on between turns of the
    // event loop: nothing else may change the text until it ends.
    void setBusy(bool busy) { m_busy = busy; }
    bool isBusy() const { return m_busy; }

signals:
    // The text in [from, from + removed) became the added characters that
    // now stand at from (text positions). The change is in the document when
    // this is emitted: text() reads the new text.
    void changed(int from, int removed, int added);

private:
    void onContentsChange(int from, int removed, int added);
    void onContentsChanged();
    void rebuild();
    // Soft breaks in [from, to) of the list.
    int softIn(int from, int to) const;
    // Drops soft breaks in [from, to) and moves those after by delta.
    void removeAndShift(int from, int to, int delta);
    // The list for the separators before the blocks from block(from) up to
    // position `to`, as their marks say.
    void readMarks(int from, int to);
    bool softAt(int sepPos) const;
    void replaceQuietly(QTextCursor &cursor, const QString &docText);
    // Inserts document-form text at cursor (no selection) and marks its soft
    // breaks; returns where its last block ends.
    int insertRaw(QTextCursor &cursor, const QString &text);
    void setMark(QTextCursor &at, bool continues);

    QTextDocument *m_doc;
    std::vector<int> m_soft;
    int m_docLength = 0;
    int m_own = 0;
    bool m_replaying = false;
    bool m_busy = false;
    // Blocks (by start position) whose mark must change: made right at the
    // end of the edit that got them wrong.
    std::vector<std::pair<int, bool>> m_repairs;
};
