/*
 * Plays the client side of a session against an in-process game server and checks the replies it
 * gets. Post enciphers a plain body and hands it to PostRaw, which calls the server and passes the
 * reply to CheckAnswer; a broken expectation there ends the process through Fail. CheckAnswer is
 * also where a successful connect replaces _token and _session, so later posts pick up the new
 * pair. Until that happens _session is the bootstrap cipher and _token is empty, which is why
 * Connect belongs before LogIn.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "server/balance.h"
#include "wire/api_calls.h"
#include "wire/envelope.h"
#include "wire/login_records.h"
#include "wire/session_records.h"

namespace fuzz {

void Fail(std::string_view what) {
    // A string_view need not end in a NUL, so its length goes along as the precision of %.*s,
    // which has to be an int.
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

ServerSession::ServerSession()
    : _clock(std::make_shared<server::ManualServerClock>(kServerStartMs)),
      _bootstrap(Cryption::Create(server::kDefaultBootstrapKey)) {
    // The game's own tables (the server needs at least one level), read once per process.
    static const server::Balance balance =
        server::LoadBalance(std::string(IDLETOWER_ASSETS_DIR) + "/server/balance.json").value;
    server::ServerOptions options;
    options.balance = balance;
    options.seed = 1;
    // The clock is shared with the server, so advancing it through Clock() moves the time the
    // server reads.
    options.clock = _clock;
    _server = std::make_unique<server::GameServer>(std::move(options));
    // Until a connect succeeds both pointers hold the same cipher; CheckAnswer compares them to
    // avoid a second try with the same key.
    _session = _bootstrap;
}

bool ServerSession::Connect(std::string_view deviceId) {
    const auto answer = engine::FromJson<wire::Request::Response>(Post(
        wire::api::Connect::id, engine::ToJson(wire::Network::ConnectReq{std::string(deviceId)})));
    return answer && answer.value.status == wire::kSuccessStatus;
}

bool ServerSession::LogIn(std::string_view weChatCode) {
    const auto wlogin = engine::FromJson<wire::Request::Response>(Post(
        wire::api::WLogin::id, engine::ToJson(wire::StartPage::WReq{std::string(weChatCode), ""})));
    // A refused wlogin is an ordinary result: false, with _playerId left as it was. Only a success
    // without a readable WResponse goes to Fail.
    if (!wlogin || wlogin.value.status != wire::kSuccessStatus) {
        return false;
    }
    const auto player = engine::FromJson<wire::StartPage::WResponse>(wlogin.value.msg);
    Require(static_cast<bool>(player), "a successful wlogin answers a WResponse");
    _playerId = player.value.playerId;
    const auto login = engine::FromJson<wire::Request::Response>(
        Post(wire::api::Login::id, engine::ToJson(wire::StartPage::LoginReq{_playerId})));
    return login && login.value.status == wire::kSuccessStatus;
}

std::string ServerSession::Post(std::string_view id, std::string_view plain,
                                std::string_view requestId) {
    // The choice goes by id, not by session state, so a repeated connect is enciphered under the
    // bootstrap key even after _session has moved on.
    const auto& cipher = id == wire::api::Connect::id ? _bootstrap : _session;
    return PostRaw(id, _token, plain.empty() ? std::string() : cipher->ConductEncryption(plain),
                   requestId);
}

std::string ServerSession::PostRaw(std::string_view id, std::string_view token,
                                   std::string_view body, std::string_view requestId) {
    return CheckAnswer(id, _server->HandlePost(id, token, requestId, body));
}

std::string ServerSession::CheckAnswer(std::string_view id, const std::string& answer) {
    // A refusal of an unknown token comes under the bootstrap key, everything else under the
    // session's; the server must never answer anything that opens under neither.
    std::optional<std::string> plain = _session->ConductDecrypt(answer);
    std::optional<engine::JsonResult<wire::Request::Response>> envelope;
    if (plain) {
        envelope = engine::FromJson<wire::Request::Response>(*plain);
    }
    // Deciphering with the wrong key can by chance yield bytes, so text that is no envelope counts
    // as a miss too. Whenever plain is set, envelope is set as well, which makes the dereference
    // valid.
    if ((!plain || !*envelope) && _session != _bootstrap) {
        plain = _bootstrap->ConductDecrypt(answer);
        if (plain) {
            envelope = engine::FromJson<wire::Request::Response>(*plain);
        }
    }
    Require(plain.has_value(), "the answer deciphers under the session or the bootstrap key");
    Require(static_cast<bool>(*envelope), "the deciphered answer is an envelope");
    const auto& value = envelope->value;
    if (value.status == wire::kSuccessStatus) {
        if (id == wire::api::Connect::id) {
            const auto session = engine::FromJson<wire::Network::ConnectResp>(value.msg);
            Require(static_cast<bool>(session), "a successful connect answers a ConnectResp");
            _token = session.value.token;
            _session = Cryption::Create(session.value.signKey);
            // The next Post or CheckAnswer would dereference a null cipher.
            Require(_session != nullptr, "the session key is one AES can use");
        }
    } else {
        Require(value.status == "fail", "an answer is a success or a fail");
        const auto error = engine::FromJson<wire::NetError>(value.msg);
        Require(static_cast<bool>(error), "a fail carries a NetError");
        Require(error.value.errorCode != 0, "a NetError has a code");
    }
    return *plain;
}

}  // namespace fuzz
