#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;
class QLocalSocket;

// One running instance per user and session. The first instance owns a
// local socket named after "Tavka10", the user, the login session and the
// display, in the user's runtime folder (only the user can connect); a
// second start of the same session sends its command text there, in the
// body form of the Windows message, and waits until the whole text was
// processed.
class TSingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit TSingleInstance(QObject* parent = nullptr);
    ~TSingleInstance() override;

    static QString ServerName();

    // Becomes the first instance: true when listening. A socket left by a
    // crashed instance is taken over; false when a live instance answers.
    bool Listen();

    // A second start: sends the text and waits for the first instance to
    // finish it, however long that takes once the instance has taken it.
    // Until then (no connection, or one closed before the instance said it
    // took the text) the sender tries again with growing pauses while an
    // instance holds the lock, for up to kForwardTriesMs. False without a
    // failure when no live instance holds the lock (this start may become
    // the instance); false with the failure in words when the instance
    // did not take the text in time, or took it and never said it was done
    // (the text is never sent twice).
    static bool Forward(const QString& text, QString* failure = nullptr);
    static constexpr int kForwardTriesMs = 10000;

    // Whether a live process holds the instance lock.
    static bool InstanceAlive();

signals:
    // A forwarded text; the handler runs it to its end before the next.
    void TextReceived(const QString& text);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);
    void ProcessQueue();
    bool OpenSocket();
    void KeepListening();

    // The lock stands for the named mutex: held while the instance runs,
    // found stale by the system when its process died.
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
    struct TPending
    {
        QPointer<QLocalSocket> Socket;
        QString Text;
    };
    QQueue<TPending> FQueue;
    bool FBusy = false;
    bool FListenLost = false;
};
