/*
 * Appends JSON strings and numbers to the end of a caller's buffer, leaving what is already there
 * alone. Strings are made valid UTF-8 before they are escaped. Numbers go through to_chars into a
 * stack buffer, which keeps the locale out of the output; floating-point digits are then laid out
 * again by hand.
 */
#include "engine/json/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/text/utf8.h"

namespace engine::detail {

namespace {

void AppendEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += kHex[static_cast<unsigned char>(c) >> 4];
                    out += kHex[static_cast<unsigned char>(c) & 0x0f];
                } else {
                    out += c;
                }
        }
    }
}

// The shortest digits that read back to the same value at its own precision, laid out as a
// plain decimal when the decimal exponent is between -7 and 21 (exclusive) and in exponent
// form beyond. The digits come from to_chars in scientific form: its fixed form may spell out
// the exact binary value of a large number ("100000002004087734272" for 1e20f).
template <class Number>
void AppendShortest(std::string& out, Number value) {
    // Must come first: to_chars writes these as words, and the parsing below relies on finding an
    // 'e'.
    if (!std::isfinite(value)) {
        out += '0';
        return;
    }
    // The longest double in this form, such as -1.7976931348623157e+308, takes 24 characters, so
    // the conversion can't run out of room.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific);
    const std::string_view scientific(buffer.data(),
                                      static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t e = scientific.find('e');
    int exponent = 0;
    // Starts two past the 'e' to skip the sign, which scientific form always writes: "1.5e+03"
    // gives 3.
    for (std::size_t i = e + 2; i < scientific.size(); ++i) {
        exponent = exponent * 10 + (scientific[i] - '0');
    }
    if (scientific[e + 1] == '-') {
        exponent = -exponent;
    }
    if (exponent <= -7 || exponent >= 21) {
        out += scientific;
        return;
    }
    std::size_t start = 0;
    if (scientific[0] == '-') {
        out += '-';
        start = 1;
    }
    std::string digits;
    for (std::size_t i = start; i < e; ++i) {
        if (scientific[i] != '.') {
            digits += scientific[i];
        }
    }
    const int count = static_cast<int>(digits.size());
    // 1.5e-03 has digits "15" and exponent -3, so two zeros go after the point: 0.0015.
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else if (exponent + 1 >= count) {
        // All digits lie before the point: 1.5e+03 needs four places, so "15" gains two zeros and
        // becomes 1500. Zero also lands here, as a single "0".
        out += digits;
        out.append(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
        // The point falls inside the digits: 1.2345e+02 splits "12345" after three and gives
        // 123.45.
        out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
        out += '.';
        out.append(digits, static_cast<std::size_t>(exponent + 1));
    }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    if (IsValidUtf8(text)) {
        AppendEscaped(out, text);
    } else {
        AppendEscaped(out, SanitizeUtf8(text));
    }
    out += '"';
}

// The longest int64 takes 20 characters with its sign, so the buffer always suffices.
void AppendJsonInteger(std::string& out, std::int64_t value) {
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

// Stays float all the way: widened to double first, 0.3f would come out as 0.30000001192092896.
void AppendJsonFloat(std::string& out, float value) {
    AppendShortest(out, value);
}

void AppendJsonDouble(std::string& out, double value) {
    AppendShortest(out, value);
}

}  // namespace engine::detail
