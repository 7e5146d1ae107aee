#include "single_instance.h"

#include "domain/files/log.h"
#include "workspace/command_text.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

constexpr char kDone = '\x01';
constexpr int kListenBacklog = 1024;

} // namespace

TSingleInstance::TSingleInstance(QObject* parent)
    : QObject(parent)
{
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::ServerName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/Tavka10-%1").arg(getuid());
}

bool TSingleInstance::Listen()
{
    const QString name = ServerName();
    FLock = std::make_unique<QLockFile>(name + QStringLiteral(".lock"));
    FLock->setStaleLockTime(0); // stale only when its process is gone
    if (!FLock->tryLock(0))
        return false;
    // A socket left by a crashed instance is taken over.
    QLocalServer::removeServer(name);
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    // Many second starts at once (a host printing part by part) queue in
    // the kernel while a text runs; senders beyond it try again.
    FServer->setListenBacklogSize(kListenBacklog);
    FServer->setMaxPendingConnections(kListenBacklog);
    if (!FServer->listen(name)) {
        AddToLog(QStringLiteral("The instance socket %1 cannot be opened: %2").arg(name, FServer->errorString()));
        return false;
    }
    connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::OnNewConnection);
    return true;
}

void TSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void TSingleInstance::OnReadyRead(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    QString text;
    QString reason;
    switch (DecodeCopyDataBody(buffer, text, reason)) {
    case TBodyState::Incomplete:
        socket->setProperty("buffer", buffer);
        return;
    case TBodyState::Malformed:
        // Untrusted input: a body that is not well formed is dropped.
        AddToLog(QStringLiteral("A command message was dropped: %1").arg(reason));
        socket->disconnectFromServer();
        return;
    case TBodyState::Complete:
        break;
    }
    socket->setProperty("buffer", QByteArray());
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    FQueue.enqueue({socket, text});
    ProcessQueue();
}

void TSingleInstance::ProcessQueue()
{
    // Texts never interleave: one that arrives while another runs (a modal
    // preview runs its own event loop) waits for it.
    if (FBusy)
        return;
    FBusy = true;
    while (!FQueue.isEmpty()) {
        TPending pending = FQueue.dequeue();
        emit TextReceived(pending.Text);
        if (pending.Socket) {
            pending.Socket->write(QByteArray(1, kDone));
            pending.Socket->flush();
            pending.Socket->disconnectFromServer();
        }
    }
    FBusy = false;
}

bool TSingleInstance::InstanceAlive()
{
    qint64 pid = 0;
    QString host;
    QString application;
    QLockFile lock(ServerName() + QStringLiteral(".lock"));
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool TSingleInstance::Forward(const QString& text)
{
    const QByteArray body = EncodeCopyDataBody(text);
    int pauseMs = 5;
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(ServerName());
        if (socket.waitForConnected(1000)) {
            socket.write(body);
            // The first instance answers when it has run the whole text,
            // however long that takes (a preview waits for the person).
            while (socket.state() == QLocalSocket::ConnectedState) {
                if (socket.waitForReadyRead(-1) && socket.read(1) == QByteArray(1, kDone))
                    return true;
            }
            // Taken but not answered: the instance ended meanwhile, or it
            // dropped the message (logged there). Never sent twice.
            return false;
        }
        if (!InstanceAlive())
            return false;
        QThread::msleep(static_cast<unsigned long>(pauseMs));
        pauseMs = std::min(pauseMs * 2, 250);
    }
}
