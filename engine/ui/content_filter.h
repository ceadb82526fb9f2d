// What an input field accepts as typed text, by content type. Text is appended one code point at
// a time: invalid UTF-8 and control characters are dropped, each kind of field drops what it does
// not accept, and typing stops at the character limit, counted in code points, so a multi-byte
// character is never split.
//   Standard       anything else.
//   IntegerNumber  digits, and "-" as the first character.
//   DecimalNumber  digits, "-" as the first character, and one ".".
//   Alphanumeric   ASCII letters and digits (an ID-card number: digits with a final "X").
//   Name           letters (ASCII, Latin-1 and Latin Extended, Greek, Cyrillic, kana, Hangul and
//                  CJK ideographs), single spaces between words, and "'" inside a word; an ASCII
//                  letter that starts a word is made upper case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class ContentType : std::int32_t {
    Standard,
    IntegerNumber,
    DecimalNumber,
    Alphanumeric,
    Name
};

/// `current` with as much of `typed` appended as `type` and `limit` (0: none) allow. `current`
/// is taken as already accepted.
std::string AppendFiltered(std::string current, std::string_view typed, ContentType type,
                           std::size_t limit);

/// `text` without its last code point (nothing when empty).
std::string WithoutLastCodePoint(std::string text);

}  // namespace engine
