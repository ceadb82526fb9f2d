// How a session is kept in the database without giving it away: it is filed under a digest of
// its token, and its session key is stored enciphered under a key made from the token. The
// token itself is stored nowhere, so a copy of the database file alone opens no session; a
// client that presents its token lets the server find its session and open its key again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

/// The name the session of `token` is filed under (hexadecimal SHA-256).
std::string TokenDigest(std::string_view token);
/// The session key as stored; empty when it cannot be enciphered.
std::string SealSessionKey(std::string_view token, std::string_view sessionKey);
/// The session key again, or nothing when `sealed` was not sealed for this token.
std::optional<std::string> UnsealSessionKey(std::string_view token, std::string_view sealed);

}  // namespace server
