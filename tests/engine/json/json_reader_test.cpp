/*
 * Checks what engine::FromJson makes of JSON text: the record read, the inputs refused and the
 * wording of the errors. Results are mostly compared as the text that engine::ToJson writes for
 * them, which covers each field of a record at once and needs no equality operator. The tests go
 * from round trips and number limits to wrong types, broken text and deep nesting. The last one
 * compares FromJson, which tries a one-pass reader first, with a reader that parses to a tree,
 * since the two must agree in value and in error.
 */
#include "engine/json/json_reader.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/json/json_writer.h"
#include "tests/engine/json/json_test_records.h"

namespace json_test {
namespace {

// Builds the very deep inputs; reserving the full length first keeps 100000 repeats to one
// allocation.
std::string Repeat(std::string_view part, std::size_t times) {
    std::string text;
    text.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

// The values are picked for what a writer and a reader could disagree on: a line break and quotes
// that need escapes, the limits of the integers, an empty list inside a list and a level that
// differs from its default.
TEST(JsonReader, ReadsBackWhatWasWritten) {
    Nested full;
    full.title = "金币\n\"塔\"";
    full.item = {"a", 1};
    full.list = {{"b", 2}, {"c", -3}};
    full.ids = {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    full.flags = {true, false, true};
    full.grid = {{1, 2}, {}, {3}};
    full.level = -1;

    const auto read = engine::FromJson<Nested>(engine::ToJson(full));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(engine::ToJson(read.value), engine::ToJson(full));

    const Scalars scalars{-1, std::numeric_limits<std::int64_t>::min(), 0.3f, 0.1, true, "文"};
    const auto again = engine::FromJson<Scalars>(engine::ToJson(scalars));
    ASSERT_TRUE(again) << again.error;
    EXPECT_EQ(again.value.i64, std::numeric_limits<std::int64_t>::min());
    // Compared exactly and not within a tolerance, so the writer has to put out enough digits to
    // get the same float back. The double below is held to the same.
    EXPECT_EQ(again.value.f, 0.3f);
    EXPECT_EQ(again.value.d, 0.1);
    EXPECT_EQ(again.value.s, "文");
}

TEST(JsonReader, IgnoresUnknownKeysAndKeepsDefaultsForMissingOnes) {
    const struct {
        const char* text;
        // The whole record written again, so the fields missing from the input appear with their
        // defaults, such as level 7. A null pointer means that just the title is checked.
        const char* rewritten;
    } cases[] = {
        {"{}", R"({"title":"untitled","item":{"name":"","count":0},"list":[],"ids":[],"flags":[],)"
               R"("grid":[],"level":7})"},
        {R"({"unknown":{"deep":[1,{"x":null}]},"Level":99,"level":3,"extra":"z"})",
         R"({"title":"untitled","item":{"name":"","count":0},"list":[],"ids":[],"flags":[],)"
         R"("grid":[],"level":3})"},
        // null reads like a missing key, also inside a list where it keeps its place.
        {R"({"title":null,"item":null,"list":[null,{"name":"n"}],"ids":[1,null,3],"level":null})",
         R"({"title":"untitled","item":{"name":"","count":0},"list":[{"name":"","count":0},)"
         R"({"name":"n","count":0}],"ids":[1,0,3],"flags":[],"grid":[],"level":7})"},
        // A nested record with some keys missing keeps its own defaults for those.
        {R"({"item":{"count":4},"list":[{},{"count":1,"other":[]}]})",
         R"({"title":"untitled","item":{"name":"","count":4},"list":[{"name":"","count":0},)"
         R"({"name":"","count":1}],"ids":[],"flags":[],"grid":[],"level":7})"},
        // Keys are case-sensitive and white space around tokens is allowed.
        {" \n{ \"TITLE\" : \"x\" , \"title\" : \"y\" }\t", nullptr},
    };
    for (const auto& c : cases) {
        const auto read = engine::FromJson<Nested>(c.text);
        ASSERT_TRUE(read) << c.text << ": " << read.error;
        if (c.rewritten != nullptr) {
            EXPECT_EQ(engine::ToJson(read.value), c.rewritten) << c.text;
        } else {
            EXPECT_EQ(read.value.title, "y");
        }
    }
}

// What counts is the value and not the notation: 5.0 and 1e3 are whole and fit an integer. In the
// last row -9.2233720368547758e18 is exactly -2^63, the smallest 64-bit integer, and so still
// fits.
TEST(JsonReader, AcceptsEveryJsonFormOfAFittingNumber) {
    const struct {
        const char* text;
        std::int32_t i32;
        std::int64_t i64;
        // The text is rounded to the nearest float: 0.30000001192092896 has to give the same value
        // as 0.3f.
        float f;
        // A double also takes integers beyond 64 signed bits, such as 18446744073709551615, and
        // numbers as small as 1e-320, which must not become 0.
        double d;
    } cases[] = {
        {R"({"i32":5.0,"i64":1e3,"f":3,"d":-7})", 5, 1000, 3.0f, -7.0},
        {R"({"i32":-2147483648,"i64":9223372036854775807,"f":1E-7,"d":18446744073709551615})",
         std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int64_t>::max(), 1e-7f,
         18446744073709551615.0},
        {R"({"i32":2147483647,"i64":-9223372036854775808,"f":3.4028235e38,"d":-0.0})",
         std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int64_t>::min(),
         std::numeric_limits<float>::max(), 0.0},
        {R"({"i32":-0,"i64":-9.2233720368547758e18,"f":0.30000001192092896,"d":1e-320})", 0,
         std::numeric_limits<std::int64_t>::min(), 0.3f, 1e-320},
    };
    for (const auto& c : cases) {
        const auto read = engine::FromJson<Scalars>(c.text);
        ASSERT_TRUE(read) << c.text << ": " << read.error;
        EXPECT_EQ(read.value.i32, c.i32) << c.text;
        EXPECT_EQ(read.value.i64, c.i64) << c.text;
        EXPECT_EQ(read.value.f, c.f) << c.text;
        // -0.0 and 0.0 compare equal, so the sign of a zero is not checked here.
        EXPECT_EQ(read.value.d, c.d) << c.text;
    }
}

struct TypeErrorCase {
    const char* text;
    // The complete message: the record's type name, the path to the value, the kind expected and
    // the kind found. Rewording a message in the reader means changing these tables too.
    const char* error;
};

// The caller names the record type, as it cannot be deduced from the cases; it also decides the
// type name that the messages start with.
template <class Record>
void ExpectTypeErrors(const std::vector<TypeErrorCase>& cases) {
    for (const auto& c : cases) {
        const auto read = engine::FromJson<Record>(c.text);
        EXPECT_FALSE(read) << c.text;
        EXPECT_EQ(read.error, c.error) << c.text;
        // A failed read hands back the defaults, not a half-read record.
        EXPECT_EQ(engine::ToJson(read.value), engine::ToJson(Record{})) << c.text;
    }
}

TEST(JsonReader, RefusesValuesOfTheWrongTypeNamingThePath) {
    // The integers are tried one step past their limits: 2147483648 is one above the largest
    // 32-bit value. 9.2233720368547758e18 is 2^63, one above the largest 64-bit value, though its
    // negative fits. For floats, 3.5e38 lies above the maximum of about 3.4028e38.
    ExpectTypeErrors<Scalars>({
        {R"({"i32":"5"})", "json_test.Scalars.i32: expected a 32-bit integer, found a string"},
        {R"({"i32":1.5})", "json_test.Scalars.i32: expected a 32-bit integer, found a fraction"},
        {R"({"i32":2147483648})",
         "json_test.Scalars.i32: expected a 32-bit integer, found a number out of range"},
        {R"({"i32":-2147483649})",
         "json_test.Scalars.i32: expected a 32-bit integer, found a number out of range"},
        {R"({"i32":3e9})",
         "json_test.Scalars.i32: expected a 32-bit integer, found a number out of range"},
        {R"({"i32":true})", "json_test.Scalars.i32: expected a 32-bit integer, found a boolean"},
        {R"({"i32":[1]})", "json_test.Scalars.i32: expected a 32-bit integer, found an array"},
        {R"({"i64":9223372036854775808})",
         "json_test.Scalars.i64: expected a 64-bit integer, found a number out of range"},
        {R"({"i64":9.2233720368547758e18})",
         "json_test.Scalars.i64: expected a 64-bit integer, found a number out of range"},
        {R"({"i64":-1e19})",
         "json_test.Scalars.i64: expected a 64-bit integer, found a number out of range"},
        {R"({"i64":0.5})", "json_test.Scalars.i64: expected a 64-bit integer, found a fraction"},
        {R"({"i64":{}})", "json_test.Scalars.i64: expected a 64-bit integer, found an object"},
        {R"({"f":"0.3"})", "json_test.Scalars.f: expected a 32-bit float, found a string"},
        {R"({"f":3.5e38})",
         "json_test.Scalars.f: expected a 32-bit float, found a number out of range"},
        {R"({"f":-1e300})",
         "json_test.Scalars.f: expected a 32-bit float, found a number out of range"},
        {R"({"d":false})", "json_test.Scalars.d: expected a number, found a boolean"},
        {R"({"b":1})", "json_test.Scalars.b: expected a boolean, found a number"},
        {R"({"b":"true"})", "json_test.Scalars.b: expected a boolean, found a string"},
        {R"({"s":5})", "json_test.Scalars.s: expected a string, found a number"},
        {R"({"s":["a"]})", "json_test.Scalars.s: expected a string, found an array"},
        {R"({"s":{"a":1}})", "json_test.Scalars.s: expected a string, found an object"},
        // Fields read before the bad one do not survive.
        {R"({"i32":4,"i64":5,"f":1,"d":2,"b":true,"s":0})",
         "json_test.Scalars.s: expected a string, found a number"},
    });
    // Indexes in a path count from 0, so the bad name in the fourth item is reported at list[3].
    // Paths go down through lists of lists as well: grid[1][1] is the second element of the second
    // row.
    ExpectTypeErrors<Nested>({
        {R"({"item":[]})", "json_test.Nested.item: expected an object, found an array"},
        {R"({"item":"x"})", "json_test.Nested.item: expected an object, found a string"},
        {R"({"item":{"count":"x"}})",
         "json_test.Nested.item.count: expected a 32-bit integer, found a string"},
        {R"({"list":{}})", "json_test.Nested.list: expected an array, found an object"},
        {R"({"list":"[]"})", "json_test.Nested.list: expected an array, found a string"},
        {R"({"list":[{},{},{},{"name":7}]})",
         "json_test.Nested.list[3].name: expected a string, found a number"},
        {R"({"list":[[]]})", "json_test.Nested.list[0]: expected an object, found an array"},
        {R"({"ids":[1,"2"]})",
         "json_test.Nested.ids[1]: expected a 32-bit integer, found a string"},
        {R"({"ids":[1,2.5]})",
         "json_test.Nested.ids[1]: expected a 32-bit integer, found a fraction"},
        {R"({"flags":[true,0]})", "json_test.Nested.flags[1]: expected a boolean, found a number"},
        {R"({"grid":[[1],[2,[3]]]})",
         "json_test.Nested.grid[1][1]: expected a 32-bit integer, found an array"},
        {R"({"grid":[1]})", "json_test.Nested.grid[0]: expected an array, found a number"},
        {R"({"level":"7"})", "json_test.Nested.level: expected a 32-bit integer, found a string"},
    });
}

// Two kinds of text are refused: broken JSON, such as a trailing comma, a leading zero or half of
// a surrogate pair, and valid JSON whose outermost value is not an object. The number 1e400 is in
// the list because it is too large even for a double.
TEST(JsonReader, RefusesTextThatIsNotAJsonObject) {
    const char* const texts[] = {
        "",
        " ",
        "{",
        R"({"i32":1)",
        R"({"i32":1,})",
        R"({"i32":})",
        R"({"i32":1}})",
        R"({"i32":1} x)",
        R"({"i32":1}{})",
        R"({'i32':1})",
        R"({i32:1})",
        R"({"i32":01})",
        R"({"i32":+1})",
        R"({"f":NaN})",
        R"({"f":Infinity})",
        R"({"f":.5})",
        R"({"s":"tab	inside"})",
        R"({"s":"\x"})",
        R"({"s":"\ud800"})",
        "{\"s\":\"\xff\"}",
        "{\"s\":\"a\0b\"}",
        R"({"d":1e400})",
        "nul",
        "null",
        "true",
        "5",
        R"("text")",
        "[]",
        R"([{"i32":1}])",
    };
    for (const char* text : texts) {
        const auto read = engine::FromJson<Scalars>(text);
        EXPECT_FALSE(read) << text;
        // Errors about the whole text have no path, so the type name is followed directly by the
        // colon.
        EXPECT_TRUE(read.error.starts_with("json_test.Scalars: ")) << text << ": " << read.error;
    }
    EXPECT_EQ(engine::FromJson<Scalars>("[]").error,
              "json_test.Scalars: expected an object, found an array");
    // The text is 8 bytes long and ends before its closing brace. Positions count from 1, so byte
    // 9 is the place just after the end.
    EXPECT_EQ(engine::FromJson<Scalars>(R"({"i32":1)").error,
              "json_test.Scalars: not valid JSON (at byte 9)");
}

// The text may hold private data that must not reach a log through an error. The word is therefore
// placed as a value, as a key, behind a syntax error and as the entire text. The parse messages of
// nlohmann::json include the last text read, so they cannot be passed on as they are.
TEST(JsonReader, ErrorsNeverQuoteTheText) {
    const char* const texts[] = {
        R"({"s":"hunter2","b":"hunter2"})", R"({"s":"hunter2")", R"({"s":"hunter2",hunter2})",
        R"({"hunter2":1,"i32":"hunter2"})", R"(hunter2)",
    };
    for (const char* text : texts) {
        const auto read = engine::FromJson<Scalars>(text);
        EXPECT_FALSE(read) << text;
        // Looks for the start of the word, so a message that quotes it cut short is found too.
        EXPECT_EQ(read.error.find("hunter"), std::string::npos) << read.error;
    }
}

TEST(JsonReader, RefusesDeepNestingWithoutCrashing) {
    // Deep enough to exhaust the stack of a reader that calls itself once per level.
    constexpr std::size_t kDeep = 100000;
    const std::string tooDeep = "json_test.Nested: nested deeper than 256 levels";
    // One message is expected for all of these, although some are unclosed and some start with an
    // array. So the depth has to be judged before the syntax and before the type of the outermost
    // value. The last text has 256 brackets inside an object, which makes 257 levels, the first
    // depth past the limit.
    const std::string texts[] = {
        Repeat("[", kDeep),
        Repeat("[", kDeep) + Repeat("]", kDeep),
        Repeat("{\"a\":", kDeep),
        "{\"list\":" + Repeat("[", kDeep) + Repeat("]", kDeep) + "}",
        // A deep value followed by a sibling key is the case that would copy it recursively.
        "{\"unknown\":" + Repeat("{\"a\":", kDeep) + "1" + Repeat("}", kDeep) + ",\"level\":2}",
        "{\"unknown\":" + Repeat("[", 256) + Repeat("]", 256) + "}",
    };
    for (const auto& text : texts) {
        // Shows just the start of the text on a failure, as most of them are hundreds of thousands
        // of bytes long.
        EXPECT_EQ(engine::FromJson<Nested>(text).error, tooDeep) << text.substr(0, 20);
    }
}

TEST(JsonReader, CountsDepthOnlyOutsideStrings) {
    // 255 levels under the top-level object, brackets and escaped quotes inside strings.
    const std::string brackets = Repeat("[{", 300) + "\\\"[";
    // The depth is 1 for the outer object, 254 for the nested ones and 1 for the list: exactly the
    // 256 that are allowed.
    const auto deepest = engine::FromJson<Nested>("{\"unknown\":" + Repeat("{\"a\":", 254) + "[\"" +
                                                  brackets + "\"]" + Repeat("}", 254) +
                                                  ",\"title\":\"" + brackets + "\",\"level\":2}");
    ASSERT_TRUE(deepest) << deepest.error;
    // The escape is decoded to a plain quote, so the title is one character shorter than its JSON
    // form.
    EXPECT_EQ(deepest.value.title, Repeat("[{", 300) + "\"[");
    EXPECT_EQ(deepest.value.level, 2);
}

// A tree that is already parsed skips the text stage, but the same rules hold: unknown keys such
// as "more" are ignored and the outermost value has to be an object.
TEST(JsonReader, ReadsFromAnAlreadyParsedValue) {
    const auto json = nlohmann::ordered_json::parse(R"({"name":"x","count":3,"more":[]})");
    const auto read = engine::FromJsonValue<Item>(json);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value.name, "x");
    EXPECT_EQ(read.value.count, 3);

    EXPECT_EQ(engine::FromJsonValue<Item>(json["more"]).error,
              "json_test.Item: expected an object, found an array");
    // A default-made value is null. As a field, null reads like a missing key, but as the whole
    // record it is refused.
    EXPECT_EQ(engine::FromJsonValue<Item>(nlohmann::ordered_json()).error,
              "json_test.Item: expected an object, found null");
}

// With no fields to fill, any key is unknown and ignored; the check that the value is an object
// remains.
TEST(JsonReader, ReadsARecordWithoutFieldsFromAnyObject) {
    EXPECT_TRUE(engine::FromJson<Empty>("{}"));
    EXPECT_TRUE(engine::FromJson<Empty>(R"({"a":1,"b":[{}]})"));
    EXPECT_FALSE(engine::FromJson<Empty>("[]"));
}

}  // namespace
}  // namespace json_test

namespace json_test {
namespace {

// A record of two strings. The default "unset" makes a status that was missing or null
// distinguishable from one that was read as an empty string.
struct Letter {
    std::string status = "unset";
    std::string msg;

