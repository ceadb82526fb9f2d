// A game server for the round-trip benchmarks: cpp-httplib on a free port of 127.0.0.1,
// listening in its own threads from construction to destruction, speaking the real wire format.
// "connect", under the bootstrap key, opens a session with a fixed token and session key; every
// other call has its body deciphered under the session key (a body that does not decipher is
// answered with HTTP 400) and is answered with one fixed success envelope, enciphered once up
// front, so that each call costs the server the same.
//
// Connections are kept alive with no cap on their calls and without Nagle's delay, else every
// answer on a kept connection would wait for the peer's delayed acknowledgement.
#pragma once

#include <httplib.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "wire/cryption.h"

namespace bench {

class LoopbackServer {
  public:
    /// Answers calls with `answerMsg` (an answer record's JSON text) inside the success envelope.
    LoopbackServer(std::string token, std::string sessionKey, const std::string& answerMsg);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    /// False when the server could not start (no port, a key AES cannot use).
    bool Running() const { return _port > 0 && _server.is_running(); }
    /// "http://127.0.0.1:<port>/".
    std::string Url() const;
    /// The answer body of a call after the handshake, as sent.
    const std::string& AnswerBody() const { return _answerBody; }

  private:
    void Handle(const httplib::Request& request, httplib::Response& response);

    std::string _token;
    std::string _sessionKey;
    std::shared_ptr<Cryption> _bootstrap;
    std::shared_ptr<Cryption> _session;
    std::string _answerBody;
    // A cipher is for one thread at a time, and handlers run in the server's threads.
    std::mutex _mutex;
    httplib::Server _server;
    std::thread _thread;
    int _port = -1;
};

}  // namespace bench
