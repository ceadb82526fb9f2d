// Text between the game's UTF-8 and Java's UTF-16. JNI's own UTF-8 functions speak a modified
// form (NUL as two bytes, each half of a surrogate pair as three), which mangles emoji and
// characters beyond the first plane, so text crosses the boundary as UTF-16 instead.
#pragma once

#include <string>
#include <string_view>

namespace host {

/// `text` in UTF-16; invalid UTF-8 sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

/// `text` in UTF-8; a surrogate without its other half becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace host
