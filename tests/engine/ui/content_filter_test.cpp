/*
 * Checks the filter that stands between typed text and the text a field holds. AppendFiltered adds
 * to the current text just those characters that the content type and the limit let through, and
 * WithoutLastCodePoint takes one character off the end. Both work on whole code points, so a
 * multi-byte character is not split, and invalid UTF-8 is dropped while the valid text after it is
 * kept.
 */
#include "engine/ui/content_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::ContentType;

struct FilterCase {
    const char* what;
    ContentType type;
    // Counts code points of the current and the added text together; 0 means no limit. With a
    // limit of 3, ab leaves room for just one of 张三.
    std::size_t limit;
    // Matters for more than its length: an integer field holding 5 refuses a minus, and a decimal
    // field holding "0." refuses another dot.
    std::string current;
    std::string typed;
    std::string expected;
};

// Dropped characters use up none of the limit: the id card typed with dashes and a space still
// yields 18 characters before the final 9 is refused. Some literals are split after a hex escape
// because a following b or c would be read as one more hex digit.
const FilterCase kCases[] = {
    {"standard keeps all but controls", ContentType::Standard, 0, "",
     "a b\t\n\x7F"
     "c张",
     "a bc张"},
    {"limit counts code points", ContentType::Standard, 3, "ab", "张三", "ab张"},
    {"limit never splits a sequence", ContentType::Standard, 2, "张", "三四", "张三"},
    {"full field takes nothing", ContentType::Standard, 2, "张三", "x", "张三"},
    {"four-byte characters count once", ContentType::Standard, 2, "", "\xF0\x9F\x98\x80z!",
     "\xF0\x9F\x98\x80z"},
    {"chinese name", ContentType::Name, 0, "", "王小明", "王小明"},
    {"name drops digits and symbols", ContentType::Name, 0, "", "李1四@", "李四"},
    {"name capitalises words", ContentType::Name, 0, "", "  anna  o'neil", "Anna O'neil"},
    {"name refuses doubled apostrophe", ContentType::Name, 0, "d'", "'a", "d'a"},
    {"id card digits and X", ContentType::Alphanumeric, 18, "", "11010519491231002X",
     "11010519491231002X"},
    {"id card drops punctuation and stops at 18", ContentType::Alphanumeric, 18, "",
     "110105-1949 1231-002x9", "11010519491231002x"},
    {"alphanumeric is ASCII only", ContentType::Alphanumeric, 0, "", "a张1", "a1"},
    {"integer", ContentType::IntegerNumber, 0, "", "-12-3a.4", "-1234"},
    {"integer minus only first", ContentType::IntegerNumber, 0, "5", "-6", "56"},
    {"decimal", ContentType::DecimalNumber, 0, "", "-1.5.2", "-1.52"},
    {"decimal dot already there", ContentType::DecimalNumber, 0, "0.", ".5", "0.5"},
    {"invalid byte dropped", ContentType::Standard, 0, "",
     "a\xFF"
     "b",
     "ab"},
    {"truncated sequence dropped", ContentType::Standard, 0, "",
     "\xE5\xBC"
     "c",
     "c"},
    {"truncated at the end dropped", ContentType::Standard, 0, "x", "\xE5\xBC", "x"},
    {"overlong form dropped", ContentType::Standard, 0, "",
     "\xC0\xAF"
     "/",
     "/"},
    {"surrogate dropped", ContentType::Standard, 0, "",
     "\xED\xA0\x80"
     "ok",
     "ok"},
    {"above U+10FFFF dropped", ContentType::Standard, 0, "",
     "\xF4\x90\x80\x80"
     "!",
     "!"},
    {"stray continuation dropped", ContentType::Name, 0, "",
     "\x80\xBF"
     "张",
     "张"},
};

}  // namespace

TEST(UiContentFilter, AppendsOnlyWhatTheTypeAndLimitAllow) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine::AppendFiltered(c.current, c.typed, c.type, c.limit), c.expected);
    }
}

TEST(UiContentFilter, BackspaceRemovesAWholeCharacter) {
    EXPECT_EQ(engine::WithoutLastCodePoint("a张"), "a");
    EXPECT_EQ(engine::WithoutLastCodePoint("\xF0\x9F\x98\x80"), "");
    EXPECT_EQ(engine::WithoutLastCodePoint(""), "");
}
