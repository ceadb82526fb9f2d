/*
 * Turns numbers into text by way of Decimal, a string of digits with a decimal scale. FromInteger
 * and FromBinary build it, the latter already rounded to the significant digits of the type, and
 * GeneralText or CustomText writes it out. Rounding after that point works on decimal digits and
 * not on the binary value. The helpers rely on the digits having no outer zeros, so each step that
 * changes them ends in StripTrailingZeros. Integers in the general form skip Decimal and print in
 * full.
 */
#include "engine/text/number_format.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

namespace engine {
namespace {

// Serves twice: as the number of digits kept and as the largest scale GeneralText still writes
// without an exponent.
constexpr int kFloatDigits = 7;
constexpr int kDoubleDigits = 15;
// Enough digits to write any float (any double) exactly: 112 (767) significant digits at most.
constexpr int kFloatExactDigits = 120;
constexpr int kDoubleExactDigits = 780;

// A finite number as decimal digits: value = 0.d1d2d3... x 10^scale. The digits hold no leading
// or trailing zeros; zero has no digits, scale 0 and is never negative.
struct Decimal {
    bool negative = false;
    std::string digits;
    // Where the decimal point stands, counted from the first digit: 250 is "25" with scale 3, 0.05
    // is "5" with scale -1.
    int scale = 0;
};

void StripTrailingZeros(Decimal& number) {
    while (!number.digits.empty() && number.digits.back() == '0') {
        number.digits.pop_back();
    }
    // Nothing left means zero, and clearing the sign here is what keeps a small negative value
    // from printing as "-0.00".
    if (number.digits.empty()) {
        number.negative = false;
        number.scale = 0;
    }
}

// Adds one unit in the last place of `digits`; a carry out of the first digit raises the scale.
void IncrementMagnitude(std::string& digits, int& scale) {
    // Trailing nines are dropped instead of turned into zeros: "1299" becomes "13" at the same
    // scale, "999" becomes "1" with the scale one higher. An empty string also becomes "1", which
    // RoundAt needs when it rounds 0.7 up to 1.
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') {
        --i;
    }
    if (i == 0) {
        digits.assign(1, '1');
        ++scale;
        return;
    }
    ++digits[i - 1];
    digits.resize(i);
}

Decimal FromInteger(std::int64_t value) {
    Decimal number;
    number.negative = value < 0;
    // Negating in unsigned arithmetic keeps INT64_MIN well defined.
    const std::uint64_t magnitude =
        number.negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // The largest 64-bit magnitude has 20 digits, so the buffer is big enough.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    number.digits.assign(buffer, result.ptr);
    // An integer has its point after the last digit, so the scale is the digit count, taken before
    // trailing zeros go.
    number.scale = static_cast<int>(number.digits.size());
    StripTrailingZeros(number);
    return number;
}

// Splits to_chars' scientific text "d.ddde+XX" into its digits and decimal exponent.
void ParseScientific(std::string_view text, std::string& digits, int& exponent) {
    const std::size_t e = text.find('e');
    digits.clear();
    for (char c : text.substr(0, e)) {
        if (c != '.') {
            digits += c;
        }
    }
    std::string_view exponentText = text.substr(e + 1);
    // from_chars accepts a minus sign but not a plus.
    if (!exponentText.empty() && exponentText.front() == '+') {
        exponentText.remove_prefix(1);
    }
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
}

// The finite `value` correctly rounded to `significant` digits, with exact halves rounded away
// from zero (to_chars alone would round them to even).
Decimal FromBinary(double value, int significant, int exactDigits) {
    Decimal number;
    // Catches negative zero too, which therefore loses its sign.
    if (value == 0) {
        return number;
    }
    number.negative = std::signbit(value);
    const double magnitude = std::fabs(value);

    // Holds the leading digit, the point, 780 decimals and an exponent such as "e-308".
    char buffer[kDoubleExactDigits + 16];
    char* const end = buffer + sizeof buffer;
    int exponent = 0;
    // The precision counts digits after the point, hence one less than the significant digits
    // wanted.
    auto result =
        std::to_chars(buffer, end, magnitude, std::chars_format::scientific, significant - 1);
    ParseScientific(std::string_view(buffer, result.ptr - buffer), number.digits, exponent);

    // A half can only show as a 5 in the next digit; confirm it against the exact expansion.
    std::string longer;
    int longerExponent = 0;
    result = std::to_chars(buffer, end, magnitude, std::chars_format::scientific, significant);
    ParseScientific(std::string_view(buffer, result.ptr - buffer), longer, longerExponent);
    // The extra digit is itself rounded, so a 5 may stand for slightly more or less than a half.
    // In those cases the first rounding was already right and is kept.
    if (longer.back() == '5') {
        result = std::to_chars(buffer, end, magnitude, std::chars_format::scientific, exactDigits);
        std::string exact;
        int exactExponent = 0;
        ParseScientific(std::string_view(buffer, result.ptr - buffer), exact, exactExponent);
        const bool isHalf = exact[significant] == '5' &&
                            exact.find_first_not_of('0', significant + 1) == std::string::npos;
        // The float 8388606.5 rounds to the even 8388606 at first; its exact digits are 83886065
        // and then zeros, so the first seven are taken and raised to 8388607.
        if (isHalf) {
            number.digits = exact.substr(0, significant);
            exponent = exactExponent;
            IncrementMagnitude(number.digits, exponent);
        }
    }
    // Scientific text has its point after the first digit, Decimal before it.
    number.scale = exponent + 1;
    StripTrailingZeros(number);
    return number;
}

std::string SpecialText(double value) {
    // NaN must be tested first, as it compares false with 0 and would come out as "Infinity".
    if (std::isnan(value)) {
        return "NaN";
    }
    return value < 0 ? "-Infinity" : "Infinity";
}

std::string GeneralText(const Decimal& number, int maxDigits) {
    if (number.digits.empty()) {
        return "0";
    }
    std::string text;
    if (number.negative) {
        text += '-';
    }
    const std::string& digits = number.digits;
    const int count = static_cast<int>(digits.size());
    const int scale = number.scale;
    // 0.0001 has scale -3 and stays "0.0001"; 0.00001 has scale -4 and becomes "1E-05". At the
    // other end, seven digits with scale 8 give "1.234568E+07".
    if (scale > maxDigits || scale < -3) {
        text += digits[0];
        if (count > 1) {
            text += '.';
            text.append(digits, 1);
        }
        const int exponent = scale - 1;
        text += 'E';
        text += exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        // Exponents have at least two digits.
        if (magnitude < 10) {
            text += '0';
        }
        text += std::to_string(magnitude);
    } else if (scale <= 0) {
        // For 0.05 the scale of -1 puts one zero between the point and the 5.
        text += "0.";
        text.append(static_cast<std::size_t>(-scale), '0');
        text += digits;
    } else if (count <= scale) {
        // Puts back the integer zeros that were stripped: "25" with scale 3 becomes "250".
        text += digits;
        text.append(static_cast<std::size_t>(scale - count), '0');
    } else {
        text.append(digits, 0, static_cast<std::size_t>(scale));
        text += '.';
        text.append(digits, static_cast<std::size_t>(scale));
    }
    return text;
}

// Keeps the digits before position `position` (counted from the first digit), rounding the
// first dropped digit half away from zero.
void RoundAt(Decimal& number, int position) {
    const int count = static_cast<int>(number.digits.size());
    if (position >= count) {
        return;
    }
    // The first digit lies at least one place beyond the first dropped one, so the value is below
    // a half and becomes zero. At position 0 it can still round up to one unit.
    if (position < 0) {
        number.digits.clear();
        StripTrailingZeros(number);
        return;
    }
    const bool up = number.digits[static_cast<std::size_t>(position)] >= '5';
    number.digits.resize(static_cast<std::size_t>(position));
    if (up) {
        IncrementMagnitude(number.digits, number.scale);
    }
    StripTrailingZeros(number);
}

// A single letter is a specifier too, so as a format it never prints as literal text. "F2" passes;
// "0.0" and "abc" do not.
bool IsStandardSpecifier(std::string_view format) {
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (format.empty() || format.size() > 3 || !isLetter(format[0])) {
        return false;
    }
    return std::all_of(format.begin() + 1, format.end(), isDigit);
}

// The format up to its first unquoted, unescaped ';'.
std::string_view FirstSection(std::string_view format) {
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == ';') {
            return format.substr(0, i);
        }
        // An escaped character is stepped over, so "\;" does not end the section.
        if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            const std::size_t close = format.find(c, i + 1);
            // An unclosed quote runs to the end, so any ';' after it is literal.
            if (close == std::string_view::npos) {
                return format;
            }
            i = close;
        }
    }
    return format;
}

