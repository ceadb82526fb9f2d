// A client connection on raw sockets to a port of 127.0.0.1, for tests that must see what an HTTP
// library hides: a connection refused, reset, or closed in the middle of an answer. Reads wait
// at most a few seconds, so a broken peer fails the test instead of hanging it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

namespace test {

class RawConnection {
  public:
    /// How the answer read ended.
    enum class End { Answer, Reset, Closed, TimedOut };

    struct Answer {
        End end = End::TimedOut;
        int status = 0;
        std::string body;
        /// Every byte received for this answer, the head included.
        std::size_t bytes = 0;
    };

    explicit RawConnection(int port) {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            connectError = errno;
            ::close(_socket);
            _socket = -1;
        }
    }
    ~RawConnection() {
        if (_socket >= 0) {
            ::close(_socket);
        }
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return _socket >= 0; }

    bool Send(std::string_view bytes) {
        while (_socket >= 0 && !bytes.empty()) {
            const ssize_t sent = ::send(_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return _socket >= 0;
    }

    /// A POST of the API as the client makes it.
    bool Post(std::string_view id, std::string_view body) {
        return Send("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nurl: " + std::string(id) +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                    std::string(body));
    }
    bool Get(std::string_view target) {
        return Send("GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }

    /// One answer with a Content-Length body, or how the connection ended before it was whole.
    Answer Read() {
        Answer answer;
        std::size_t headEnd = std::string::npos;
        std::size_t length = 0;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            if (headEnd == std::string::npos) {
                headEnd = _buffer.find("\r\n\r\n");
                if (headEnd != std::string::npos) {
                    answer.status = std::stoi(_buffer.substr(9, 3));
                    const std::size_t at =
                        Lower(_buffer.substr(0, headEnd)).find("content-length:");
                    length = at == std::string::npos ? 0 : std::stoul(_buffer.substr(at + 15));
                }
            }
            if (headEnd != std::string::npos && _buffer.size() >= headEnd + 4 + length) {
                answer.end = End::Answer;
                answer.body = _buffer.substr(headEnd + 4, length);
                answer.bytes = _received - (_buffer.size() - headEnd - 4 - length);
                _buffer.erase(0, headEnd + 4 + length);
                _received = _buffer.size();
                return answer;
            }
            const End end = Fill(limit);
            if (end != End::Answer) {
                answer.end = end;
                answer.bytes = _received;
                answer.body =
                    headEnd == std::string::npos ? std::string() : _buffer.substr(headEnd + 4);
                return answer;
            }
        }
    }

    int connectError = 0;

  private:
    static std::string Lower(std::string text) {
        for (char& c : text) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        return text;
    }

    // More bytes (Answer), or how the connection ended.
    End Fill(std::chrono::steady_clock::time_point limit) {
        if (_socket < 0) {
            return End::Closed;
        }
        while (std::chrono::steady_clock::now() < limit) {
            pollfd ready{_socket, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) {
                continue;
            }
            char chunk[16384];
            const ssize_t got = ::recv(_socket, chunk, sizeof chunk, 0);
            if (got > 0) {
                _buffer.append(chunk, static_cast<std::size_t>(got));
                _received += static_cast<std::size_t>(got);
                return End::Answer;
            }
            return got == 0 ? End::Closed : errno == ECONNRESET ? End::Reset : End::Closed;
        }
        return End::TimedOut;
    }

    int _socket = -1;
    std::string _buffer;
    std::size_t _received = 0;
};

}  // namespace test
