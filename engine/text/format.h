// Composite formatting: a pattern with numbered placeholders "{index[,alignment][:format]}"
// filled from a parameter list. A positive alignment pads with spaces on the left to that many
// characters (code points), a negative one on the right; the format is a numeric format (see
// number_format.h) and is ignored for bool, text and enumeration values. "{{" and "}}" are
// literal braces. Patterns come from resource files, so nothing here throws: a malformed
// placeholder, a lone brace, or an index beyond the parameters is copied to the result as
// written.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "engine/text/value.h"

namespace engine {

std::string Format(std::string_view pattern, std::span<const Value> args);
std::string Format(std::string_view pattern, std::initializer_list<Value> args);

}  // namespace engine
