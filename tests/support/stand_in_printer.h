#pragma once

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>

// A stand-in for a network label printer: listens on a free port of the
// loopback address and keeps the bytes of the connections it is sent. One
// that does not read takes a connection and then nothing, as a stuck
// printer does.
class TStandInPrinter
{
public:
    enum TBehaviour { Reads, Stalls };
    explicit TStandInPrinter(TBehaviour behaviour = Reads);
    ~TStandInPrinter();
    TStandInPrinter(const TStandInPrinter&) = delete;
    TStandInPrinter& operator=(const TStandInPrinter&) = delete;

    bool Listening() const { return FSocket >= 0; }
    unsigned short Port() const { return FPort; }
    // The bytes of the connections closed so far, after waiting (at most
    // waitMs) until `connections` of them have closed.
    QByteArray Received(int connections = 1, int waitMs = 30000);

private:
    void Serve();

    TBehaviour FBehaviour;
    int FSocket = -1;
    unsigned short FPort = 0;
    std::atomic<bool> FStop{false};
    std::mutex FMutex;
    QByteArray FBytes;
    int FClosed = 0;
    std::thread FThread;
};
