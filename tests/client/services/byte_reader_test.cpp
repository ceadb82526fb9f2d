/*
 * Feeds small texts and two fixture files through ByteReader and checks the key and value pairs
 * that come out, one parsing rule per case. Parse wraps in-memory text, Fixture loads raw bytes
 * from disk, and both end in ReadDictionary. One test steps through ReadLine by hand instead,
 * because the handling of line ends shows there and not in the finished table.
 */
#include "client/services/byte_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAreArray;

namespace {

// The span views the bytes of text in place, so text has to stay alive until ReadDictionary
// returns.
StringTable Parse(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return ByteReader(std::span<const std::uint8_t>(bytes, text.size())).ReadDictionary();
}

std::vector<std::uint8_t> Fixture(const std::string& name) {
    std::ifstream in(std::string(IDLETOWER_TEST_FIXTURES) + "/strings/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// file holds the input text itself, not a path. Being a C string, it ends at its first zero byte,
// so a case cannot contain one.
struct LineCase {
    const char* file;
    std::vector<std::pair<std::string, std::string>> table;

    // gtest finds this friend through its argument type and prints the input quoted and escaped,
    // so a failure shows line ends and control bytes.
    friend void PrintTo(const LineCase& c, std::ostream* out) {
        *out << ::testing::PrintToString(std::string(c.file));
    }
};

class StringTableLines : public ::testing::TestWithParam<LineCase> {};

}  // namespace

TEST_P(StringTableLines, Parse) {
    EXPECT_THAT(Parse(GetParam().file), UnorderedElementsAreArray(GetParam().table));
}

// A run of separators counts as one ("a==b" gives b), but a later one belongs to the value
// ("a=b=c" gives "b=c"). "a=" is dropped while "a= " gives an empty value, so presence is judged
// before trimming. A leading space turns "//a" into a key, whereas a tab and a control byte before
// it do not.
INSTANTIATE_TEST_SUITE_P(
    Rules, StringTableLines,
    ::testing::Values(LineCase{"a=b", {{"a", "b"}}}, LineCase{"  a  =  b  ", {{"a", "b"}}},
                      LineCase{"a==b", {{"a", "b"}}}, LineCase{"a=b=c", {{"a", "b=c"}}},
                      LineCase{"=a", {}}, LineCase{"a=", {}}, LineCase{"a= ", {{"a", ""}}},
                      LineCase{"no separator", {}}, LineCase{"==a=b", {{"a", "b"}}},
                      LineCase{"a=1\na=2", {{"a", "2"}}}, LineCase{"//a=b", {}},
                      LineCase{" //a=b", {{"//a", "b"}}}, LineCase{"\t\x01//a=b", {}},
                      LineCase{"a=one\\ntwo", {{"a", "one\ntwo"}}}, LineCase{"a=\\", {{"a", "\\"}}},
                      LineCase{"\xe3\x80\x80键\xe3\x80\x80=\xc2\xa0值\xe3\x80\x80", {{"键", "值"}}},
                      LineCase{"a=b\r\nc=d\r\n\r\ne=f", {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
                      LineCase{"a=b\rc=d", {{"a", "b"}, {"c", "d"}}},
                      LineCase{"a=last line without end", {{"a", "last line without end"}}},
                      LineCase{"x={0}个", {{"x", "{0}个"}}}, LineCase{"", {}},
                      LineCase{"\n\n\r\n", {}}));

TEST(ByteReader, ReadsLinesAndTheirEnds) {
    const std::string text = "one\r\n\r\ntwo\n";
    ByteReader reader(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(reader.ReadLine(), "one");
    EXPECT_EQ(reader.ReadLine(false), "") << "the LF of CR LF is left for the next call";
    // This call starts at the second CR and leaves its LF too; the default ReadLine then passes
    // over that empty line and returns "two".
    EXPECT_EQ(reader.ReadLine(false), "");
    EXPECT_EQ(reader.ReadLine(), "two");
    EXPECT_FALSE(reader.canRead());
    EXPECT_EQ(reader.ReadLine(), std::nullopt);
    EXPECT_FALSE(ByteReader({}).canRead());
}

TEST(ByteReader, AByteOrderMarkStaysInTheFirstKey) {
    const auto bytes = Fixture("bom.txt");
    // Entries come in byte order, so "b" precedes the key that starts with 0xEF. The literal is
    // split because "a" would otherwise be read as another hex digit of the escape.
    EXPECT_THAT(ByteReader(bytes).ReadDictionary(), ElementsAre(Pair("b", "2"), Pair("\xef\xbb\xbf"
                                                                                     "a",
                                                                                     "1")));
}

TEST(ByteReader, InvalidUtf8BecomesReplacementCharacters) {
    const auto bytes = Fixture("invalid_utf8.txt");
    EXPECT_THAT(ByteReader(bytes).ReadDictionary(),
                ElementsAre(Pair("bad", "x\xef\xbf\xbdy"), Pair("good", "好")));
}

TEST(ByteReader, EmptyInputGivesAnEmptyTable) {
    EXPECT_THAT(Parse(""), IsEmpty());
}
