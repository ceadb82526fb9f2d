// Random identifiers: version-4 GUIDs in their usual text form (36 characters, lower-case hex in
// groups of 8-4-4-4-12), and the 16 random bytes behind them. The bytes come from OpenSSL's
// generator; should it fail, std::random_device stands in, so making an identifier never fails.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace engine {

using RandomBytes16 = std::array<std::uint8_t, 16>;

/// 16 bytes from OpenSSL's generator, or from std::random_device should it fail.
RandomBytes16 NewRandomBytes16();

/// The GUID text of these bytes, with the version (4) and variant (10xx) bits overwritten.
std::string GuidFromBytes(RandomBytes16 bytes);

/// A new random version-4 GUID.
std::string NewGuid();

}  // namespace engine
