#include "server/session_table.h"

namespace server {

void SessionTable::Open(std::string token, std::shared_ptr<SharedCipher> cipher,
                        std::string deviceId, std::int64_t nowMs) {
    std::lock_guard lock(_mutex);
    std::erase_if(_sessions,
                  [&](const auto& entry) { return nowMs - entry.second.lastUsedMs > 2 * _idleMs; });
    _sessions[std::move(token)] = Session{std::move(cipher), std::move(deviceId), "", nowMs, false};
}

std::optional<SessionView> SessionTable::Use(std::string_view token, std::int64_t nowMs) {
    std::lock_guard lock(_mutex);
    const auto found = _sessions.find(token);
    if (found == _sessions.end()) {
        return std::nullopt;
    }
    Session& session = found->second;
    if (session.expired || nowMs - session.lastUsedMs > _idleMs) {
        session.expired = true;
    } else {
        session.lastUsedMs = nowMs;
    }
    return SessionView{session.cipher, session.deviceId, session.playerId, session.expired};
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
