// Nicknames of other players, cut to fit a row: the first `limit` characters (code points of
// the UTF-8 text, so a Chinese name is never cut inside a character), without an ellipsis. A
// name of at most `limit` characters, and the empty name, stay as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

std::string CutNickName(std::string_view name, std::size_t limit);
