/*
 * Takes the lock once per call and copies out what the caller needs. Open and Adopt fill the map,
 * Use judges expiry and moves lastUsedMs, and SetPlayer changes the player in place. The gap
 * between lastUsedMs and storedUseMs decides when a use is due for writing.
 */
#include "server/session_table.h"

#include <algorithm>

namespace server {

namespace {

constexpr std::int64_t kMinuteMs = 60'000;

}  // namespace

// With no interval given, an idle time of 120000 ms yields 30000, and an hour is held at 60000.
// The floor of 1 covers idle times under 4 ms.
SessionTable::SessionTable(std::int64_t idleMs, std::int64_t storeEveryMs)
    : _idleMs(idleMs),
      _storeEveryMs(storeEveryMs > 0 ? storeEveryMs
                                     : std::max<std::int64_t>(1, std::min(kMinuteMs, idleMs / 4))) {
}

void SessionTable::Open(std::string token, std::shared_ptr<SharedCipher> cipher,
                        std::string deviceId, std::int64_t nowMs) {
    std::lock_guard lock(_mutex);
    std::erase_if(_sessions,
                  [&](const auto& entry) { return nowMs - entry.second.lastUsedMs > 2 * _idleMs; });
    // Assignment replaces a session already under this token, player included.
    _sessions[std::move(token)] =
        Session{std::move(cipher), std::move(deviceId), "", nowMs, nowMs, false};
}

void SessionTable::Adopt(std::string token, std::shared_ptr<SharedCipher> cipher,
                         std::string deviceId, std::string playerId, std::int64_t storedUseMs) {
    std::lock_guard lock(_mutex);
    // Unlike Open, try_emplace keeps an existing entry, so stored data cannot overwrite a newer
    // last use or player.
    _sessions.try_emplace(std::move(token),
                          Session{std::move(cipher), std::move(deviceId), std::move(playerId),
                                  storedUseMs, storedUseMs, false});
}

std::optional<SessionView> SessionTable::Use(std::string_view token, std::int64_t nowMs) {
    std::lock_guard lock(_mutex);
    const auto found = _sessions.find(token);
    if (found == _sessions.end()) {
        return std::nullopt;
    }
    Session& session = found->second;
    bool storeUse = false;
    // The flag is sticky: a clock set back later does not revive the session, and lastUsedMs stays
    // put so that Open can drop it.
    if (session.expired || nowMs - session.lastUsedMs > _idleMs) {
        session.expired = true;
    } else {
        session.lastUsedMs = nowMs;
        // Claimed here, so that one call of the interval writes it.
        if (session.lastUsedMs - session.storedUseMs >= _storeEveryMs) {
            session.storedUseMs = session.lastUsedMs;
            storeUse = true;
        }
    }
    return SessionView{session.cipher, session.deviceId, session.playerId, session.expired,
                       storeUse};
}

std::shared_ptr<SharedCipher> SessionTable::CipherOf(std::string_view token) const {
    std::lock_guard lock(_mutex);
    const auto found = _sessions.find(token);
    return found == _sessions.end() ? nullptr : found->second.cipher;
}

void SessionTable::SetPlayer(std::string_view token, std::string playerId) {
    std::lock_guard lock(_mutex);
    const auto found = _sessions.find(token);
    if (found != _sessions.end()) {
        found->second.playerId = std::move(playerId);
    }
}

}  // namespace server
