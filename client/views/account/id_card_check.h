// The checks of the real-name form, run before anything is sent. An ID-card number is the
// 18-character citizen number (birth date YYYYMMDD at characters 7 to 14, check character by
// ISO 7064 MOD 11-2, "x" taken as "X") or the older 15-digit form (birth date YYMMDD at
// characters 7 to 12, month checked only). A real name is one or more common CJK ideographs
// (U+4E00 to U+9FA5) and nothing else; an empty name fails, so that it is never submitted.
// Text that is not valid UTF-8 fails. Pure functions: nothing is logged or kept.
#pragma once

#include <string_view>

struct IdCardCheck {
    IdCardCheck() = delete;

    /// An 18- or 15-character ID-card number that passes its date and check-character tests.
    static bool isIdCardNo(std::string_view cardid);
    /// Eight digits YYYYMMDD of a real day from 1700 to 2500, leap years counted.
    static bool isDate8(std::string_view sDate);
    /// Six digits YYMMDD whose month is 1 to 12; the day is not tested.
    static bool isDate6(std::string_view sDate);
    /// The check character of the first 17 digits (weights 2^(17-i) mod 11): "0"-"9" or "X".
    static char CheckCharacter(std::string_view first17);
    /// One or more characters, each in U+4E00..U+9FA5.
    static bool IsRealName(std::string_view name);
};
