// UTF-8 helpers for text that comes from outside (resource files, server answers). Sanitizing
// makes any byte sequence valid UTF-8 without losing the valid parts; trimming removes white
// space in the Unicode sense. Neither throws nor reads past the view it is given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// `text` with every invalid sequence (bad lead byte, truncated sequence, overlong form,
/// surrogate, code point above U+10FFFF) replaced by U+FFFD, one replacement per maximal
/// invalid subpart. Valid text comes back unchanged.
std::string SanitizeUtf8(std::string_view text);

/// True if `text` is valid UTF-8 throughout.
bool IsValidUtf8(std::string_view text);

/// `text` without the white space at both ends: U+0009..U+000D, U+0020, U+0085, U+00A0,
/// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000. The byte-order mark
/// U+FEFF and the zero-width space U+200B are not white space. Invalid bytes end the trim.
std::string_view TrimUnicodeWhitespace(std::string_view text);

/// The number of code points in `text`; each invalid subpart counts as the one U+FFFD that
/// SanitizeUtf8 would put in its place.
std::size_t CountCodePoints(std::string_view text);

/// Appends the UTF-8 form of `c`, a code point of at most U+10FFFF that is not a surrogate.
void AppendUtf8(std::string& text, char32_t c);

}  // namespace engine
