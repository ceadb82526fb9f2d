/*
 * Decodes UTF-8 and groups code points into clusters by fixed code point ranges. ClusterEnd drives
 * the rest: it decodes at a byte offset, steps on by the decoded length and asks LeansOnPrevious
 * whether the next code point stays. No state is kept, so a caller walks a text by passing each
 * returned end back in as the next start.
 */
#include "engine/text/clusters.h"

namespace engine {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

bool IsRegionalIndicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

bool InRange(char32_t c, char32_t first, char32_t last) {
    return c >= first && c <= last;
}

}  // namespace

// The length is set to 1 before anything can fail, so a caller stepping by it moves on even over a
// bad byte. The bytes E4 B8 AD give 0x4, then 0x138, then 0x4E2D with length 3.
char32_t DecodeUtf8At(std::string_view text, std::size_t at, std::size_t& length) {
    length = 1;
    if (at >= text.size()) {
        return U'\uFFFD';
    }
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return lead;
    }
    std::size_t count = 0;
    char32_t value = 0;
    if (lead >= 0xF0 && lead < 0xF8) {
        count = 4;
        value = lead & 0x07;
    } else if (lead >= 0xE0) {
        count = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xC0) {
        count = 2;
        value = lead & 0x1F;
    } else {
        return U'\uFFFD';
    }
    // Leads of 0xF8 and up took the three-byte branch above and are turned away here, as is a
    // sequence cut short by the end of the text.
    if (lead >= 0xF8 || at + count > text.size()) {
        return U'\uFFFD';
    }
    for (std::size_t i = 1; i < count; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return U'\uFFFD';
        }
        value = value << 6 | (next & 0x3F);
    }
    length = count;
    return value;
}

bool LeansOnPrevious(char32_t c) {
    return InRange(c, 0x0300, 0x036F) ||    // combining diacritical marks
           InRange(c, 0x0483, 0x0489) ||    // Cyrillic combining marks
           InRange(c, 0x1AB0, 0x1AFF) ||    // combining marks, extended
           InRange(c, 0x1DC0, 0x1DFF) ||    // combining marks, supplement
           InRange(c, 0x20D0, 0x20FF) ||    // combining marks for symbols, the keycap among them
           InRange(c, 0x3099, 0x309A) ||    // kana voicing marks
           InRange(c, 0xFE00, 0xFE0F) ||    // variation selectors
           InRange(c, 0xFE20, 0xFE2F) ||    // combining half marks
           InRange(c, 0x1F3FB, 0x1F3FF) ||  // skin tones
           InRange(c, 0xE0020, 0xE007F) ||  // emoji tags (subdivision flags)
           InRange(c, 0xE0100, 0xE01EF) ||  // variation selectors, supplement
           c == kZeroWidthJoiner;
}

bool IsInvisible(char32_t c) {
    return c < 0x20 || InRange(c, 0x7F, 0x9F) || c == 0xAD || InRange(c, 0x200B, 0x200F) ||
           InRange(c, 0x2028, 0x202E) || InRange(c, 0x2060, 0x206F) || c == 0xFEFF ||
           InRange(c, 0xFE00, 0xFE0F) || InRange(c, 0xE0000, 0xE0FFF);
}

std::size_t ClusterEnd(std::string_view text, std::size_t at) {
    if (at >= text.size()) {
        return text.size();
    }
    std::size_t length = 0;
    const char32_t first = DecodeUtf8At(text, at, length);
    std::size_t end = at + length;
    if (first == '\n') {
        return end;
    }
    // Takes two indicators at most, so four in a row make two flags. The second decode overwrites
    // `length`, but `end` moves only on a match.
    if (IsRegionalIndicator(first) && end < text.size() &&
        IsRegionalIndicator(DecodeUtf8At(text, end, length))) {
        end += length;
    }
    // Two emoji of four bytes each with a joiner (three bytes) between them end at 4 + 3 + 4 = 11.
    while (end < text.size()) {
        const char32_t next = DecodeUtf8At(text, end, length);
        if (!LeansOnPrevious(next)) {
            break;
        }
        end += length;
        // A joiner takes the character after it into the cluster too.
        if (next == kZeroWidthJoiner && end < text.size()) {
            const char32_t joined = DecodeUtf8At(text, end, length);
            // A newline stays out even after a joiner, so it remains a cluster of its own.
            if (joined != '\n') {
                end += length;
            }
        }
    }
    return end;
}

}  // namespace engine
