// A quick reader for the commonest small record on the wire: one flat object whose fields are
// all strings, such as the envelope around every answer. It reads the text in one pass without
// building a tree, and gives up (Fallback) on anything it does not handle itself (a value that
// is not a string or null, invalid UTF-8, trailing text), so that the full reader then decides,
// with its own results and errors (a null is left to it too). For what it does read, the outcome
// equals the full reader's: unknown keys ignored, the last of repeated keys winning.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace engine::detail {

enum class FlatRead { Done, Fallback };

/// `keys[i]` is read into `*values[i]`.
FlatRead ReadFlatStrings(std::string_view text, std::span<const std::string_view> keys,
                         std::span<std::string* const> values);

}  // namespace engine::detail