    // Ties each JSON key to the member it fills; a member left out here would be neither read nor
    // written.
    static constexpr auto Fields = engine::JsonFields(engine::JsonField("status", &Letter::status),
                                                      engine::JsonField("msg", &Letter::msg));
};

// What the full reader alone makes of `text`: parse to a tree, then read the tree.
template <class Record>
engine::JsonResult<Record> FullRead(const std::string& text) {
    nlohmann::ordered_json json;
    std::string error;
    // The type name goes into the parse, as its errors start with it. On failure the record is a
    // default one, like the one FromJson hands back, so that failed reads can be compared too.
    if (!engine::detail::ParseJson(text, engine::TypeName<Record>(), json, error)) {
        return {Record{}, error};
    }
    return engine::FromJsonValue<Record>(json);
}

// FromJson tries the one-pass reader first; whatever it reads must equal the full reader's.
template <class Record>
void ExpectSameAsFullReader(const std::string& text) {
    const auto quick = engine::FromJson<Record>(text);
    const auto full = FullRead<Record>(text);
    // Success, error text and value are compared one by one. The value is compared after a failure
    // as well, where a half-filled record left by the one-pass reader would show.
    EXPECT_EQ(static_cast<bool>(quick), static_cast<bool>(full)) << text;
    EXPECT_EQ(quick.error, full.error) << text;
    EXPECT_EQ(engine::ToJson(quick.value), engine::ToJson(full.value)) << text;
}

}  // namespace

TEST(JsonReader, TheOnePassReaderAgreesWithTheFullReader) {
    // 300 levels are past the limit of 256, so a one-pass reader that skips unknown values must
    // not skip this one and accept the text.
    const std::string deep = Repeat("[", 300) + Repeat("]", 300);
    // Besides ordinary texts, these hold what a shortcut could treat differently: keys given
    // twice, a key written with an escape, a byte-order mark, text after the object, and faults
    // inside values that belong to unknown keys and are not stored.
    const std::vector<std::string> letters = {
        R"({"status":"success","msg":"{\"level\":3,\"nickName\":\"小明\"}"})",
        R"(  { "msg" : "a\\b\/c\n\t\r\b\f" , "status":"x" }  )",
        R"({"msg":"\u00e9\u4e2d\ud83d\ude00"})",
        R"({"msg":"first","msg":"last"})",
        R"({"other":"ignored","status":"s"})",
        R"({"other":{"deep":[1,-2.5e3,true,null,{}]},"status":"s"})",
        R"({"status":null,"msg":"m"})",
        R"({"status":5})",
        R"({})",
        R"({"status":"s"} trailing)",
        R"({"status":"s",})",
        R"({"msg":"\ud83d"})",
        R"({"msg":"\x"})",
        R"({"st\u0061tus":"escaped key"})",
        R"({"other":1e999,"status":"s"})",
        R"({"other":01,"status":"s"})",
        "{\"msg\":\"tab\there\"}",
        "{\"msg\":\"\xff\"}",
        "\xef\xbb\xbf{\"msg\":\"after a byte-order mark\"}",
        R"({"other":)" + deep + R"(,"status":"s"})",
        R"([])",
        R"({"status":"unterminated)",
        "",
    };
    for (const std::string& text : letters) {
        ExpectSameAsFullReader<Letter>(text);
    }
    // The numbers sit where conversions could differ. 16777217 is 2^24 + 1, which a float cannot
    // hold and has to round; 1e-50 is too small for a float; 5e-324 is at the very bottom of the
    // doubles and 1e309 is past their top.
    const std::vector<std::string> scalars = {
        R"({"i32":-2147483648,"i64":9223372036854775807,"f":3.4028234e38,"d":-0.0,"b":true,"s":""})",
        R"({"i32":2147483648})",
        R"({"i32":5.0,"i64":-5e0})",
        R"({"i32":1.5})",
        R"({"i64":9223372036854775808})",
        R"({"i64":-9223372036854775809})",
        R"({"f":3.5e38})",
        R"({"f":16777217,"d":123456789012345678})",
        R"({"f":1e-50,"d":5e-324})",
        R"({"d":1e309})",
        R"({"b":1})",
        R"({"b":"true"})",
        R"({"s":7})",
        R"({"i32":-})",
        R"({"i32":+1})",
        R"({"d":.5})",
        R"({"d":1.})",
        R"({"d":1e})",
        R"({"i32":1,"i32":2})",
        R"({"b":false,"b":null})",
    };
    for (const std::string& text : scalars) {
        ExpectSameAsFullReader<Scalars>(text);
    }
    // Covers records inside records and lists: fields out of order, null in different places, a
    // key repeated in an inner record, and errors that need a path with indexes, which the quick
    // reader has to match word for word.
    const std::vector<std::string> nested = {
        R"({"title":"t","item":{"name":"n","count":2},"list":[{"name":"a"},null,{"count":3}],"ids":[1,2,3],"flags":[true,false,null],"grid":[[1],[],[2,3]],"level":9})",
        R"({"level":1,"title":"out of order","ids":[]})",
        R"({"item":null,"list":null,"grid":[null,[null]]})",
        R"({"item":[]})",
        R"({"list":{}})",
        R"({"ids":[1,"2"]})",
        R"({"ids":[1,]})",
        R"({"grid":[[1,2],[3,4.5]]})",
        R"({"item":{"name":"a","name":"b"}})",
        R"({"item":{"unknown":[[[]]],"count":-1}})",
        R"({"grid":)" + deep + "}",
    };
    for (const std::string& text : nested) {
        ExpectSameAsFullReader<Nested>(text);
    }
    // For a record without fields the quick reader has nothing to store, but it still has to tell
    // a valid object from a list or from a broken one.
    for (const char* text : {"{}", R"({"a":1,"b":[{}]})", "[]", R"({"a":})"}) {
        ExpectSameAsFullReader<Empty>(text);
    }
    // The usual answers are read in one pass, not handed on.
    Letter letter;
    Scalars scalar;
    Nested nest;
    // Needed because a one-pass reader that declined every text would pass the comparisons above:
    // FromJson would then use the full reader for both sides. The first text of each list is the
    // one checked, so it has to stay one that the quick reader can take.
    EXPECT_TRUE(engine::detail::ReadDirectRecord(letters[0], letter));
    EXPECT_TRUE(engine::detail::ReadDirectRecord(scalars[0], scalar));
    EXPECT_TRUE(engine::detail::ReadDirectRecord(nested[0], nest));
}

}  // namespace json_test
