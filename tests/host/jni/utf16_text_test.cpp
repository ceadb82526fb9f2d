/*
 * Checks the conversions between UTF-8 and UTF-16, first on valid text in both directions, then on
 * broken input, where the bad parts must become U+FFFD and their neighbours must survive.
 */
#include "host/jni/utf16_text.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// The explicit lengths keep the text after the NUL. Beyond U+FFFF a character takes two units:
// U+20BB7 less 0x10000 is 0x10BB7, whose upper bits 0x42 and lower ten 0x3B7 give D842 DFB7.
const TextCase kRoundTrips[] = {
    {"ascii", "Fail", u"Fail"},
    {"empty", "", u""},
    {"nul inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"two-byte", "é¢", u"é¢"},
    {"chinese", "小明", u"小明"},
    {"emoji around chinese", "🐉小明🐲", u"\xD83D\xDC09小明\xD83D\xDC32"},
    {"beyond the first plane", "𠮷野家", u"\xD842\xDFB7野家"},
    {"last code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
};

}  // namespace

TEST(Utf16Text, ConvertsBothWaysWithoutLoss) {
    for (const TextCase& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host::Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(host::Utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(Utf16Text, BrokenInputBecomesReplacementCharacters) {
    // The literal is split because \xFFb would read as one escape.
    EXPECT_EQ(host::Utf8ToUtf16("a\xFF"
                                "b"),
              u"a\uFFFDb");
    EXPECT_EQ(host::Utf8ToUtf16("\xE5\xB0"), u"\uFFFD") << "a truncated character";
    EXPECT_EQ(host::Utf8ToUtf16("\xC0\x80"), u"\uFFFD\uFFFD") << "JNI's form of NUL is not UTF-8";
    EXPECT_EQ(host::Utf16ToUtf8(u"\xD83D"), "\uFFFD") << "a high surrogate at the end";
    EXPECT_EQ(host::Utf16ToUtf8(u"\xDC09x"), "\uFFFDx") << "a low surrogate alone";
    EXPECT_EQ(host::Utf16ToUtf8(u"\xD83D\xD83D\xDC09"), "\uFFFD🐉") << "the pair after it stays";
}
