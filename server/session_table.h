// The server's sessions, in memory under their own lock: a token made by the handshake maps to
// its cipher, its device and, once "login" went through, its player. Use hands out a copy of a
// session and marks it used, so that the work of a call (ciphers, rules, the database) runs
// with no lock of the table held. A session idle for longer than the idle time is expired: it
// stays known, so that its calls are told under its own key to log in again, until Open
// forgets the sessions idle for twice that long.
//
// Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "server/shared_cipher.h"

namespace server {

struct SessionView {
    std::shared_ptr<SharedCipher> cipher;
    std::string deviceId;
    /// Empty until the session logged in.
    std::string playerId;
    bool expired = false;
};

class SessionTable {
  public:
    explicit SessionTable(std::int64_t idleMs) : _idleMs(idleMs) {}

    /// Adds a session under `token`, forgetting those long idle.
    void Open(std::string token, std::shared_ptr<SharedCipher> cipher, std::string deviceId,
              std::int64_t nowMs);
    /// The session of `token` as of now, or nothing for an unknown token. A session that is
    /// not expired is marked used at `nowMs`; an expired one stays expired.
    std::optional<SessionView> Use(std::string_view token, std::int64_t nowMs);
    /// The cipher of `token`'s session, or null; marks nothing.
    std::shared_ptr<SharedCipher> CipherOf(std::string_view token) const;
    /// Binds the session to a player, or unbinds it with an empty id.
    void SetPlayer(std::string_view token, std::string playerId);

  private:
    struct Session {
        std::shared_ptr<SharedCipher> cipher;
        std::string deviceId;
        std::string playerId;
        std::int64_t lastUsedMs = 0;
        bool expired = false;
    };

    const std::int64_t _idleMs;
    mutable std::mutex _mutex;
    std::map<std::string, Session, std::less<>> _sessions;
};

}  // namespace server
