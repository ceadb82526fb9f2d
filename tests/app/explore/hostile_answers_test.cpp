// The table of broken answers: a mutation changes the field at its path in every answer of its
// API id that has it (nested records, every element of a list), leaves other ids and answers
// without the field alone, and builds long texts and long lists; every case of the table names
// real fields of real calls. The picture bomb is a PNG the image decoder takes whole.
#include "app/explore/hostile_answers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "app/explore/picture_bomb.h"
#include "engine/ui/image_decode.h"
#include "wire/api_calls.h"

namespace {

using Json = nlohmann::ordered_json;

Json Mutated(std::vector<app::Mutation> mutations, std::string_view id, const std::string& answer) {
    const auto changed = app::MutateAnswer(mutations, id, answer);
    return changed ? Json::parse(*changed) : Json();
}

TEST(HostileAnswers, AMutationChangesItsFieldWhereverThePathLeads) {
    const std::string rank =
        R"({"myRank": 3, "rankItems": [{"nickName": "a", "level": 1}, {"nickName": "b"}]})";
    const struct {
        const char* what;
        app::Mutation mutation;
        const char* pointer;  // where to look afterwards
        Json expected;
    } cases[] = {
        {"a field", {"rank", "myRank", app::Put::Json, "-1"}, "/myRank", -1},
        {"every element",
         {"rank", "rankItems[].nickName", app::Put::Text, "\u540d", 2},
         "/rankItems/1/nickName",
         "\u540d\u540d"},
        {"text appended",
         {"rank", "rankItems[].nickName", app::Put::Append, "x", 3},
         "/rankItems/0/nickName",
         "axxx"},
        {"a list of copies",
         {"rank", "rankItems", app::Put::Repeat, "{}", 4},
         "/rankItems/3/nickName",
         "a"},
        {"a wrong type", {"rank", "rankItems", app::Put::Json, "7"}, "/rankItems", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json changed = Mutated({c.mutation}, "rank", rank);
        ASSERT_FALSE(changed.is_null());
        EXPECT_EQ(changed.at(Json::json_pointer(c.pointer)), c.expected);
    }
    EXPECT_EQ(Mutated({{"rank", "rankItems", app::Put::Repeat, "{}", 5000}}, "rank", rank)
                  .at("rankItems")
                  .size(),
              5000u);
}

TEST(HostileAnswers, OtherCallsAndAnswersWithoutTheFieldAreLeftAlone) {
    const std::vector<app::Mutation> level = {{"levelup", "level", app::Put::Json, "2147483647"}};
    EXPECT_FALSE(app::MutateAnswer(level, "login", R"({"level": 3})"));
    EXPECT_FALSE(app::MutateAnswer(level, "levelup", R"({"money": 3})"));
    EXPECT_FALSE(app::MutateAnswer(level, "levelup", "not json"));
    const std::vector<app::Mutation> nested = {
        {"login", "signInData.signInDays", app::Put::Json, "-1"}};
    EXPECT_FALSE(app::MutateAnswer(nested, "login", R"({"signInData": 4})"));
    EXPECT_EQ(Mutated(nested, "login", R"({"signInData": {"signInDays": 4}})")
                  .at("signInData")
                  .at("signInDays"),
              -1);
}

TEST(HostileAnswers, EveryCaseNamesRealCallsAndIsNamedOnce) {
    std::set<std::string_view> names;
    for (const app::HostileCase& hostile : app::HostileCases()) {
        SCOPED_TRACE(std::string(hostile.name));
        EXPECT_TRUE(names.insert(hostile.name).second);
        EXPECT_TRUE(!hostile.mutations.empty() || hostile.avatars != app::AvatarFault::None);
        for (const app::Mutation& mutation : hostile.mutations) {
            EXPECT_TRUE(wire::api::IsApiId(mutation.id)) << mutation.id;
            if (mutation.put == app::Put::Json) {
                EXPECT_FALSE(Json::parse(mutation.value, nullptr, false).is_discarded())
                    << mutation.value;
            }
        }
    }
}

TEST(PictureBomb, DecodesToTheSizeItAnnouncesFromAFewBytes) {
    for (const int depth : {1, 8}) {
        SCOPED_TRACE(depth);
        const std::string png = app::PictureBombPng({640, 480, depth});
        ASSERT_FALSE(png.empty());
        std::string error;
        const auto picture = engine::DecodeImage(
            {reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(picture->width, 640);
        EXPECT_EQ(picture->height, 480);
    }
    // The real one is only read for its header here: decoding it is what the game must refuse.
    const std::string bomb = app::PictureBombPng({});
    EXPECT_LT(bomb.size(), 1024u * 1024u);
    ASSERT_GT(bomb.size(), 24u);
    EXPECT_EQ(bomb.substr(12, 4), "IHDR");
    EXPECT_EQ(static_cast<unsigned char>(bomb[16 + 2]), 0x4E);  // 20,000 = 0x00004E20
    EXPECT_EQ(static_cast<unsigned char>(bomb[16 + 3]), 0x20);
}

}  // namespace
