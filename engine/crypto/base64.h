// Base64 with the standard alphabet ("+" and "/") and "=" padding, without line breaks. The
// decoder is strict, since its input comes from the network: the length must be a multiple of
// 4, every character must be of the alphabet, and "=" may only be the last one or two
// characters. Anything else is refused as a whole rather than decoded in part. The unused low
// bits of the last character before the padding are not checked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The Base64 text of `bytes`; "" for no bytes.
std::string Base64Encode(std::string_view bytes);

/// The bytes of a strict Base64 text, or nothing if it is not one; "" decodes to "".
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace engine
