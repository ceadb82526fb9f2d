// A game server for the client's tests that speaks the real wire format on 127.0.0.1: it answers
// the handshake under the bootstrap key, then deciphers every call under the session key and
// answers it with a success envelope around a fixed answer record, a refusal, an HTTP error in
// place of an answer it has made (the answer lost on the way), or holds it unanswered until
// Release. It records what it saw, and the request id of every call.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/net/network.h"
#include "engine/json/json_writer.h"
#include "support/http_test_server.h"
#include "support/step_until.h"
#include "support/world_fixture.h"
#include "wire/api_calls.h"
#include "wire/cryption.h"
#include "wire/envelope.h"
#include "wire/request_id.h"
#include "wire/session_records.h"

namespace test {

class FakeGameServer {
  public:
    struct Seen {
        std::string id;
        std::string body;   // as sent
        std::string plain;  // deciphered
    };

    FakeGameServer() {
        _server.Routes().Post("/",
                              [this](const httplib::Request& request, httplib::Response& response) {
                                  Handle(request, response);
                              });
        _server.Start();
        Succeed(std::string(wire::api::Connect::id),
                engine::ToJson(wire::Network::ConnectResp{"token-model", kSessionKey}));
    }

    std::string Url() const { return _server.Url("/"); }

    /// Answers every call of this id with success and this answer record text.
    void Succeed(const std::string& id, const std::string& msg) {
        std::lock_guard lock(_mutex);
        _refusals.erase(id);
        _answers[id] = msg;
    }

    /// Calls of this id are refused with this NetError text.
    void Refuse(const std::string& id, const std::string& netError) {
        std::lock_guard lock(_mutex);
        _refusals[id] = netError;
    }
    /// The next `count` calls of this id are answered as usual but the client gets a 502 instead,
    /// as from a proxy that lost the answer.
    void LoseAnswers(const std::string& id, int count) {
        std::lock_guard lock(_mutex);
        _lost[id] = count;
    }
    /// Every call's API id and request id, handshake and held calls included, in arrival order.
    std::vector<std::pair<std::string, std::string>> RequestIds() {
        std::lock_guard lock(_mutex);
        return _requestIds;
    }
    /// The request ids of the calls of `id`.
    std::vector<std::string> RequestIdsOf(const std::string& id) {
        std::vector<std::string> ids;
        for (const auto& [seenId, requestId] : RequestIds()) {
            if (seenId == id) {
                ids.push_back(requestId);
            }
        }
        return ids;
    }

    /// Calls of this id get no answer until Release (or the server stops).
    void Hold(const std::string& id) {
        std::lock_guard lock(_mutex);
        _held.push_back(id);
    }
    /// Later calls of this id are answered again; those held stay held.
    void Unhold(const std::string& id) {
        std::lock_guard lock(_mutex);
        std::erase(_held, id);
    }
    void Release() { _server.Release(); }

    /// The calls seen so far, the handshake left out.
    std::vector<Seen> Calls() {
        std::lock_guard lock(_mutex);
        return _seen;
    }

    /// Completes the handshake of a Network made with Url() as its login server.
    static void Connect(WorldFixture& world, Network& network) {
        network.Connect();
        StepUntil(world, [&] { return network.Connected(); });
    }

    /// Steps short frames until the condition holds (paced as support/step_until.h says).
    static void StepUntil(WorldFixture& world, const std::function<bool()>& condition) {
        ASSERT_TRUE(StepUntilPaced(
            world->Http(), [&world](double frame) { world.Step(frame); }, condition))
            << "gave up waiting";
    }

  private:
    static constexpr char kSessionKey[] = "fedcba9876543210";

    void Handle(const httplib::Request& request, httplib::Response& response) {
        const std::string id = request.get_header_value("url");
        {
            std::lock_guard lock(_mutex);
            _requestIds.emplace_back(id, request.get_header_value(wire::kRequestIdHeader));
        }
        if (Held(id)) {
            _server.BlockUntilReleased();
            return;
        }
        std::lock_guard lock(_mutex);
        const bool handshake = id == wire::api::Connect::id;
        auto& cipher = handshake ? _bootstrap : _session;
        const std::string plain =
            request.body.empty() ? "" : cipher->ConductDecrypt(request.body).value_or("<bad>");
        if (!handshake) {
            _seen.push_back({id, request.body, plain});
        }
        if (const auto lost = _lost.find(id); lost != _lost.end() && lost->second > 0) {
            --lost->second;
            response.status = 502;
            return;
        }
        const auto found = _answers.find(id);
        const auto refused = _refusals.find(id);
        const std::string envelope =
            refused != _refusals.end()
                ? engine::ToJson(wire::Request::Response{"fail", refused->second})
            : found == _answers.end()
                ? engine::ToJson(wire::Request::Response{
                      "fail", R"({"errorCode":9,"errorMsg":"unknown","action":0})"})
                : engine::ToJson(wire::Request::Response{wire::kSuccessStatus, found->second});
        response.set_content(cipher->ConductEncryption(envelope), "text/plain");
    }

    bool Held(const std::string& id) {
        std::lock_guard lock(_mutex);
        return std::find(_held.begin(), _held.end(), id) != _held.end();
    }

    std::mutex _mutex;
    std::vector<std::string> _held;
    std::map<std::string, std::string> _answers;
    std::map<std::string, std::string> _refusals;
    std::map<std::string, int> _lost;
    std::vector<std::pair<std::string, std::string>> _requestIds;
    std::vector<Seen> _seen;
    std::shared_ptr<Cryption> _bootstrap = Cryption::Create(Network::DefaultBootstrapKey());
    std::shared_ptr<Cryption> _session = Cryption::Create(kSessionKey);
    // Last, so that it goes first: its handler threads use everything above until it stops.
    HttpTestServer _server;
};

}  // namespace test
