/*
 * A loopback listening socket is opened on a port the system picks, then a background thread polls
 * it, accepts one client at a time and, in Reads mode, appends what it reads to FBytes under
 * FMutex, counting each connection that ends. Received polls that count from the test thread until
 * it is reached or the wait runs out. The destructor sets FStop and joins the thread before
 * closing the listener, so the thread never polls a closed descriptor.
 */
#include "stand_in_printer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

TStandInPrinter::TStandInPrinter(TBehaviour behaviour)
    : FBehaviour(behaviour)
{
    // On any failure FSocket ends as -1 and no thread starts, which Listening() reports.
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (FSocket < 0)
        return;
    if (behaviour == Stalls) {
        // A small window fills at once.
        const int size = 4096;
        ::setsockopt(FSocket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then reads the chosen one back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(FSocket, 4) != 0 ||
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(FSocket);
        FSocket = -1;
        return;
    }
    FPort = ntohs(address.sin_port);
    FThread = std::thread([this] { Serve(); });
}

TStandInPrinter::~TStandInPrinter()
{
    FStop = true;
    if (FThread.joinable())
        FThread.join();
    if (FSocket >= 0)
        ::close(FSocket);
}

void TStandInPrinter::Serve()
{
    // Bounded: the listener ends with its test, or after two minutes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int client = -1;
    while (!FStop && std::chrono::steady_clock::now() < end) {
        // Only one descriptor is watched: the open client if there is one, else the listener, so a
        // second connection waits in the backlog until the first ends.
        pollfd wanted{client >= 0 ? client : FSocket, POLLIN, 0};
        // The 50 ms timeout lets the loop notice FStop and the two-minute deadline soon after they
        // occur.
        if (::poll(&wanted, 1, 50) <= 0)
            continue;
        if (client < 0) {
            client = ::accept(FSocket, nullptr, nullptr);
            continue;
        }
        if (FBehaviour == Stalls) {
            // Takes nothing; the sender's bytes pile up.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        char buffer[65536];
        const ssize_t got = ::read(client, buffer, sizeof buffer);
        std::lock_guard lock(FMutex);
        // read returning 0 (the sender closed) and read returning an error both close the client
        // and count it as closed.
        if (got > 0) {
            FBytes.append(buffer, got);
        } else {
            ::close(client);
            client = -1;
            ++FClosed;
        }
    }
    if (client >= 0)
        ::close(client);
}

QByteArray TStandInPrinter::Received(int connections, int waitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (std::chrono::steady_clock::now() < end) {
        {
            std::lock_guard lock(FMutex);
            if (FClosed >= connections)
                return FBytes;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::lock_guard lock(FMutex);
    return FBytes;
}
