/*
 * Checks the exact text that ToJson produces for the shared records, and at compile time which
 * types count as records. The number tests put one value into an otherwise default Scalars,
 * serialise it and cut that field's text back out. The whole-object tests compare the complete
 * string, so they also pin member order, the absence of white space and the output for defaults.
 * One test sends the writer's output through FromJson and compares bit patterns, which ties writer
 * and reader together.
 */
#include "engine/json/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/json/json_reader.h"
#include "tests/engine/json/json_test_records.h"

namespace json_test {
namespace {

// Checked while compiling, so a break stops the build. Empty has to qualify: a field list without
// entries still makes a record.
static_assert(engine::JsonRecord<Scalars>);
static_assert(engine::JsonRecord<Empty>);
static_assert(!engine::JsonRecord<int>);
static_assert(!engine::JsonRecord<std::string>);

// A field list naming another record's members is a mistake the type check catches.
struct Borrowed {
    static constexpr auto Fields = engine::JsonFields(engine::JsonField("name", &Item::name));
};
// Item::name is a pointer to a member of Item and cannot be applied to a Borrowed, which does not
// derive from Item.
static_assert(!engine::JsonRecord<Borrowed>);

Scalars WithFloat(float value) {
    Scalars s;
    s.f = value;
    return s;
}

Scalars WithDouble(double value) {
    Scalars s;
    s.d = value;
    return s;
}

// The quoted key with its colon is four characters long, hence the 4. The value then runs to the
// next comma: from "f":12.5,"d":0 the result is 12.5. This relies on another field following f.
std::string FloatText(float value) {
    const std::string json = engine::ToJson(WithFloat(value));
    const auto start = json.find("\"f\":") + 4;
    return json.substr(start, json.find(',', start) - start);
}

// Works like FloatText; here the comma that ends the value is the one before b.
std::string DoubleText(double value) {
    const std::string json = engine::ToJson(WithDouble(value));
    const auto start = json.find("\"d\":") + 4;
    return json.substr(start, json.find(',', start) - start);
}

TEST(JsonWriter, WritesCompactObjectsInDeclarationOrder) {
    Nested full;
    full.title = "塔";
    full.item = {"a", 1};
    full.list = {{"b", 2}, {"c", -3}};
    full.ids = {5, -6};
    // The elements of a vector<bool> are proxies, not real bool objects, so this list exercises
    // something the other lists do not.
    full.flags = {true, false};
    // The empty row in the middle checks the commas around a list that writes nothing between its
    // brackets.
    full.grid = {{1, 2}, {}, {3}};

    const struct {
        std::string written;
        const char* expected;
    } cases[] = {
        {engine::ToJson(Empty{}), "{}"},
        {engine::ToJson(Scalars{}), R"({"i32":0,"i64":0,"f":0,"d":0,"b":false,"s":""})"},
        {engine::ToJson(Scalars{-5, 7, 12.5f, -0.25, true, "x"}),
         R"({"i32":-5,"i64":7,"f":12.5,"d":-0.25,"b":true,"s":"x"})"},
        {engine::ToJson(Nested{}),
         R"({"title":"untitled","item":{"name":"","count":0},"list":[],"ids":[],"flags":[],)"
         R"("grid":[],"level":7})"},
        {engine::ToJson(full),
         R"({"title":"塔","item":{"name":"a","count":1},"list":[{"name":"b","count":2},)"
         R"({"name":"c","count":-3}],"ids":[5,-6],"flags":[true,false],"grid":[[1,2],[],[3]],)"
         R"("level":7})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.written, c.expected);
    }
}

// The 64-bit extremes need more than the 53 bits a double holds exactly. Passed through a double,
// 9223372036854775807 would come out as 9223372036854775808.
TEST(JsonWriter, WritesIntegerExtremesExactly) {
    Scalars low;
    low.i32 = std::numeric_limits<std::int32_t>::min();
    low.i64 = std::numeric_limits<std::int64_t>::min();
    Scalars high;
    high.i32 = std::numeric_limits<std::int32_t>::max();
    high.i64 = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(engine::ToJson(low),
              R"({"i32":-2147483648,"i64":-9223372036854775808,"f":0,"d":0,"b":false,"s":""})");
    EXPECT_EQ(engine::ToJson(high),
              R"({"i32":2147483647,"i64":9223372036854775807,"f":0,"d":0,"b":false,"s":""})");
}

TEST(JsonWriter, WritesFloatsInTheirShortestForm) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.3f, "0.3"},
        {0.1f + 0.2f, "0.3"},
        {12.5f, "12.5"},
        {1234.5f, "1234.5"},
        {-2.75f, "-2.75"},
        {5.0f, "5"},
        {100000.0f, "100000"},
        {16777216.0f, "16777216"},
        {123456.79f, "123456.79"},
        {1e-6f, "0.000001"},
        {1e-7f, "1e-07"},
        {9.99e-7f, "9.99e-07"},
        {1e20f, "100000000000000000000"},
        {1e21f, "1e+21"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {-0.0f, "-0"},
        // No JSON form: written as a number every reader takes.
        {std::numeric_limits<float>::quiet_NaN(), "0"},
        {inf, "0"},
        {-inf, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatText(c.value), c.text) << "float " << c.value;
    }
}

// In double, 0.1 + 0.2 is a different value from 0.3 and needs 17 digits to say so. A writer that
// narrowed doubles to float would print 0.3 for both.
TEST(JsonWriter, WritesDoublesInTheirShortestForm) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.3, "0.3"},
        {0.1 + 0.2, "0.30000000000000004"},
        {86400000.0, "86400000"},
        {-1234.5678, "-1234.5678"},
        {1e20, "100000000000000000000"},
        {0.000001, "0.000001"},
        {1.5e-7, "1.5e-07"},
        {1e300, "1e+300"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {-std::numeric_limits<double>::infinity(), "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DoubleText(c.value), c.text) << "double " << c.value;
    }
}

