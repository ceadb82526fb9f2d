// Nicknames of other players, cut to fit a row: the first `limit` characters, without an
// ellipsis. A character is what the player sees as one (engine/text/clusters.h), so a name is
// never cut inside a Chinese character, an emoji with its selector, a flag or an emoji of several
// people. A name of at most `limit` characters, and the empty name, stay as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

std::string CutNickName(std::string_view name, std::size_t limit);
