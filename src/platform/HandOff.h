#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// Files for the copy that runs already: a second copy hands them over through
// a local socket in the user's runtime folder, and the running copy opens them.
// The socket and its folder are the user's own; what arrives is read as a
// HandOffMessage and dropped whole when it is anything else.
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
    // A sender that has not finished its message after ms is dropped.
    void setClientTimeout(int ms) { m_clientTimeoutMs = ms; }

    // The sending side: true once the running copy took every path. False
    // when no copy answers at socketPath within timeoutMs (a stale socket, or
    // a copy that does not listen) or the folder is not private.
    static bool send(const QString &socketPath, const QStringList &paths, int timeoutMs = 3000);
    // A folder owned by this user that nobody else may write in.
    static bool isPrivateFolder(const QString &folder, QString *why = nullptr);

signals:
    // Queued: the paths are opened after the sender has its answer.
    void filesReceived(const QStringList &paths);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    QLocalServer *m_server;
    QString m_error;
    int m_clientTimeoutMs = 3000;
    int m_clients = 0;
};
