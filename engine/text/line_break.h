// Breaks a text into lines no wider than a width, the way Chinese text is set: a line may end
// between any two Chinese characters, Latin words and numbers stay whole, closing punctuation
// ("，" "。" "》" ...) never starts a line and opening punctuation ("《" "“" ...) never ends one.
// A closing mark that does not fit hangs past the width rather than starting the next line.
// Line breaks already in the text are kept.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// The text with "\n" where the lines break. `measure` gives the drawn width of a piece of one
/// line; a width of 0 or less means no breaking.
std::string BreakLines(std::string_view text, int width,
                       const std::function<int(std::string_view)>& measure);

}  // namespace engine
