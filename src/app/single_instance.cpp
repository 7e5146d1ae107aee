#include "single_instance.h"

#include "domain/files/localization.h"
#include "domain/files/log.h"
#include "workspace/command_text.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

// The answers to a sender: its text was taken (at once), its text was
// done (when it was).
constexpr char kDone = '\x01';
constexpr char kTaken = '\x02';
constexpr int kListenBacklog = 1024;
// A sender writes its whole message at once: a connection that has not
// within this time holds a descriptor for nothing.
constexpr int kMessageTimeoutMs = 5000;
constexpr int kListenCheckMs = 1000;

// Letters, digits and "_" only: a part of a socket file name.
QString NamePart(QString text)
{
    for (QChar& ch : text) {
        if (!(ch.isLetterOrNumber() && ch.unicode() < 128))
            ch = u'_';
    }
    return text;
}

// The person's session, as the named mutex of the Windows program is one
// per session: the login session and the display. Starts of the same user
// in another session or on another display have an instance of their own.
QString SessionKey()
{
    QString session = qEnvironmentVariable("XDG_SESSION_ID");
    if (session.isEmpty()) {
        // The kernel's login session, inherited by every process started
        // from that login (4294967295: none).
        QFile file(QStringLiteral("/proc/self/sessionid"));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray id = file.readAll().trimmed();
            if (!id.isEmpty() && id != "4294967295")
                session = QString::fromLatin1(id);
        }
    }
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) {
        display = qEnvironmentVariable("DISPLAY");
        // ":0" and ":0.0" are the same display.
        if (const qsizetype dot = display.lastIndexOf(u'.'); dot > display.lastIndexOf(u':'))
            display.truncate(dot);
    }
    QString key;
    if (!session.isEmpty())
        key += QStringLiteral("-s") + NamePart(session);
    if (!display.isEmpty())
        key += QStringLiteral("-d") + NamePart(display);
    return key;
}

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
    return folder + QStringLiteral("/Tavka10-%1").arg(getuid()) + SessionKey();
}

bool TSingleInstance::Listen()
{
    const QString name = ServerName();
    FLock = std::make_unique<QLockFile>(name + QStringLiteral(".lock"));
    FLock->setStaleLockTime(0); // stale only when its process is gone
    if (!FLock->tryLock(0))
        return false;
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    // Many second starts at once (a host printing part by part) queue in
    // the kernel while a text runs; senders beyond it try again.
    FServer->setListenBacklogSize(kListenBacklog);
    FServer->setMaxPendingConnections(kListenBacklog);
    connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::OnNewConnection);
    if (!OpenSocket()) {
        AddToLog(QStringLiteral("The instance socket %1 cannot be opened: %2").arg(name, FServer->errorString()));
        return false;
    }
    // The server closes its socket for good when accepting a connection
    // fails (no descriptors left, say); while this instance holds the lock
    // the socket is opened again, or second starts would wait forever.
    auto* check = new QTimer(this);
    check->setInterval(kListenCheckMs);
    connect(check, &QTimer::timeout, this, &TSingleInstance::KeepListening);
    check->start();
    return true;
}

bool TSingleInstance::OpenSocket()
{
    // A socket left by a crashed instance, or by this one's closed server,
    // is taken over: the lock says it is ours.
    const QString name = ServerName();
    QLocalServer::removeServer(name);
    return FServer->listen(name);
}

void TSingleInstance::KeepListening()
{
    if (FServer->isListening())
        return;
    if (!FListenLost) {
        FListenLost = true;
        AddToLog(QStringLiteral("The instance socket stopped listening (%1); it is opened again").arg(FServer->errorString()));
    }
    if (OpenSocket()) {
        FListenLost = false;
        AddToLog(QStringLiteral("The instance socket listens again"));
    }
}

void TSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kMessageTimeoutMs, socket, [socket] {
            if (socket->property("taken").toBool())
                return;
            AddToLog(QStringLiteral("A connection sent no whole command message within %1 s and was closed")
                         .arg(kMessageTimeoutMs / 1000));
            socket->abort();
        });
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
    socket->setProperty("taken", true);
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    // The sender hears at once that its text is here: a connection closed
    // before that (the server closed for want of descriptors, say) was not
    // taken and may be tried again; one closed after it never is.
    socket->write(QByteArray(1, kTaken));
    socket->flush();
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

bool TSingleInstance::Forward(const QString& text, QString* failure)
{
    const QByteArray body = EncodeCopyDataBody(text);
    QDeadlineTimer deadline(kForwardTriesMs);
    int pauseMs = 5;
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(ServerName());
        if (socket.waitForConnected(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)))) {
            socket.write(body);
            // Once taken, the text is waited for however long it runs (a
            // preview waits for the person).
            bool taken = false;
            while (socket.state() == QLocalSocket::ConnectedState) {
                if (!socket.waitForReadyRead(-1))
                    continue;
                for (const char answer : socket.readAll()) {
                    if (answer == kDone)
                        return true;
                    taken = taken || answer == kTaken;
                }
            }
            if (taken) {
                // The instance ended meanwhile: never sent twice.
                if (failure)
                    *failure = _("tavka: запущенная программа приняла команды, но не сообщила об их выполнении; выполнены ли они, неизвестно");
                return false;
            }
        }
        if (!InstanceAlive())
            return false;
        if (deadline.hasExpired()) {
            if (failure)
                *failure = _("tavka: запущенная программа не принимает команды (она занята): не приняла их за %d с; команды не выполнены",
                             {kForwardTriesMs / 1000});
            return false;
        }
        QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 0, pauseMs)));
        pauseMs = std::min(pauseMs * 2, 250);
    }
}
