/*
 * Checks the validation of identity card numbers, their dates, real names and the check character.
 * Tables of Case rows drive most of the tests, each row pairing an input with the verdict it must
 * get. The whole number is tested through IdCardCheck and through UserCenterView, while the date,
 * name and check character rules are also tested on their own, so a failure points to the rule
 * that broke.
 */
#include "client/views/account/id_card_check.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "client/views/account/user_center_view.h"

namespace {

// The views point at string literals, which live as long as the program, so the tables can be
// constexpr. The reason is printed when a row fails and may be left empty.
struct Case {
    std::string_view text;
    bool valid;
    std::string_view why;
};

// Every number below but the last group has a correct check character unless it says otherwise,
// so that each row fails (or passes) for the one reason it names.
constexpr Case kIdCards[] = {
    {"110105199003071239", true, "18 digits, digit check character"},
    {"11010519900307101X", true, "check character X"},
    {"11010519900307101x", true, "lower-case x counts as X"},
    {"11010519900307101Y", false, "another letter in the check place"},
    {"110105199003071238", false, "wrong check character"},
    {"110105199003071231", false, "wrong check character"},
    {"1101051990030712X9", false, "letter inside the digits"},
    {"110105200002291235", true, "29 February 2000 (divisible by 400)"},
    {"11010520000229118X", true, "29 February 2000 with X"},
    {"110105190002291239", false, "29 February 1900 (not a leap year)"},
    {"110105202402291233", true, "29 February 2024"},
    {"110105202302291236", false, "29 February 2023"},
    {"110105199004311230", false, "31 April"},
    {"110105199000011230", false, "month 00"},
    {"11010519901301123X", false, "month 13"},
    {"110105169912311239", false, "year 1699"},
    {"110105170001011233", true, "year 1700"},
    {"110105250012311231", true, "year 2500"},
    {"11010519900307123", false, "17 characters"},
    {"1101051990030712", false, "16 characters"},
    {"1101051990030712390", false, "19 characters"},
    {"", false, "empty"},
    {"110105900307123", true, "15 digits"},
    {"110105901307123", false, "15 digits, month 13"},
    {"110105900599123", true, "15 digits, month 05, the day is not tested"},
    {"110105900000123", false, "15 digits, month 00"},
    {"11010590030712X", false, "15 characters with a letter"},
    {"A10105900307123", false, "15 characters with a letter first"},
    {"１10105199003071239", false, "a full-width digit"},
};

TEST(IdCardCheck, IdCardNumbers) {
    // Both entry points must give the same verdict on each row, so a change to one cannot drift
    // from the other.
    for (const Case& c : kIdCards) {
        EXPECT_EQ(IdCardCheck::isIdCardNo(c.text), c.valid) << c.text << ": " << c.why;
        EXPECT_EQ(UserCenterView::isIdCardNo(c.text), c.valid) << c.text;
    }
}

TEST(IdCardCheck, Dates) {
    // The date needs exactly eight digits, a year from 1700 to 2500 with both ends included, and a
    // day that exists in its month. 19000229 fails since 1900 is no leap year, while 20000229
    // passes.
    constexpr Case kDate8[] = {
        {"20000229", true, ""},  {"19000229", false, ""}, {"20240229", true, ""},
        {"21000229", false, ""}, {"19990228", true, ""},  {"19990431", false, ""},
        {"19990430", true, ""},  {"19991231", true, ""},  {"19991232", false, ""},
        {"19990100", false, ""}, {"19990001", false, ""}, {"19991301", false, ""},
        {"16991231", false, ""}, {"17000101", true, ""},  {"25001231", true, ""},
        {"25010101", false, ""}, {"2000022", false, ""},  {"200002291", false, ""},
        {"2000o229", false, ""}, {"-2000229", false, ""},
    };
    for (const Case& c : kDate8) {
        EXPECT_EQ(IdCardCheck::isDate8(c.text), c.valid) << c.text;
    }
    // Six digits are read as year, month and day, but only the month is tested: 901299 passes with
    // day 99, and 901301 fails for month 13.
    constexpr Case kDate6[] = {
        {"900101", true, ""}, {"901299", true, ""},   {"900001", false, ""}, {"901301", false, ""},
        {"90010", false, ""}, {"9001011", false, ""}, {"90a101", false, ""},
    };
    for (const Case& c : kDate6) {
        EXPECT_EQ(IdCardCheck::isDate6(c.text), c.valid) << c.text;
    }
}

TEST(IdCardCheck, Names) {
    // The accepted range is U+4E00 to U+9FA5, and one character outside it fails the whole name.
    // The escaped rows spell out UTF-8 bytes for the neighbours of the range and for malformed
    // sequences.
    constexpr Case kNames[] = {
        {"张三", true, "Chinese characters"},
        {"欧阳娜娜", true, "a longer name"},
        {"一", true, "U+4E00, the first of the range"},
        {"龥", true, "U+9FA5, the last of the range"},
        {"", false, "empty: never submitted"},
        {"张San", false, "Latin letters mixed in"},
        {"Zhang", false, "Latin letters only"},
        {"张 三", false, "a space"},
        {"阿卜杜·热合曼", false, "the middle dot is outside the range"},
        {"\xE4\xB8\x80\xE9\xBE\xA6", false, "U+9FA6, just past the range"},
        {"\xE4\xB7\xBF", false, "U+4DFF, just before the range"},
        {"\xF0\xA0\x80\x80", false, "U+20000, an extension ideograph"},
        {"张\xE4\xB8", false, "a cut UTF-8 sequence"},
        {"\xC0\xB1", false, "an overlong sequence"},
    };
    for (const Case& c : kNames) {
        // Prints the reason and not the text, because some rows are not valid UTF-8.
        EXPECT_EQ(IdCardCheck::IsRealName(c.text), c.valid) << c.why;
    }
}

TEST(IdCardCheck, CheckCharacterFollowsTheStandardTable) {
    // Takes the first 17 digits without the check place. Their weighted sum here is 190, and 190
    // mod 11 = 3 selects '9'. The next number sums to 178, which leaves 2 and selects 'X'.
    EXPECT_EQ(IdCardCheck::CheckCharacter("11010519900307123"), '9');
    EXPECT_EQ(IdCardCheck::CheckCharacter("11010519900307101"), 'X');
    // Weighted sum 0 selects the first entry of the table.
    EXPECT_EQ(IdCardCheck::CheckCharacter("00000000000000000"), '1');
}

}  // namespace
