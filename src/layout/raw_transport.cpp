/*
 * Provides three raw output sinks behind TRawSink: a raw CUPS job, a TCP connection to a printer
 * port and a file. A sink is used as Open, then Write for each chunk, then Close, or Abort to drop
 * what was sent. On failure a sink records the reason with Fail, shuts its channel down and
 * returns false, so the caller reads the failure after a call has failed. The factories at the end
 * hand each sink to the caller to own.
 */
#include "raw_transport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QTcpSocket>
#include <QUrl>

#include <cups/cups.h>

namespace layout {

// Ok is cleared and the other fields replaced, so only the latest failure is kept; the sinks set
// extra fields such as Connection after calling this.
void TRawSink::Fail(TOutputFailure failure, const QString& target, const QString& detail, const QString& english)
{
    FFailure.Ok = false;
    FFailure.Failure = failure;
    FFailure.Target = target;
    FFailure.Detail = detail;
    FFailure.Error = english;
}

bool ParseSocketAddress(const QString& address, QString& host, quint16& port)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("socket"), Qt::CaseInsensitive) != 0 || url.host().isEmpty() ||
        !(url.path().isEmpty() || url.path() == QLatin1String("/")) || url.hasQuery() || !url.userInfo().isEmpty())
        return false;
    const int given = url.port(9100);
    if (given <= 0 || given > 65535)
        return false;
    host = url.host();
    port = static_cast<quint16>(given);
    return true;
}

namespace {

TConnectionProblem Problem(QAbstractSocket::SocketError error)
{
    // Errors that have no category of their own become Other.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return TConnectionProblem::Refused;
    case QAbstractSocket::HostNotFoundError:
        return TConnectionProblem::HostNotFound;
    case QAbstractSocket::SocketTimeoutError:
        return TConnectionProblem::NoAnswer;
    case QAbstractSocket::RemoteHostClosedError:
        return TConnectionProblem::ClosedByPrinter;
    case QAbstractSocket::NetworkError:
        return TConnectionProblem::Network;
    case QAbstractSocket::SocketAccessError:
        return TConnectionProblem::NoPermission;
    default:
        return TConnectionProblem::Other;
    }
}

class TCupsRawSink : public TRawSink
{
public:
    explicit TCupsRawSink(QString queue)
        : FQueue(std::move(queue))
    {
    }
    // A sink destroyed without a successful Close cancels its job.
    ~TCupsRawSink() override { Abort(); }

    bool Open(const QString& title) override
    {
        // A name such as "queue/instance" uses only the part before the first slash.
        const QByteArray queue = FQueue.section(u'/', 0, 0).toLocal8Bit();
        FJob = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), title.toLocal8Bit().constData(), 0, nullptr);
        // A job id of zero or less means the server made no job.
        if (FJob <= 0)
            return Refused();
        // The data is sent as the raw format and as the job's last document.
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), FJob, title.toLocal8Bit().constData(), CUPS_FORMAT_RAW,
                              1) != HTTP_STATUS_CONTINUE)
            return Refused();
        FOpen = true;
        return true;
    }

    bool Write(const QByteArray& bytes) override
    {
        // Each chunk streams straight into the open request; any status other than continue ends
        // the job through Refused.
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), static_cast<size_t>(bytes.size())) !=
            HTTP_STATUS_CONTINUE)
            return Refused();
        return true;
    }

    bool Close() override
    {
        // Cleared first so that when finishing fails, the Abort in Refused does not finish the
        // document a second time and only cancels the job.
        FOpen = false;
        const QByteArray queue = FQueue.section(u'/', 0, 0).toLocal8Bit();
        // Any status above the successful range counts as a refusal.
        if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
            return Refused();
        // With the job id cleared, the destructor's Abort no longer cancels a finished job.
        FJob = 0;
        return true;
    }

    void Abort() override
    {
        if (FOpen) {
            // The document is ended before the job can be cancelled.
            cupsFinishDocument(CUPS_HTTP_DEFAULT, FQueue.section(u'/', 0, 0).toLocal8Bit().constData());
            FOpen = false;
        }
        if (FJob > 0)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, FQueue.section(u'/', 0, 0).toLocal8Bit().constData(), FJob, 0);
        FJob = 0;
    }

private:
    bool Refused()
    {
        // Read before Abort, whose own CUPS calls could replace the last error.
        const QString reason = QString::fromLocal8Bit(cupsLastErrorString());
        Fail(TOutputFailure::PrinterRefused, FQueue, reason, QStringLiteral("printing on \"%1\" failed: %2").arg(FQueue, reason));
        Abort();
        return false;
    }

    QString FQueue;
    int FJob = 0;
    bool FOpen = false;
};

class TSocketSink : public TRawSink
{
public:
    TSocketSink(QString host, quint16 port, const TSocketTimeouts& timeouts)
        : FHost(std::move(host))
        , FPort(port)
        , FTimeouts(timeouts)
    {
    }

    bool Open(const QString&) override
    {
        // Blocks until connected or until ConnectMs passes.
        FSocket.connectToHost(FHost, FPort);
        if (!FSocket.waitForConnected(FTimeouts.ConnectMs))
            return Unreachable(FTimeouts.ConnectMs);
        return true;
    }

