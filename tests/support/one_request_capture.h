// A server that takes one request on a free port of 127.0.0.1 and keeps its head byte for byte:
// the parsed view of the HTTP test server keeps neither the order of differently named headers
// nor headers with empty values.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <thread>

namespace test {

// Takes one request on a free port of 127.0.0.1, keeps its head as it came and answers
// "200 OK" with an empty body.
class OneRequestCapture {
  public:
    OneRequestCapture() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (_listener < 0 ||
            ::bind(_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(_listener, 1) != 0 ||
            ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "could not listen on 127.0.0.1";
            return;
        }
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { Serve(); });
    }
    ~OneRequestCapture() {
        if (_thread.joinable()) {
            _thread.join();
        }
        if (_listener >= 0) {
            ::close(_listener);
        }
    }

    std::string Url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + std::string(path);
    }
    /// The request line and headers, once the request has been answered.
    const std::string& Head() {
        if (_thread.joinable()) {
            _thread.join();
        }
        return _head;
    }

  private:
    void Serve() {
        pollfd waiting{_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 10000) != 1) {
            return;
        }
        const int connection = ::accept(_listener, nullptr, nullptr);
        if (connection < 0) {
            return;
        }
        const timeval limit{10, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string received;
        char buffer[4096];
        while (received.find("\r\n\r\n") == std::string::npos) {
            const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
            if (count <= 0) {
                break;
            }
            received.append(buffer, static_cast<std::size_t>(count));
        }
        _head = received.substr(0, received.find("\r\n\r\n") + 2);
        constexpr std::string_view kAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
        ::send(connection, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
        ::close(connection);
    }

    int _listener = -1;
    int _port = 0;
    std::thread _thread;
    std::string _head;
};

}  // namespace test
