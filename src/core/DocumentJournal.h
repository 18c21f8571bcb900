#pragma once

#include "core/TextFile.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

class DocumentText;
class JournalWriter;

// The journal of one document, owned by its window: while the text is
// modified it is kept in a journal file (see Journal) that follows every
// change, undo and redo included, a fraction of a second behind.
//
// A journal starts with the whole text, read from the document a part at a
// time between event turns, so that a large text never holds up the window;
// changes made meanwhile go to the part already written. Once the changes
// would take long to replay, or a change is too large to copy at once, a new
// journal starts; the one before it keeps following the changes until the new
// one is whole, and goes then.
class DocumentJournal : public QObject {
    Q_OBJECT
public:
    explicit DocumentJournal(JournalWriter *writer, QObject *parent = nullptr);

    // The text to journal; another text starts the journal again.
    void follow(DocumentText *text);
    void setCaption(const QString &caption);
    void setFormat(const std::optional<TextFormat> &format);
    // Modified, the text is journalled; unmodified (saved, or closed), the
    // journal goes.
    void setModified(bool modified);
    // A whole journal that holds this text already (a restored one): it stays
    // until the document's own journal is whole.
    void adopt(const QString &file);

    // The journal that holds the whole text; empty while there is none.
    QString file() const;
    // Whether file is one of this journal's files.
    bool owns(const QString &file) const;
    // The writer could not write file: that journal is given up, and a new
    // one starts with the next change.
    void writeFailed(const QString &file, const QString &reason);
    // Hands what is waiting to the writer now.
    void flush();

    // Parts of the text read at one turn of the event loop.
    static constexpr int PartLength = 1 << 18;
    // A change adding more than this starts a new journal instead.
    static constexpr int LargeChange = 1 << 20;
    static constexpr int FlushMs = 50;

signals:
    // The text could not be kept: reason says why (the folder is named by the caller).
    void failed(const QString &reason);

private:
    void start();
    void restart();
    void stop();
    void readPart();
    void onChanged(int from, int removed, int added);
    void queue(QByteArray bytes);
    void queuePrevious(const QByteArray &bytes);
    void dropPrevious();

    JournalWriter *m_writer;
    QPointer<DocumentText> m_text;
    QMetaObject::Connection m_connection;
    QString m_caption;
    std::optional<TextFormat> m_format;
    bool m_modified = false;

    QString m_file;
    bool m_complete = false;
    // While starting: the text [0, m_readPos) is in the journal.
    int m_readPos = 0;
    QString m_previous;
    // The previous journal is one of ours and takes the changes too.
    bool m_previousFollows = false;
    QByteArray m_pending;
    QByteArray m_pendingPrevious;
    // How much replaying the changes since the start would cost, in characters moved.
    qint64 m_cost = 0;
    int m_lastEnd = 0;
    bool m_broken = false;
    QTimer m_flushTimer;
    QTimer m_partTimer;
};