    bool Write(const QByteArray& bytes) override
    {
        // The socket buffers the bytes; a short count means it has already failed.
        if (FSocket.write(bytes) != bytes.size())
            return Unreachable(0);
        // A printer that takes no more keeps the memory small: at most this
        // much waits in the socket's buffer.
        while (FSocket.bytesToWrite() > (qint64(1) << 20)) {
            if (!Flush())
                return false;
        }
        return true;
    }

    bool Close() override
    {
        // Every buffered byte must reach the printer before disconnecting; each wait can take up
        // to StallMs.
        while (FSocket.bytesToWrite() > 0) {
            if (!Flush())
                return false;
        }
        FSocket.disconnectFromHost();
        // A socket already unconnected is done; otherwise the printer has StallMs to close its
        // side.
        if (FSocket.state() != QAbstractSocket::UnconnectedState && !FSocket.waitForDisconnected(FTimeouts.StallMs))
            return Stalled();
        return true;
    }

    void Abort() override { FSocket.abort(); }

private:
    bool Flush()
    {
        if (FSocket.waitForBytesWritten(FTimeouts.StallMs))
            return true;
        // A wait that timed out means a connected printer stopped taking data; any other error
        // means the connection itself failed.
        return FSocket.error() == QAbstractSocket::SocketTimeoutError ? Stalled() : Unreachable(0);
    }

    QString Target() const { return QStringLiteral("socket://%1:%2").arg(FHost).arg(FPort); }

    // The socket's error as it stands, by its code: the words are the
    // interface's to choose (Detail keeps Qt's, for the log). waitedMs:
    // how long a connection was waited for.
    bool Unreachable(int waitedMs)
    {
        const bool timedOut = FSocket.error() == QAbstractSocket::SocketTimeoutError;
        // Example: a connect timeout of 3000 ms reads "no answer within 3 s"; Write and Flush pass
        // 0, since only Open has a waiting time to report.
        const QString why = timedOut ? QStringLiteral("no answer within %1 s").arg(waitedMs / 1000.0) : FSocket.errorString();
        Fail(TOutputFailure::PrinterUnreachable, Target(), why, QStringLiteral("cannot send to %1: %2").arg(Target(), why));
        // Set after Fail, which leaves these fields as they were.
        FFailure.Connection = Problem(FSocket.error());
        FFailure.WaitedSeconds = timedOut ? waitedMs / 1000.0 : 0;
        // Aborting drops whatever is still buffered, so nothing more reaches the printer.
        FSocket.abort();
        return false;
    }

    // Connected, but the printer takes no more bytes (or does not end the
    // connection): it is there, and stuck.
    bool Stalled()
    {
        // Example: a StallMs of 10000 is reported as 10 s.
        const double seconds = FTimeouts.StallMs / 1000.0;
        Fail(TOutputFailure::PrinterStalled, Target(), QString(),
             QStringLiteral("cannot send to %1: the printer took nothing for %2 s").arg(Target()).arg(seconds));
        FFailure.WaitedSeconds = seconds;
        FSocket.abort();
        return false;
    }

    QString FHost;
    quint16 FPort;
    TSocketTimeouts FTimeouts;
    QTcpSocket FSocket;
};

class TFileSink : public TRawSink
{
public:
    explicit TFileSink(const QString& path)
        : FFile(path)
    {
    }

    bool Open(const QString&) override
    {
        // The save file writes to a temporary file, and the target changes only on commit.
        if (FFile.open(QIODevice::WriteOnly))
            return true;
        const QFileInfo info(FFile.fileName());
        const QString name = FFile.fileName();
        // The cause is worked out from the path in order: a missing folder, a path that is a
        // folder, else the file's own error text.
        if (!info.absoluteDir().exists())
            Fail(TOutputFailure::FolderMissing, name, info.absolutePath(),
                 QStringLiteral("cannot write %1: the folder %2 does not exist").arg(name, info.absolutePath()));
        else if (info.isDir())
            Fail(TOutputFailure::IsFolder, name, QString(), QStringLiteral("cannot write %1: it is a folder").arg(name));
        else
            Fail(TOutputFailure::CannotWrite, name, FFile.errorString(),
                 QStringLiteral("cannot write %1: %2").arg(name, FFile.errorString()));
        return false;
    }

    bool Write(const QByteArray& bytes) override
    {
        if (FFile.write(bytes) == bytes.size())
            return true;
        return Failed();
    }

    // commit replaces the target; when it fails, Failed records why and returns false.
    bool Close() override { return FFile.commit() || Failed(); }
    // Drops the temporary file, leaving any existing target as it was.
    void Abort() override { FFile.cancelWriting(); }

private:
    bool Failed()
    {
        Fail(TOutputFailure::CannotWrite, FFile.fileName(), FFile.errorString(),
             QStringLiteral("cannot write %1: %2").arg(FFile.fileName(), FFile.errorString()));
        FFile.cancelWriting();
        return false;
    }

    QSaveFile FFile;
};

} // namespace

// The queue name is kept whole; the job is created only in Open.
std::unique_ptr<TRawSink> CupsRawSink(const QString& queue)
{
    return std::make_unique<TCupsRawSink>(queue);
}

std::unique_ptr<TRawSink> SocketSink(const QString& host, quint16 port, const TSocketTimeouts& timeouts)
{
    return std::make_unique<TSocketSink>(host, port, timeouts);
}

std::unique_ptr<TRawSink> FileSink(const QString& path)
{
    return std::make_unique<TFileSink>(path);
}

} // namespace layout
