/*
 * The constructor does once whatever can be done before the first call, in an order where each
 * step needs the one before: make both ciphers, encipher the answer, bind a port, start the
 * listening thread and wait until it runs. A return along the way leaves `_port` at or below zero,
 * which Running() reports as false. From then on Handle() does the work in the server's own
 * threads, one request at a time under the mutex, until the destructor stops the server and joins
 * the thread.
 */
#include "bench/loopback_server.h"

#include <chrono>
#include <limits>
#include <utility>

#include "client/net/network.h"
#include "engine/json/json_writer.h"
#include "wire/envelope.h"
#include "wire/session_records.h"

namespace bench {

namespace {

// `msg` is itself JSON text and goes in as a string value, so a client parses twice: the envelope,
// then its msg.
std::string SuccessEnvelope(std::string msg) {
    return engine::ToJson(wire::Request::Response{wire::kSuccessStatus, std::move(msg)});
}

}  // namespace

LoopbackServer::LoopbackServer(std::string token, std::string sessionKey,
                               const std::string& answerMsg)
    : _token(std::move(token)),
      _sessionKey(std::move(sessionKey)),
      _bootstrap(Cryption::Create(Network::DefaultBootstrapKey())),
      _session(Cryption::Create(_sessionKey)) {
    if (!_bootstrap || !_session) {
        return;
    }
    _answerBody = _session->ConductEncryption(SuccessEnvelope(answerMsg));
    _server.set_tcp_nodelay(true);
    _server.set_keep_alive_max_count(std::numeric_limits<std::size_t>::max());
    _server.Post("/", [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
    });
    _port = _server.bind_to_any_port("127.0.0.1");
    if (_port <= 0) {
        return;
    }
    _thread = std::thread([this] { _server.listen_after_bind(); });
    // stop() is ignored until the server runs, so wait for it here rather than in the end.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!_server.is_running() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LoopbackServer::~LoopbackServer() {
    // No thread exists when the constructor returned early. Otherwise the join must follow stop(),
    // since listening ends only then, and must finish before the members the handlers use are
    // destroyed.
    if (_thread.joinable()) {
        _server.stop();
        _thread.join();
    }
}

std::string LoopbackServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(_port) + "/";
}

void LoopbackServer::Handle(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(_mutex);
    if (request.get_header_value("url") == "connect") {
        const wire::Network::ConnectResp session{_token, _sessionKey};
        response.set_content(
            _bootstrap->ConductEncryption(SuccessEnvelope(engine::ToJson(session))), "text/plain");
        return;
    }
    if (!request.body.empty() && !_session->ConductDecrypt(request.body)) {
        response.status = 400;
        return;
    }
    response.set_content(_answerBody, "text/plain");
}

}  // namespace bench
