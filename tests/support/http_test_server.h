// What the HTTP transport tests run against: a cpp-httplib server on a free port of 127.0.0.1,
// listening in its own thread from Start until the end of the object, and the loop that advances
// a client the way frames would. Handlers run in the server's threads, so whatever they record
// must be guarded. A handler can hold its call with BlockUntilReleased; every held handler is let
// go before the server stops, so a test never waits for one.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include "engine/http/http_client.h"

namespace engine {

// Lets failed expectations name the state instead of its number.
inline void PrintTo(HttpState state, std::ostream* out) {
    *out << HttpStateName(state);
}

}  // namespace engine

namespace test {

class HttpTestServer {
  public:
    explicit HttpTestServer(
        std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : _server(std::move(server)) {
        // Without it every answer on a kept-alive connection waits for the delayed ACK.
        _server->set_tcp_nodelay(true);
        // A worker stays with its connection while the client keeps it alive, so there must be
        // more workers than connections a test opens at once. httplib takes ownership.
        _server->new_task_queue = [] { return new httplib::ThreadPool(32); };
        _server->set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++_requestCount;
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }

    ~HttpTestServer() {
        Release();
        if (_thread.joinable()) {
            _server->stop();
            _thread.join();
        }
    }

    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    /// Where the routes go; they must be in place before Start.
    httplib::Server& Routes() { return *_server; }

    void Start() { StartOn(0); }
    /// Listens on `port` of 127.0.0.1 (0: any free one), e.g. one a RefusingPort held until now.
    void StartOn(int port) {
        _port = port == 0 ? _server->bind_to_any_port("127.0.0.1")
                          : (_server->bind_to_port("127.0.0.1", port) ? port : -1);
        ASSERT_GT(_port, 0) << "port " << port << " of 127.0.0.1 is not free";
        _thread = std::thread([this] { _server->listen_after_bind(); });
        // stop() is ignored until the server runs, so the end of the object waits for this.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!_server->is_running() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(_server->is_running()) << "the test server did not start";
    }

    int Port() const { return _port; }
    /// "http://127.0.0.1:<port><path>"; `scheme` replaces "http".
    std::string Url(std::string_view path, std::string_view scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(_port) + std::string(path);
    }

    /// Requests that reached the server so far.
    int RequestCount() const { return _requestCount; }

    /// Holds the calling handler until Release, the end of the server, or `limit`.
    void BlockUntilReleased(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(_mutex);
        _releasedSignal.wait_for(lock, limit, [this] { return _released; });
    }
    void Release() {
        {
            std::lock_guard lock(_mutex);
            _released = true;
        }
        _releasedSignal.notify_all();
    }

  private:
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = -1;
    std::atomic<int> _requestCount = 0;
    std::mutex _mutex;
    std::condition_variable _releasedSignal;
    bool _released = false;
};

/// A port of 127.0.0.1 that refuses every connection: bound while the object lives, so nobody
/// else can take it, but never listening.
class RefusingPort {
  public:
    RefusingPort() {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (_socket < 0 || ::bind(_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "could not reserve a port";
            return;
        }
        _port = ntohs(address.sin_port);
    }
    ~RefusingPort() {
        if (_socket >= 0) {
            ::close(_socket);
        }
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    std::string Url(std::string_view pathAndQuery) const {
        return "http://127.0.0.1:" + std::to_string(_port) + std::string(pathAndQuery);
    }
    int Port() const { return _port; }

  private:
    int _socket = -1;
    int _port = 0;
};

/// Advances the client as frames would until `done` holds. The wall-clock limit only keeps a
/// broken transport from hanging the suite; it is no timing assertion.
inline bool AdvanceUntil(engine::HttpClient& client, const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            ADD_FAILURE() << "gave up waiting for the transport";
            return false;
        }
        client.Advance();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

inline bool AdvanceUntilFinished(engine::HttpClient& client, const engine::HttpRequest& call) {
    return AdvanceUntil(client, [&] { return call.IsFinished(); });
}

}  // namespace test
