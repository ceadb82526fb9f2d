#include "engine/crypto/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(Base64, EncodesAndDecodesTheStandardForms) {
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/"},
        {"\0"s, "AA=="},
        {"\0\0\0"s, "AAAA"},
        {"金币", "6YeR5biB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::Base64Encode(c.bytes), c.text);
        EXPECT_EQ(engine::Base64Decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, RoundTripsEveryByteAtEveryOffset) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    for (std::size_t start = 0; start < 3; ++start) {
        const std::string part = bytes.substr(start);
        const std::string text = engine::Base64Encode(part);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(engine::Base64Decode(text), part);
    }
}

TEST(Base64, RefusesAnythingButStrictBase64) {
    const std::string texts[] = {
        "Z",               // length not a multiple of 4
        "Zg",              //
        "Zg=",             //
        "Zm9vY",           //
        "Zm9vYg=",         //
        "====",            // padding only
        "Z===",            // three padding characters
        "=Zg=",            // padding at the start
        "Zg=a",            // padding before the end
        "Zm9=Yg==",        // padding in the middle of the text
        "Zg==Zg==",        // two padded texts joined
        "Zm9v\n",          // line break
        "Zm9vYmFy\r\n",    //
        "Zm 9v",           // space
        " Zm9v",           //
        "Zm9v-_==",        // URL-safe alphabet
        "Zm9v.A==",        //
        "Zm\0v"s,          // NUL
        "Zm9v\xc3\xa9==",  // non-ASCII
    };
    for (const auto& text : texts) {
        EXPECT_FALSE(engine::Base64Decode(text).has_value()) << '"' << text << '"';
    }
}

}  // namespace
