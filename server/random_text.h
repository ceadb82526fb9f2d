// Unpredictable texts from OpenSSL's generator, for session tokens and session keys. They are
// never seeded: a --seed run makes the game's draws repeatable, not its secrets.
#pragma once

#include <cstddef>
#include <string>

namespace server {

/// `length` characters of 0-9 and a-f; empty only if the generator fails.
std::string RandomHex(std::size_t length);

}  // namespace server
