// What the fuzz targets and the seed maker share: the fixed key the answer target deciphers
// with, the reference server's session driven the way the client drives it (connect, WeChat
// login, login), and the checks that turn a broken promise into a crash libFuzzer records.
//
// Nothing here is for the game itself; it links into the fuzz build only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "server/game_server.h"
#include "wire/cryption.h"

namespace fuzz {

/// The session key every answer-path input is enciphered under.
inline constexpr std::string_view kAnswerKey = "f0e1d2c3b4a59687";
/// Where the reference server's clock stands when a server input starts (UTC ms).
inline constexpr std::int64_t kServerStartMs = 1'766'376'000'000;

/// The input as text, byte for byte.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Prints what failed and aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(std::string_view what);
inline void Require(bool condition, std::string_view what) {
    if (!condition) {
        Fail(what);
    }
}

/// A reference server with an in-memory database, a fixed seed and a manual clock, and the
/// client side of one session on it.
class ServerSession {
  public:
    ServerSession();

    server::GameServer& Server() { return *_server; }
    server::ManualServerClock& Clock() { return *_clock; }

    /// Runs the handshake under the bootstrap key; the session's token and key then change.
    bool Connect(std::string_view deviceId);
    /// "wlogin" with the code, then "login" as the player it answers.
    bool LogIn(std::string_view weChatCode);

    /// Posts `plain` enciphered under the session key (the bootstrap key for "connect") with
    /// the session's token, and checks the answer; the plain answer envelope, or nothing when
    /// it does not decipher under either key (which Fail()s).
    std::string Post(std::string_view id, std::string_view plain, std::string_view requestId = {});
    /// Posts the body, token and request id exactly as given, and checks the answer.
    std::string PostRaw(std::string_view id, std::string_view token, std::string_view body,
                        std::string_view requestId = {});

    const std::string& Token() const { return _token; }

  private:
    /// Every answer is an envelope enciphered under the session key or the bootstrap key;
    /// adopts the token and key of a successful "connect".
    std::string CheckAnswer(std::string_view id, const std::string& answer);

    std::shared_ptr<server::ManualServerClock> _clock;
    std::unique_ptr<server::GameServer> _server;
    std::shared_ptr<Cryption> _bootstrap;
    std::shared_ptr<Cryption> _session;
    std::string _token;
    std::string _playerId;
};

}  // namespace fuzz
