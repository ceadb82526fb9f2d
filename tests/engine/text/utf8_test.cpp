#include "engine/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

using namespace std::string_literals;

struct TextCase {
    std::string input;
    std::string expected;
};

const std::string kBad = "\xEF\xBF\xBD";

TEST(SanitizeUtf8Test, ReplacesEachMaximalInvalidSubpart) {
    const TextCase cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"金币 ok", "金币 ok"},
        {"a\0b"s, "a\0b"s},
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
        {"\x80", kBad},
        {"\xFF", kBad},
        {"\xF5\x80", kBad + kBad},
        {"a\xC3", "a" + kBad},                            // truncated at the end
        {"\xF0\x9F\x98!", kBad + "!"},                    // truncated four-byte form
        {"\xE2\x82\x41", kBad + "A"},                     // the break byte is kept
        {"\xC0\xAF", kBad + kBad},                        // overlong '/'
        {"\xE0\x80\xAF", kBad + kBad + kBad},             // overlong, three bytes
        {"\xED\xA0\x80", kBad + kBad + kBad},             // surrogate U+D800
        {"\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},  // above U+10FFFF
        // The example of the Unicode standard's recommended practice.
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" + kBad + kBad + kBad + "b" + kBad + "c" + kBad + kBad + "d"},
    };
    for (const auto& c : cases) {
        const std::string result = SanitizeUtf8(c.input);
        EXPECT_EQ(result, c.expected) << "input of " << c.input.size() << " bytes";
        EXPECT_TRUE(IsValidUtf8(result));
        EXPECT_EQ(IsValidUtf8(c.input), c.input == c.expected);
    }
}

TEST(TrimUnicodeWhitespaceTest, TrimsUnicodeWhiteSpaceOnly) {
    const TextCase cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"  a b  ", "a b"},
        {"\xE3\x80\x80值\xE3\x80\x80", "值"},            // U+3000
        {"\xC2\xA0x\xC2\xA0", "x"},                      // U+00A0
        {"\xC2\x85x", "x"},                              // U+0085
        {"\xE1\x9A\x80x\xE2\x80\x80", "x"},              // U+1680, U+2000
        {"x\xE2\x80\x8A\xE2\x80\xA8\xE2\x80\xA9", "x"},  // U+200A, U+2028, U+2029
        {"\xE2\x80\xAFx\xE2\x81\x9F", "x"},              // U+202F, U+205F
        {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},              // the byte-order mark is kept
        {"x\xE2\x80\x8B", "x\xE2\x80\x8B"},              // so is U+200B
        {"\x1Fx\x1F", "\x1Fx\x1F"},
        {"\xA0x", "\xA0x"},           // a lone byte is not U+00A0
        {" x\xE3\x80", "x\xE3\x80"},  // a truncated U+3000 stays
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimUnicodeWhitespace(c.input), c.expected)
            << "input of " << c.input.size() << " bytes";
    }
}

}  // namespace
}  // namespace engine
