// Where a text may be cut: between clusters, never inside one. A cluster is a character with
// what leans on it (variation selectors, combining marks, skin-tone modifiers, emoji tags and
// the keycap), a pair of regional indicators (a flag), or characters joined by zero-width
// joiners (one emoji of several people). Cutting, breaking lines and choosing a font all step
// by clusters, so no mark or selector is ever left on its own to be drawn as a box.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

/// The code point at byte `at` of valid UTF-8 and its length in bytes (at least 1); a stray
/// byte reads as U+FFFD of length 1.
char32_t DecodeUtf8At(std::string_view text, std::size_t at, std::size_t& length);

/// A code point that belongs with the character before it.
bool LeansOnPrevious(char32_t c);

/// A code point drawn as nothing (controls, joiners, selectors, soft hyphen, byte-order mark).
bool IsInvisible(char32_t c);

/// The byte just past the cluster that starts at byte `at` (text.size() at most).
std::size_t ClusterEnd(std::string_view text, std::size_t at);

}  // namespace engine
