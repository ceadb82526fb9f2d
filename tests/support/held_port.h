// A port of 127.0.0.1 held by a listening socket that never answers, as another program on the
// machine would hold it; released when the object goes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

class HeldPort {
  public:
    explicit HeldPort(int port) {
        _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _held = _socket >= 0 &&
                ::bind(_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(_socket, 16) == 0;
    }
    ~HeldPort() {
        if (_socket >= 0) {
            ::close(_socket);
        }
    }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    bool Held() const { return _held; }

  private:
    int _socket = -1;
    bool _held = false;
};

}  // namespace test
