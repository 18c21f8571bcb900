#include "HandOff.h"

#include "core/HandOffMessage.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace {

// Senders connected at once. One more makes the one silent longest go, once it
// has been silent kSilentMs with nothing waiting to be read: a real sender
// writes its message as soon as it connects.
constexpr int kMaxClients = 32;
constexpr int kSilentMs = 250;
// A burst is over after this long without a message, or this long after it began.
constexpr int kBurstQuietMs = 100;
constexpr int kBurstLongestMs = 1000;
// More than a burst could ever open (16 windows at most): the rest is dropped.
constexpr int kMaxBatchPaths = 256;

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

// Whether bytes (or the end) wait on socket that have not been read yet.
bool hasUnread(QLocalSocket *socket)
{
    if (socket->bytesAvailable() > 0)
        return true;
    pollfd p{int(socket->socketDescriptor()), POLLIN, 0};
    return p.fd >= 0 && ::poll(&p, 1, 0) > 0;
}

} // namespace

HandOff::HandOff(QObject *parent)
    : QObject(parent), m_server(new QLocalServer(this)), m_retryPending(new QTimer(this)), m_batchTimer(new QTimer(this))
{
    // Room for a burst of senders connecting at once; the rest try again.
    m_server->setListenBacklogSize(128);
    connect(m_server, &QLocalServer::newConnection, this, &HandOff::takePending);
    m_retryPending->setSingleShot(true);
    connect(m_retryPending, &QTimer::timeout, this, &HandOff::takePending);
    m_batchTimer->setSingleShot(true);
    connect(m_batchTimer, &QTimer::timeout, this, &HandOff::deliver);
}

HandOff::~HandOff() = default;

bool HandOff::isPrivateFolder(const QString &folder, QString *why)
{
    const QFileInfo info(folder);
    QString reason;
    if (!info.exists())
        reason = tr("it does not exist");
    else if (!info.isDir())
        reason = tr("it is not a folder");
    else if (info.ownerId() != uint(::geteuid()))
        reason = tr("it belongs to another user");
    else if (info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
        reason = tr("other users may write in it");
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
        m_error = tr("No hand-over socket in %1: %2.").arg(folder, why);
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

void HandOff::takePending()
{
    // Dropping a sender below frees a slot, which calls this again.
    if (m_taking)
        return;
    m_taking = true;
    while (m_server->hasPendingConnections()) {
        if (m_clients.size() >= kMaxClients && !dropSilentLongest()) {
            // All are busy: look again when the oldest may count as silent.
            if (!m_retryPending->isActive())
                m_retryPending->start(kSilentMs);
            break;
        }
        QLocalSocket *socket = m_server->nextPendingConnection();
        Client client{socket, QByteArray(), QElapsedTimer()};
        client.heard.start();
        m_clients.append(client);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { forget(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Counted from the connection: a sender trickling bytes is not kept longer.
        QTimer::singleShot(m_clientTimeoutMs, socket, [this, socket] { drop(socket); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
    m_taking = false;
}

bool HandOff::dropSilentLongest()
{
    QLocalSocket *silent = nullptr;
    qint64 longest = kSilentMs - 1;
    for (const Client &c : std::as_const(m_clients)) {
        const qint64 quiet = c.heard.elapsed();
        if (quiet > longest && !hasUnread(c.socket)) {
            longest = quiet;
            silent = c.socket;
        }
    }
    if (!silent)
        return false;
    drop(silent);
    return true;
}

void HandOff::onReadyRead(QLocalSocket *socket)
{
    const auto it = std::find_if(m_clients.begin(), m_clients.end(), [socket](const Client &c) { return c.socket == socket; });
    if (it == m_clients.end() || socket->state() != QLocalSocket::ConnectedState)
        return;
    it->heard.restart();
    // One byte over the limit is enough to refuse the message.
    it->buffer += socket->read(HandOffMessage::kMaxBytes + 1 - it->buffer.size());
    QStringList paths;
    const HandOffMessage::Status status = HandOffMessage::decode(it->buffer, &paths);
    if (status == HandOffMessage::Status::Incomplete)
        return;
    if (status == HandOffMessage::Status::Invalid) {
        drop(socket);
        return;
    }
    // Answered and no longer counted; deleted once it has gone.
    m_clients.erase(it);
    socket->write(HandOffMessage::acknowledgement());
    socket->flush();
    socket->disconnectFromServer();
    collect(paths);
    takePending();
}

void HandOff::drop(QLocalSocket *socket)
{
    socket->abort();
    forget(socket);
}

void HandOff::forget(QLocalSocket *socket)
{
    m_clients.removeIf([socket](const Client &c) { return c.socket == socket; });
    socket->deleteLater();
    takePending();
}

void HandOff::collect(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (m_batch.size() >= kMaxBatchPaths)
            break;
        // Many senders naming one file open it once.
        if (!m_batch.contains(path))
            m_batch.append(path);
    }
    scheduleDelivery();
}

void HandOff::scheduleDelivery()
{
    if (!m_batchAge.isValid())
        m_batchAge.start();
    const qint64 left = kBurstLongestMs - m_batchAge.elapsed();
    m_batchTimer->start(int(qBound<qint64>(0, left, qint64(kBurstQuietMs))));
}

void HandOff::deliver()
{
    // A receiver asking the user something runs events meanwhile: what comes
    // then waits for it to return, so that it never asks twice at once.
    if (m_delivering || m_batch.isEmpty())
        return;
    const QStringList paths = std::exchange(m_batch, QStringList());
    m_batchAge.invalidate();
    QPointer<HandOff> self(this);
    m_delivering = true;
    emit filesReceived(paths);
    if (!self)
        return;
    m_delivering = false;
    if (!m_batch.isEmpty())
        scheduleDelivery();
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
