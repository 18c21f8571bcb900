#pragma once

#include "core/FileSaver.h"

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class DocumentText;

// Saves a document (FileSaver::save) on a thread of its own. The text is read
// out of the document here, a part at each turn of this thread's event loop,
// and encoded and written there; the document stays open to editing all the
// while. An edit ahead of what was read is simply read with the rest; one in
// what was read already starts the reading over, and the file written so far
// with it. So the file always holds the text as it was at one moment: the
// moment its last part was read.
class BackgroundSave : public QObject {
    Q_OBJECT
public:
    // Reading a part of this many characters out of a document takes under
    // 20 ms of the thread's time: the event loop turns between parts.
    static constexpr int PartLength = 1 << 20;

    BackgroundSave(DocumentText *text, const QString &path, const TextFormat &format, const BackupPolicy &policy,
                   QObject *parent = nullptr);
    // Stops a save still running (the file keeps its old content) and waits for its thread.
    ~BackgroundSave() override;

    bool isDone() const { return m_done; }
    // Once done.
    const SaveResult &result() const { return m_result; }
    // The document now shown in place of the one being saved: its text is read from the start.
    void follow(DocumentText *text);
    // Stops a running save; it ends failed.
    void stop();

signals:
    // A part up to text position `to` was handed to the writer.
    void partRead(int to);
    void finished();

private:
    struct Channel;
    class Source;

    void feed();
    void onChanged(int from, int removed, int added);
    void startOver();
    void postFeed();
    void onWorkerDone();
    void run(QString path, TextFormat format, BackupPolicy policy);

    QPointer<DocumentText> m_text;
    std::unique_ptr<Channel> m_channel;
    std::thread m_worker;
    // Where the next part starts, for the pass of m_pass.
    int m_pos = 0;
    int m_pass = 0;
    bool m_readAll = false;
    bool m_done = false;
    SaveResult m_result;
    QMetaObject::Connection m_follow;
};