// Takes the number by value because it scales and rounds its own copy. The first pass measures the
// format, the second writes; both must skip quoted and escaped text alike, or the counts would not
// match the placeholders written. 1234.5 under "#,##0.00" has four places before the point and two
// after, and gives "1,234.50".
std::string CustomText(Decimal number, std::string_view format) {
    format = FirstSection(format);

    // First pass: where the digit placeholders, the decimal point and the zeros are.
    int digitCount = 0;
    int decimalPos = -1;
    // INT_MAX means no '0' seen yet. `lastZero` is one past the last '0', and both count
    // placeholders from the left.
    int firstZero = INT_MAX;
    int lastZero = 0;
    int scaleAdjust = 0;
    // The placeholder count at the latest comma, or -1 before any comma that matters.
    int thousandPos = -1;
    int thousandCount = 0;
    bool grouping = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        switch (c) {
            case '#':
                ++digitCount;
                break;
            case '0':
                if (firstZero == INT_MAX) {
                    firstZero = digitCount;
                }
                ++digitCount;
                lastZero = digitCount;
                break;
            case '.':
                if (decimalPos < 0) {
                    decimalPos = digitCount;
                }
                break;
            case ',':
                // Commas before the first placeholder or after the point have no effect.
                if (digitCount > 0 && decimalPos < 0) {
                    if (thousandPos >= 0) {
                        if (thousandPos == digitCount) {
                            ++thousandCount;
                            break;
                        }
                        // Placeholders followed the earlier comma, so that one asked for grouping.
                        grouping = true;
                    }
                    thousandPos = digitCount;
                    thousandCount = 1;
                }
                break;
            case '%':
                scaleAdjust += 2;
                break;
            case '\\':
                ++i;
                break;
            case '\'':
            case '"': {
                const std::size_t close = format.find(c, i + 1);
                i = close == std::string_view::npos ? format.size() : close;
                break;
            }
            default:
                break;
        }
    }
    if (decimalPos < 0) {
        decimalPos = digitCount;
    }
    if (thousandPos >= 0) {
        // Commas right before the point divide: "0,," has two of them, the scale drops by 6 and
        // 12000000 prints as "12".
        if (thousandPos == decimalPos) {
            scaleAdjust -= thousandCount * 3;
        } else {
            grouping = true;
        }
    }

    // Zero is left alone, since its scale must stay 0.
    if (!number.digits.empty()) {
        number.scale += scaleAdjust;
        // Rounding follows scaling, because '%' and commas move the point. The position is the
        // integer digits plus the decimals asked for: 2.345 under "0.00" gives 1 + 3 - 1 = 3, the
        // 5 there rounds up, and "235" remains.
        RoundAt(number, number.scale + digitCount - decimalPos);
    }

    // Second pass: write. Placeholders take digits right to left from the decimal point; the
    // first placeholder (or the decimal point) also takes every surplus integer digit.
    firstZero = firstZero < decimalPos ? decimalPos - firstZero : 0;
    // Recounted from the decimal point to match `digitPos`: two zeros after the point give -2, and
    // 0 means none there.
    lastZero = lastZero > decimalPos ? decimalPos - lastZero : 0;
    // The place being written: 1 for units, 0 for the first decimal, -1 for the next. Read after
    // rounding, since a carry can raise the scale, as when 9.99 under "0.0" becomes 10.0.
    int digitPos = std::max(number.scale, decimalPos);
    // Above zero, the integer digits that have no placeholder; below zero, the placeholders that
    // come before the first digit.
    int adjust = number.scale - decimalPos;
    std::size_t next = 0;
    const std::string& digits = number.digits;
    const auto takeDigit = [&]() -> char { return next < digits.size() ? digits[next++] : '\0'; };
    const auto hasDigit = [&]() { return next < digits.size(); };
    bool decimalWritten = false;

    std::string text;
    if (number.negative) {
        text += '-';
    }
    // Groups are only ever marked left of the decimal point, where digitPos > 1.
    const auto writeDigit = [&](char digit) {
        text += digit;
        if (grouping && digitPos > 1 && (digitPos - 1) % 3 == 0) {
            text += ',';
        }
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // 1234 under "0" writes 1, 2 and 3 here and leaves the 4 to the placeholder. Stripped
        // integer zeros come back as '0'.
        if (adjust > 0 && (c == '#' || c == '0' || c == '.')) {
            while (adjust > 0) {
                const char digit = takeDigit();
                writeDigit(digit != '\0' ? digit : '0');
                --digitPos;
                --adjust;
            }
        }
        switch (c) {
            case '#':
            case '0': {
                char digit = '\0';
                if (adjust < 0) {
                    ++adjust;
                    // 5 under "#00" gives "05": the '#' stands left of the first zero and writes
                    // nothing. After the point zeros are written even for '#', so 0.05 under
                    // "#.##" gives ".05".
                    digit = digitPos <= firstZero ? '0' : '\0';
                } else if (hasDigit()) {
                    digit = takeDigit();
                } else {
                    // The digits have run out: zeros fill the integer places and then the decimals
                    // up to the last '0' of the format.
                    digit = digitPos > lastZero ? '0' : '\0';
                }
                if (digit != '\0') {
                    writeDigit(digit);
                }
                --digitPos;
                break;
            }
            case '.':
                // The point needs a decimal to follow it, either a forced zero or a digit left
                // over: under "0.##" 5 gives "5" and 5.5 gives "5.5".
                if (digitPos == 0 && !decimalWritten &&
                    (lastZero < 0 || (decimalPos < digitCount && hasDigit()))) {
                    text += '.';
                    decimalWritten = true;
                }
                break;
            // The first pass has already turned commas into grouping or scaling.
            case ',':
                break;
            case '%':
                text += '%';
                break;
            case '\\':
                if (i + 1 < format.size()) {
                    text += format[++i];
                }
                break;
            case '\'':
            case '"': {
                std::size_t close = format.find(c, i + 1);
                if (close == std::string_view::npos) {
                    close = format.size();
                }
                text.append(format.substr(i + 1, close - i - 1));
                i = close;
                break;
            }
            default:
                // Characters of several bytes pass through byte by byte, unchanged.
                text += c;
                break;
        }
    }
    return text;
}