TEST(JsonWriter, FloatsReadBackToTheSameBits) {
    // A spread of bit patterns over the whole finite range, positive and negative.
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 999983) {
        // The counter has 64 bits so that it can step past 0xffffffff and end the loop; a 32-bit
        // one would wrap round. The step gives about 4300 patterns.
        const auto pattern = static_cast<std::uint32_t>(bits);
        float value = 0;
        std::memcpy(&value, &pattern, sizeof value);
        // NaN and the infinities are written as 0, so they cannot come back as the same bits.
        if (!std::isfinite(value)) {
            continue;
        }
        const auto read = engine::FromJson<Scalars>(engine::ToJson(WithFloat(value)));
        ASSERT_TRUE(read) << read.error;
        // Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal.
        std::uint32_t readBits = 0;
        std::memcpy(&readBits, &read.value.f, sizeof readBits);
        ASSERT_EQ(readBits, pattern) << FloatText(value);
    }
}

TEST(JsonWriter, EscapesTextAndKeepsUnicode) {
    const struct {
        // A std::string with an explicit length can carry the NUL case; a plain C string would end
        // there. In the last case 0xff can never start a character and 0xc3 lacks its second byte,
        // so each becomes one U+FFFD.
        std::string text;
        const char* json;
    } cases[] = {
        {"金币 x 100", R"("金币 x 100")"},
        {"quote \" backslash \\ slash /", R"("quote \" backslash \\ slash /")"},
        {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
        {std::string("\x01\x1f\0", 3), R"("\u0001\u001f\u0000")"},
        {"\x7f 🧧", "\"\x7f 🧧\""},
        // Invalid UTF-8 cannot travel in JSON: each bad sequence becomes U+FFFD.
        {"a\xff"
         "b\xc3",
         "\"a\xef\xbf\xbd"
         "b\xef\xbf\xbd\""},
    };
    for (const auto& c : cases) {
        Scalars s;
        s.s = c.text;
        const std::string json = engine::ToJson(s);
        // s is the last field, so everything after its key is the value plus the closing brace.
        EXPECT_EQ(json.substr(json.find("\"s\":") + 4), std::string(c.json) + "}");
    }
}

}  // namespace
}  // namespace json_test
