#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;
class QTimer;

// Files for the copy that runs already: a second copy hands them over through
// a local socket in the user's runtime folder, and the running copy opens them.
// The socket and its folder are the user's own; what arrives is read as a
// HandOffMessage and dropped whole when it is anything else.
//
// Senders are served side by side: one that connects and says nothing never
// keeps another waiting. Each has its own time limit, and when too many are
// connected at once the one silent longest makes room.
class HandOff : public QObject {
    Q_OBJECT
public:
    explicit HandOff(QObject *parent = nullptr);
    ~HandOff() override;

    // Listens at socketPath. Only for the holder of the single-instance lock:
    // a socket file found there is a dead copy's and is removed first.
    bool listen(const QString &socketPath);
    bool isListening() const;
    QString errorString() const { return m_error; }
    // A sender that has not finished its message ms after it connected is dropped.
    void setClientTimeout(int ms) { m_clientTimeoutMs = ms; }

    // The sending side: true once the running copy took every path. False
    // when no copy answers at socketPath within timeoutMs (a stale socket, or
    // a copy that does not listen) or the folder is not private.
    static bool send(const QString &socketPath, const QStringList &paths, int timeoutMs = 3000);
    // A folder owned by this user that nobody else may write in.
    static bool isPrivateFolder(const QString &folder, QString *why = nullptr);

signals:
    // What a burst of senders handed over, once the burst is over (or has
    // lasted a second): in the order it came, each path once. Emitted after
    // the senders have their answer, and never again before the receiver has
    // returned: what arrives while it asks the user something comes next.
    void filesReceived(const QStringList &paths);

private:
    struct Client {
        QLocalSocket *socket;
        QByteArray buffer;
        QElapsedTimer heard; // since the last byte (or the connection)
    };

    void takePending();
    bool dropSilentLongest();
    void onReadyRead(QLocalSocket *socket);
    void drop(QLocalSocket *socket);
    void forget(QLocalSocket *socket);
    void collect(const QStringList &paths);
    void scheduleDelivery();
    void deliver();

    QLocalServer *m_server;
    QString m_error;
    int m_clientTimeoutMs = 3000;
    // Connected senders whose message is not complete yet, oldest first.
    QList<Client> m_clients;
    QTimer *m_retryPending;
    QStringList m_batch;
    QElapsedTimer m_batchAge;
    QTimer *m_batchTimer;
    bool m_taking = false;
    bool m_delivering = false;
};
