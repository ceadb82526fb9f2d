// The request id: one extra header after "token" that names the player action a call belongs to.
// The client makes it when the player acts and sends it with every attempt at that action; a
// server that knows it runs the action once and answers every repeat with the first answer, and
// a server that does not know it ignores it. Ids are short printable texts (the client sends a
// GUID); anything else is treated as no id at all.
#pragma once

#include <cstddef>
#include <string_view>

namespace wire {

inline constexpr char kRequestIdHeader[] = "requestId";
inline constexpr std::size_t kMaxRequestIdLength = 64;

/// 1 to kMaxRequestIdLength characters of [0-9A-Za-z_-].
constexpr bool IsRequestId(std::string_view id) {
    if (id.empty() || id.size() > kMaxRequestIdLength) {
        return false;
    }
    for (const char c : id) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                        (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace wire
