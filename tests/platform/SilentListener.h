#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

// A TCP socket listening on 127.0.0.1 that never accepts on its own: the kernel still completes
// connections into the backlog, so a client gets connected and then hears nothing.
class SilentListener {
public:
    SilentListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 16) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { close(); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    quint16 port() const { return port_; }  // 0 when the socket could not be set up

    // Whether a client connected within the wait; the connections found are dropped.
    bool connectionArrived(int waitMs)
    {
        pollfd watched{fd_, POLLIN, 0};
        if (::poll(&watched, 1, waitMs) <= 0)
            return false;
        while (true) {
            pollfd again{fd_, POLLIN, 0};
            if (::poll(&again, 1, 0) <= 0)
                return true;
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0)
                return true;
            ::close(client);
        }
    }

    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

} // namespace testing_support