template <class Float>
std::string FormatFloating(Float value, std::string_view format, int significant, int exactDigits) {
    // Must come before FromBinary, whose parsing expects digits and an exponent. The format is
    // ignored for these values.
    if (!std::isfinite(value)) {
        return SpecialText(value);
    }
    // Widening a float to double is exact, and the seven digits then hide its binary tail: 0.1f
    // comes out as "0.1".
    const Decimal number = FromBinary(static_cast<double>(value), significant, exactDigits);
    if (format.empty() || IsStandardSpecifier(format)) {
        return GeneralText(number, significant);
    }
    return CustomText(number, format);
}

}  // namespace

std::string FormatGeneral(float value) {
    return FormatFloating(value, {}, kFloatDigits, kFloatExactDigits);
}

std::string FormatGeneral(double value) {
    return FormatFloating(value, {}, kDoubleDigits, kDoubleExactDigits);
}

std::string FormatNumber(std::int64_t value, std::string_view format) {
    if (format.empty() || IsStandardSpecifier(format)) {
        return std::to_string(value);
    }
    // Integers are not cut to 15 digits first, so large values keep each digit the format leaves
    // room for.
    return CustomText(FromInteger(value), format);
}

std::string FormatNumber(std::int32_t value, std::string_view format) {
    return FormatNumber(static_cast<std::int64_t>(value), format);
}

std::string FormatNumber(float value, std::string_view format) {
    return FormatFloating(value, format, kFloatDigits, kFloatExactDigits);
}

std::string FormatNumber(double value, std::string_view format) {
    return FormatFloating(value, format, kDoubleDigits, kDoubleExactDigits);
}

}  // namespace engine
