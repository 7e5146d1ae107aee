#pragma once

#include "report_output.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The way a label printer's bytes reach it, knowing nothing of the
// language: a raw job on a system print queue (libcups), a socket straight
// to the printer ("socket://host:9100"), or a file.
namespace layout {

class TRawSink
{
public:
    virtual ~TRawSink() = default;
    // False with the failure set; nothing is left behind then.
    virtual bool Open(const QString& title) = 0;
    virtual bool Write(const QByteArray& bytes) = 0;
    // Hands the whole job over.
    virtual bool Close() = 0;
    // Gives the job up (an earlier failure, or the person stopped it).
    virtual void Abort() = 0;

    // Why it failed, as an output's failure.
    const TOutputResult& Failure() const { return FFailure; }

protected:
    void Fail(TOutputFailure failure, const QString& target, const QString& detail, const QString& english);
    TOutputResult FFailure;
};

// How long a printer may keep us waiting, in milliseconds: for the
// connection, and for each stretch of bytes it does not take.
struct TSocketTimeouts
{
    int ConnectMs = 5000;
    int StallMs = 20000;
};

// "socket://host:port" (the port 9100 when not given); false for other
// addresses.
bool ParseSocketAddress(const QString& address, QString& host, quint16& port);

// A raw job on the queue, its document marked raw so that no filter
// touches it; a queue that takes no jobs is reported when the job is made.
std::unique_ptr<TRawSink> CupsRawSink(const QString& queue);
std::unique_ptr<TRawSink> SocketSink(const QString& host, quint16 port, const TSocketTimeouts& timeouts = {});
// A file written through a temporary file: a failed job leaves an earlier
// file of that name as it was.
std::unique_ptr<TRawSink> FileSink(const QString& path);

} // namespace layout
