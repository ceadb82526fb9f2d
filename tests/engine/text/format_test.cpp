/*
 * Checks the {index,alignment:format} patterns that Format fills from a list of values, and the
 * Value type that carries those arguments. Tables of pattern, arguments and expected text run
 * through one helper, grouped by default text, alignment, numeric formats, escapes and malformed
 * input. A placeholder that cannot be parsed or filled is copied to the output as it stands.
 */
#include "engine/text/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <type_traits>

namespace engine {
namespace {

enum class Fruit { Apple = 1, Pear = 2 };

// Declared after the header, so a template there can find it only through the namespace of its
// argument; keep it in the same namespace as Fruit.
std::string_view EnumName(Fruit fruit) {
    return fruit == Fruit::Apple ? "Apple" : "Pear";
}

enum class Unnamed { A };

// Having an EnumName is what sets the two enums apart: without one, an enum is refused at compile
// time.
static_assert(std::is_convertible_v<Fruit, Value>);
static_assert(!std::is_convertible_v<Unnamed, Value>);

struct FormatCase {
    const char* pattern;
    ValueList args;
    const char* expected;
};

void ExpectAll(const std::vector<FormatCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(Format(c.pattern, c.args), c.expected) << "pattern \"" << c.pattern << '"';
    }
}

TEST(FormatTest, FillsPlaceholdersWithDefaultTextForms) {
    ExpectAll({
        {"{0}", {5}, "5"},
        {"{0} and {1}", {"a", 2.5f}, "a and 2.5"},
        {"{1}{0}{1}", {1, 2}, "212"},
        {"no placeholders", {1}, "no placeholders"},
        {"{0}", {std::numeric_limits<std::int64_t>::max()}, "9223372036854775807"},
        {"{0}", {0.1f}, "0.1"},
        {"{0}", {0.1}, "0.1"},
        {"{0}", {1.0 / 3.0}, "0.333333333333333"},
        {"{0}/{1}", {true, false}, "True/False"},
        {"[{0}]", {""}, "[]"},
        {"{0}", {Fruit::Pear}, "Pear"},
    });
}

// The width counts characters, not bytes: 万 takes three bytes in UTF-8 yet still gets two spaces
// in {0,3}. A negative width pads on the right, and text longer than the width is not cut.
TEST(FormatTest, AlignsToCharacterCounts) {
    ExpectAll({
        {"{0,5}|", {42}, "   42|"},
        {"{0,-5}|", {42}, "42   |"},
        {"{0,2}", {12345}, "12345"},
        {"{0,6:0.0}", {1.25f}, "   1.3"},
        {"{0 , -4 }|", {7}, "7   |"},
        {"{0,3}", {"万"}, "  万"},
    });
}

// -0.001 rounds to zero at two decimals and loses its sign. Text, bool and enum values ignore the
// format, so Fruit::Apple with 00 prints its name and not 01.
TEST(FormatTest, AppliesNumericFormatsToNumbersOnly) {
    ExpectAll({
        {"{0:00}", {5}, "05"},
        {"{0:00}", {-5}, "-05"},
        {"{0:00}:{1:00}", {3, 7}, "03:07"},
        {"{0:0.0}万", {12.3f}, "12.3万"},
        {"{0:0.00}", {-0.001f}, "0.00"},
        {"{0:#,##0}", {std::int64_t{1234567}}, "1,234,567"},
        {"{0:00}", {"ab"}, "ab"},
        {"{0:00}", {true}, "True"},
        {"{0:00}", {Fruit::Apple}, "Apple"},
    });
}

TEST(FormatTest, EscapedBracesAreLiteral) {
    ExpectAll({
        {"{{0}}", {5}, "{0}"},
        {"{{{0}}}", {7}, "{7}"},
        {"a}b", {}, "a}b"},
        {"a{", {}, "a{"},
    });
}

// In {x{0} only the opening brace and the x are copied as text; the scan goes on from there and
// still fills the {0} inside.
TEST(FormatTest, MalformedOrUnfilledPlaceholdersAreCopied) {
    ExpectAll({
        {"{a}", {1}, "{a}"},
        {"{0", {1}, "{0"},
        {"{-1}", {1}, "{-1}"},
        {"{0,}", {1}, "{0,}"},
        {"{0,x}", {1}, "{0,x}"},
        {"{}", {1}, "{}"},
        {"{ 0}", {1}, "{ 0}"},
        {"{0:00", {1}, "{0:00"},
        {"{x{0}", {1}, "{x1"},
        {"{99999999999999999999}", {1}, "{99999999999999999999}"},
        {"{0,1000000}", {1}, "{0,1000000}"},
        {"{1}", {1}, "{1}"},
        {"{0}", {}, "{0}"},
        {"<{1,5:00}>", {1}, "<{1,5:00}>"},
    });
}

TEST(ValueTest, KeepsKindAndData) {
    EXPECT_EQ(Value(5).Kind(), ValueKind::Int32);
    EXPECT_EQ(Value(std::int64_t{5}).Kind(), ValueKind::Int64);
    EXPECT_EQ(Value(5.0f).Kind(), ValueKind::Float);
    EXPECT_EQ(Value(5.0).Kind(), ValueKind::Double);
    EXPECT_EQ(Value(true).Kind(), ValueKind::Bool);
    EXPECT_EQ(Value("x").Kind(), ValueKind::Text);
    EXPECT_EQ(Value(std::string_view("x")), Value(std::string("x")));
    // A null C string counts as empty text, and so does a default Value.
    EXPECT_EQ(Value(static_cast<const char*>(nullptr)), Value(""));
    EXPECT_EQ(Value(), Value(""));

    const Value pear = Fruit::Pear;
    EXPECT_EQ(pear.Kind(), ValueKind::Enum);
    EXPECT_EQ(std::get<EnumValue>(pear.Data()), (EnumValue{"Pear", 2}));
}

}  // namespace
}  // namespace engine
