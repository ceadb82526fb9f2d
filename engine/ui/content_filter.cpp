/*
 * Filters typed bytes into a field's text one code point at a time. AppendFiltered cuts a sequence
 * by its lead byte, validates and decodes it, asks Accepts whether it may follow the text so far,
 * and encodes it again at the end. Each accepted character joins the text before the next is
 * judged, so a rule such as a single decimal point holds within one paste as well as across calls.
 * WithoutLastCodePoint takes one character off again.
 */
#include "engine/ui/content_filter.h"

#include "engine/text/utf8.h"

namespace engine {
namespace {

// The length of the sequence its lead byte announces; 0 for a byte that cannot lead one.
std::size_t AnnouncedLength(unsigned char lead) {
    // Judges the lead byte alone; the bytes after it are left to IsValidUtf8.
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// Needs one whole valid sequence, as the marker bits are masked off untested: E2 82 AC gives
// 0x2000 + 0x80 + 0x2C, which is U+20AC.
char32_t Decode(std::string_view sequence) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
    switch (sequence.size()) {
        case 1:
            return byte(0);
        case 2:
            return (char32_t(byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
        case 3:
            return (char32_t(byte(0) & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) |
                   (byte(2) & 0x3F);
        default:
            return (char32_t(byte(0) & 0x07) << 18) | (char32_t(byte(1) & 0x3F) << 12) |
                   (char32_t(byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    }
}

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsLetter(char32_t c) {
    if (c < 0x80) {
        return IsAsciiLetter(c);
    }
    // U+00D7 and U+00F7, the multiplication and division signs, sit among the Latin letters and
    // are cut out.
    return (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) ||  // Latin
           (c >= 0x0370 && c <= 0x03FF) ||                                // Greek
           (c >= 0x0400 && c <= 0x04FF) ||                                // Cyrillic
           (c >= 0x3041 && c <= 0x30FA) ||                                // kana
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FA1F) ||  // CJK
           (c >= 0xAC00 && c <= 0xD7A3);                                      // Hangul
}

// Whether `c` may follow `current`; a Name may also change it (capitals).
bool Accepts(const std::string& current, char32_t& c, ContentType type) {
    if (IsControl(c)) {
        return false;
    }
    // This is the last byte, not the last code point. That is enough for the comparisons below,
    // because an ASCII byte does not occur inside a multi-byte sequence.
    const char last = current.empty() ? '\0' : current.back();
    switch (type) {
        case ContentType::Standard:
            return true;
        case ContentType::IntegerNumber:
            return IsDigit(c) || (c == '-' && current.empty());
        case ContentType::DecimalNumber:
            return IsDigit(c) || (c == '-' && current.empty()) ||
                   (c == '.' && current.find('.') == std::string::npos);
        case ContentType::Alphanumeric:
            return IsDigit(c) || IsAsciiLetter(c);
        case ContentType::Name:
            if (c == ' ') {
                return !current.empty() && last != ' ' && last != '\'';
            }
            if (c == '\'') {
                return !current.empty() && last != ' ' && last != '\'';
            }
            if (!IsLetter(c)) {
                return false;
            }
            // Only the start of the text or a space begins a word, so "anna o'neil" becomes "Anna
            // O'neil".
            if ((current.empty() || last == ' ') && c >= 'a' && c <= 'z') {
                c = c - 'a' + 'A';
            }
            return true;
    }
    return false;
}

}  // namespace

std::string AppendFiltered(std::string current, std::string_view typed, ContentType type,
                           std::size_t limit) {
    // Counted once and then kept in step, so refused characters do not use up the limit, and a
    // text already at it gains nothing.
    std::size_t count = CountCodePoints(current);
    std::size_t pos = 0;
    while (pos < typed.size() && (limit == 0 || count < limit)) {
        const std::size_t length = AnnouncedLength(static_cast<unsigned char>(typed[pos]));
        // substr stops at the end of `typed`, so a truncated character shows up as a view shorter
        // than announced.
        const std::string_view sequence = typed.substr(pos, length);
        if (length == 0 || sequence.size() < length || !IsValidUtf8(sequence)) {
            ++pos;  // a bad byte goes alone; the next one may start a good sequence
            continue;
        }
        // Moves on before the character is judged, so a refused one is skipped whole.
        pos += length;
        char32_t c = Decode(sequence);
        if (Accepts(current, c, type)) {
            AppendUtf8(current, c);
            ++count;
        }
    }
    return current;
}

std::string WithoutLastCodePoint(std::string text) {
    while (!text.empty()) {
        const auto last = static_cast<unsigned char>(text.back());
        text.pop_back();
        // Continuation bytes have the form 10xxxxxx; the first byte of another form is the
        // character's start, and the loop ends once it is removed.
        if ((last & 0xC0) != 0x80) {
            break;
        }
    }
    return text;
}

}  // namespace engine
