// The server's sessions in memory, under their own lock: a token made by the handshake maps to
// its cipher, its device and, once "login" went through, its player. Use hands out a copy of a
// session and marks it used, so that the work of a call (ciphers, rules, the database) runs
// with no lock of the table held. A session idle for longer than the idle time is expired: it
// stays known, so that its calls are told under its own key to log in again, until Open
// forgets the sessions idle for twice that long.
//
// The database keeps the sessions too (the game server writes them; nothing here touches it):
// a session it knows but this table does not, after a restart, is Adopted with its stored last
// use. That last use is written lazily: Use says when it is due, at most once per store
// interval of a session. The stored time is never later than the real last use and at most one
// interval earlier, so a restart never keeps a session alive past its idle time, and only ends
// early one that was already idle for nearly all of it.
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
    /// This use is the one to write to the database as the session's last use.
    bool storeUse = false;
};

class SessionTable {
  public:
    /// Without a store interval the last use is stored at most once a minute, and at least
    /// four times per idle time.
    explicit SessionTable(std::int64_t idleMs, std::int64_t storeEveryMs = 0);

    /// Adds a session under `token`, forgetting those long idle; its opening is stored.
    void Open(std::string token, std::shared_ptr<SharedCipher> cipher, std::string deviceId,
              std::int64_t nowMs);
    /// Adds a session read from the database, unless the token is known already.
    void Adopt(std::string token, std::shared_ptr<SharedCipher> cipher, std::string deviceId,
               std::string playerId, std::int64_t storedUseMs);
    /// The session of `token` as of now, or nothing for an unknown token. A session that is
    /// not expired is marked used at `nowMs`; an expired one stays expired.
    std::optional<SessionView> Use(std::string_view token, std::int64_t nowMs);
    /// The cipher of `token`'s session, or null; marks nothing.
    std::shared_ptr<SharedCipher> CipherOf(std::string_view token) const;
    /// Binds the session to a player, or unbinds it with an empty id.
    void SetPlayer(std::string_view token, std::string playerId);

    /// How long a session may stay unused.
    std::int64_t IdleMs() const { return _idleMs; }

  private:
    struct Session {
        std::shared_ptr<SharedCipher> cipher;
        std::string deviceId;
        std::string playerId;
        std::int64_t lastUsedMs = 0;
        /// The last use the database holds (or is being given).
        std::int64_t storedUseMs = 0;
        bool expired = false;
    };

    const std::int64_t _idleMs;
    const std::int64_t _storeEveryMs;
    mutable std::mutex _mutex;
    std::map<std::string, Session, std::less<>> _sessions;
};

}  // namespace server
