// The kinds of red pocket the show dialog presents, passed to "ui_showredpocket" as its second
// parameter: the level-up red pocket, the rain and flying red pockets, the online task and the
// shake. The integers are part of the contract with every opener.
#pragma once

#include <cstdint>
#include <string_view>

enum class RedPocketType : std::int32_t { RankUp = 0, RedRain = 1, Task = 2, Shake = 3 };

std::string_view EnumName(RedPocketType type);
