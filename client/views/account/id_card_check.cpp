/*
 * Checks ID-card numbers and names by arithmetic on the text alone. isIdCardNo works on an
 * upper-cased copy and chooses by length: 15 characters lead to isDate6, 18 to isDate8 and then
 * CheckCharacter. IsRealName walks the bytes through NextCodePoint, which moves the position
 * itself. The number helpers expect digits, so AllDigits has to pass before they are used.
 */
#include "client/views/account/id_card_check.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Empty text passes, so callers test the length as well.
bool AllDigits(std::string_view text) {
    for (const char c : text) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    return true;
}

// Neither digits nor overflow are checked; callers pass at most four tested digits, and "2024"
// builds up as 2, 20, 202, 2024.
int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsLeapYear(int year) {
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) {
        return 29;
    }
    // The month must be 1 to 12, which isDate8 tests before calling, since 0 would index outside
    // the table.
    return kDays[static_cast<std::size_t>(month - 1)];
}

// The next code point of UTF-8 text, or nothing for a malformed sequence (overlong forms,
// surrogates and values beyond U+10FFFF included).
std::optional<std::uint32_t> NextCodePoint(std::string_view text, std::size_t& at) {
    // The position must be inside the text. It moves only on success.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t point = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        point = lead & 0x1F;
        // The smallest value that needs this length: bytes C0 80 decode to 0, below 0x80, and are
        // refused as overlong.
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        point = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        point = lead & 0x07;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E4 B8 80 gives 0x4, then 0x138, then 0x4E00.
        point = (point << 6) | (next & 0x3F);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return std::nullopt;
    }
    at += length;
    return point;
}

}  // namespace

bool IdCardCheck::isDate8(std::string_view sDate) {
    if (sDate.size() != 8 || !AllDigits(sDate)) {
        return false;
    }
    const int year = Number(sDate.substr(0, 4));
    const int month = Number(sDate.substr(4, 2));
    const int day = Number(sDate.substr(6, 2));
    if (year < 1700 || year > 2500 || month < 1 || month > 12) {
        return false;
    }
    return day >= 1 && day <= DaysInMonth(year, month);
}

bool IdCardCheck::isDate6(std::string_view sDate) {
    if (sDate.size() != 6 || !AllDigits(sDate)) {
        return false;
    }
    const int month = Number(sDate.substr(2, 2));
    return month >= 1 && month <= 12;
}

char IdCardCheck::CheckCharacter(std::string_view first17) {
    static constexpr std::array<int, 17> kWeights = {7, 9, 10, 5,  8, 4, 2, 1, 6,
                                                     3, 7, 9,  10, 5, 8, 4, 2};
    static constexpr std::string_view kCheck = "10X98765432";
    int sum = 0;
    for (std::size_t i = 0; i < kWeights.size() && i < first17.size(); ++i) {
        // Each character must be a digit. A 1 followed by sixteen zeros sums to 7, and 7 % 11
        // picks kCheck[7], which is '5'.
        sum += (first17[i] - '0') * kWeights[i];
    }
    return kCheck[static_cast<std::size_t>(sum % 11)];
}

bool IdCardCheck::isIdCardNo(std::string_view cardid) {
    std::string upper(cardid);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    const std::string_view number = upper;
    if (number.size() == 15) {
        return AllDigits(number) && isDate6(number.substr(6, 6));
    }
    // The last character is left out of the digit test because it may be "X".
    if (number.size() != 18 || !AllDigits(number.substr(0, 17))) {
        return false;
    }
    if (!isDate8(number.substr(6, 8))) {
        return false;
    }
    return number[17] == CheckCharacter(number.substr(0, 17));
}

bool IdCardCheck::IsRealName(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    std::size_t at = 0;
    // Each successful decode moves on by at least one byte, so the loop ends.
    while (at < name.size()) {
        const auto point = NextCodePoint(name, at);
        if (!point || *point < 0x4E00 || *point > 0x9FA5) {
            return false;
        }
    }
    return true;
}
