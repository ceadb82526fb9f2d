// Percent-encoding of a text for one query parameter of an address: every byte except the
// unreserved characters (letters, digits, "-", ".", "_", "~") becomes "%XX", so the text can
// neither end its parameter nor add another.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string PercentEncode(std::string_view text);

}  // namespace engine
