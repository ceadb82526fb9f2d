/*
 * Converts text in both directions one code point at a time, joining and splitting surrogate
 * pairs, and puts a replacement character where the input is malformed, so neither direction
 * reports an error.
 */
#include "host/jni/utf16_text.h"

#include "engine/text/clusters.h"
#include "engine/text/utf8.h"

namespace host {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    // Sanitized first, so the decoding below sees only well-formed sequences.
    const std::string valid = engine::SanitizeUtf8(text);
    std::u16string out;
    // Enough without regrowing: one to three UTF-8 bytes give one unit, four bytes give two.
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size();) {
        std::size_t length = 1;
        char32_t code = engine::DecodeUtf8At(valid, i, length);
        i += length;
        // Beyond 16 bits, the 20 bits left after subtracting are split in two: U+1F600 leaves
        // 0xF600, giving 0xD83D and 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // A unit needs at most three bytes; a pair needs four for its two units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            engine::AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                        (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            // Skips the low half, already used; otherwise it would be read again as a lone
            // surrogate.
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            engine::AppendUtf8(out, kReplacement);
        } else {
            engine::AppendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace host
