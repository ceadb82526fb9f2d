/*
 * Steps through bytes as UTF-8 one sequence at a time. SequenceAt steers the walks: the sign of
 * its result tells a whole character from an invalid run, and the magnitude is how far to move on.
 * Validation stops at the first negative result, sanitizing writes U+FFFD for it, and counting
 * takes it as one, so a count matches the sanitized text. Trimming uses it at the front only and
 * matches white-space patterns directly at the end. AppendUtf8 goes the other way, from code point
 * to bytes, and checks nothing.
 */
#include "engine/text/utf8.h"

#include <cstdint>

namespace engine {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid sequence at `pos`, or the negated length of the maximal invalid
// subpart there (at least one byte). The allowed range of the second byte depends on the lead:
// that is what rules out overlong forms, surrogates and code points above U+10FFFF.
int SequenceAt(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // Read without a bounds check, so `pos` must be below text.size(); each caller tests that
    // first.
    const std::uint8_t lead = byte(pos);
    if (lead < 0x80) {
        return 1;
    }
    int length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms. They end in the -1
    // branch, as do stray continuation bytes and F5 to FF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 A0 80 is U+0800, the first code point that needs three bytes; ED 9F BF is U+D7FF, the
        // last one before the surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF, the two ends of the four-byte range.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        const std::size_t at = pos + static_cast<std::size_t>(i);
        if (at >= text.size() || byte(at) < low || byte(at) > high) {
            // The failing byte is not counted, as it may start a character of its own: E2 82 41
            // gives -2, and the next step reads 41 as "A".
            return -i;
        }
        // The narrowed range holds for the second byte only; later ones may be any continuation
        // byte.
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

bool IsWhitespaceCodePoint(std::string_view sequence) {
    switch (sequence.size()) {
        case 1: {
            const char c = sequence[0];
            return c == ' ' || (c >= '\t' && c <= '\r');
        }
        case 2:
            return sequence == "\xC2\x85" || sequence == "\xC2\xA0";
        case 3: {
            if (sequence == "\xE1\x9A\x80" || sequence == "\xE3\x80\x80" ||
                sequence == "\xE2\x81\x9F") {
                return true;
            }
            if (sequence.substr(0, 2) != "\xE2\x80") {
                return false;
            }
            const auto last = static_cast<std::uint8_t>(sequence[2]);
            // With the prefix E2 80, a last byte of 80 to 8A is U+2000 to U+200A, so 8B, the
            // zero-width space, stays out.
            return (last >= 0x80 && last <= 0x8A) || last == 0xA8 || last == 0xA9 || last == 0xAF;
        }
        default:
            return false;
    }
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<std::uint8_t>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const int length = SequenceAt(text, pos);
        if (length < 0) {
            return false;
        }
        pos += static_cast<std::size_t>(length);
    }
    return true;
}

std::string SanitizeUtf8(std::string_view text) {
    if (IsValidUtf8(text)) {
        return std::string(text);
    }
    std::string result;
    // Only a starting size: one bad byte becomes three, so the result can outgrow this and append
    // then reallocates.
    result.reserve(text.size() + 8);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const int length = SequenceAt(text, pos);
        if (length > 0) {
            result.append(text.substr(pos, static_cast<std::size_t>(length)));
            pos += static_cast<std::size_t>(length);
        } else {
            result.append(kReplacement);
            pos += static_cast<std::size_t>(-length);
        }
    }
    return result;
}

std::string_view TrimUnicodeWhitespace(std::string_view text) {
    while (!text.empty()) {
        const int length = SequenceAt(text, 0);
        if (length <= 0 ||
            !IsWhitespaceCodePoint(text.substr(0, static_cast<std::size_t>(length)))) {
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(length));
    }
    // Every white-space sequence starts with a lead byte, which no continuation byte can be
    // mistaken for, so matching the last one to three bytes finds exactly the whole characters.
    while (!text.empty()) {
        std::size_t length = 0;
        for (std::size_t candidate = 1; candidate <= 3 && candidate <= text.size(); ++candidate) {
            if (IsWhitespaceCodePoint(text.substr(text.size() - candidate))) {
                length = candidate;
                break;
            }
        }
        if (length == 0) {
            break;
        }
        text.remove_suffix(length);
    }
    return text;
}

std::size_t CountCodePoints(std::string_view text) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const int length = SequenceAt(text, pos);
        pos += static_cast<std::size_t>(length > 0 ? length : -length);
        ++count;
    }
    return count;
}

// Each branch puts the top bits into the lead byte and six bits into each following one: U+20AC
// gives E2, 82, AC.
void AppendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace engine
