#include "HandOff.h"

#include "core/HandOffMessage.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <unistd.h>

namespace {

// Senders served at once; more are turned away until one is done.
constexpr int kMaxClients = 8;
const char kBufferProperty[] = "handOffBuffer";

bool sendOne(const QString &socketPath, const QByteArray &message, QDeadlineTimer deadline)
{
    QLocalSocket socket;
    // The running copy may be starting up still: it listens once it is ready.
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    socket.write(message);
    while (socket.bytesToWrite() > 0)
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    QByteArray answer;
    const QByteArray ack = HandOffMessage::acknowledgement();
    while (answer.size() < ack.size()) {
        if (socket.bytesAvailable() == 0
            && (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))))
            return false;
        answer += socket.read(ack.size() - answer.size());
    }
    return answer == ack;
}

} // namespace

HandOff::HandOff(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, &HandOff::onNewConnection);
}

HandOff::~HandOff() = default;

bool HandOff::isPrivateFolder(const QString &folder, QString *why)
{
    const QFileInfo info(folder);
    QString reason;
    if (!info.exists())
        reason = QStringLiteral("it does not exist");
    else if (!info.isDir())
        reason = QStringLiteral("it is not a folder");
    else if (info.ownerId() != uint(::geteuid()))
        reason = QStringLiteral("it belongs to another user");
    else if (info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
        reason = QStringLiteral("other users may write in it");
    if (why)
        *why = reason;
    return reason.isEmpty();
}

bool HandOff::listen(const QString &socketPath)
{
    m_server->close();
    QString why;
    const QString folder = QFileInfo(socketPath).absolutePath();
    if (!isPrivateFolder(folder, &why)) {
        m_error = QStringLiteral("No hand-over socket in ") + folder + QStringLiteral(": ") + why + QLatin1Char('.');
        return false;
    }
    QLocalServer::removeServer(socketPath);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath)) {
        m_error = m_server->errorString();
        return false;
    }
    m_error.clear();
    return true;
}

bool HandOff::isListening() const { return m_server->isListening(); }

void HandOff::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_clients >= kMaxClients) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_clients;
        socket->setProperty(kBufferProperty, QByteArray());
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            --m_clients;
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A sender that stalls is not waited for.
        QTimer::singleShot(m_clientTimeoutMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void HandOff::onReadyRead(QLocalSocket *socket)
{
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    QByteArray buffer = socket->property(kBufferProperty).toByteArray();
    // One byte over the limit is enough to refuse the message.
    buffer += socket->read(HandOffMessage::kMaxBytes + 1 - buffer.size());
    QStringList paths;
    const HandOffMessage::Status status = HandOffMessage::decode(buffer, &paths);
    if (status == HandOffMessage::Status::Incomplete) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    socket->setProperty(kBufferProperty, QByteArray());
    if (status == HandOffMessage::Status::Invalid) {
        socket->abort();
        return;
    }
    socket->write(HandOffMessage::acknowledgement());
    socket->disconnectFromServer();
    QMetaObject::invokeMethod(this, [this, paths] { emit filesReceived(paths); }, Qt::QueuedConnection);
}

bool HandOff::send(const QString &socketPath, const QStringList &paths, int timeoutMs)
{
    if (!isPrivateFolder(QFileInfo(socketPath).absolutePath()))
        return false;
    const QList<QStringList> batches = HandOffMessage::batches(paths);
    if (batches.isEmpty())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    for (const QStringList &batch : batches)
        if (!sendOne(socketPath, HandOffMessage::encode(batch), deadline))
            return false;
    return true;
}
