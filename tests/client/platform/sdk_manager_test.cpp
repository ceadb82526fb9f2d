/*
 * Runs SDKManager against a scripted host and checks both directions of their traffic. Outgoing
 * calls are recorded by the host and compared by name and arguments; incoming answers are posted
 * as messages to the object named "SDKManager" and take effect in the step that follows. Ad
 * requests leave a handler waiting between the two, so the order of request, answer and further
 * request decides who is called. The video handlers write into one shared list, tagged with the
 * requester's name. The Model beside the manager supplies the player's id and holds the cool-down.
 */
#include "client/platform/sdk_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/model/model.h"
#include "host/scripted_host.h"
#include "support/world_fixture.h"

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

namespace {

struct SDKManagerTest : ::testing::Test {
    test::WorldFixture world;
    host::ScriptedHost* host = nullptr;
    SDKManager* sdk = nullptr;
    Model* model = nullptr;
    std::vector<std::string> ids;

    SDKManagerTest() {
        auto scripted = std::make_unique<host::ScriptedHost>();
        // The pointer is taken before the move, after which the world owns the host; the fixture
        // only looks at it.
        host = scripted.get();
        world->SetHost(std::move(scripted));
        // The name matters: HostAnswers addresses its messages to it.
        auto& services = world->CreateObject("SDKManager");
        sdk = &services.AddComponent<SDKManager>();
        model = &services.AddComponent<Model>();
        model->Init(1, 0, 0, 3600);
        model->GetPlayer()->SetPlayerId("p-42");
        model->GetPlayer()->SetADCDConfig(30);
        world.Step();
    }

    // `who` is copied into the handler, which is called long after this function has returned. An
    // entry reads like "first:" followed by the ad id.
    SDKManager::VideoHandler Record(std::string who) {
        return [this, who](const std::string& id) { ids.push_back(who + ":" + id); };
    }

    // Gives "" when the host was never called, so that the caller's comparison fails normally. A
    // call that was made must have a string as its first argument, otherwise `at` or `std::get`
    // throws.
    std::string LastArgument(std::string_view method) {
        const auto calls = host->CallsTo(method);
        return calls.empty() ? "" : std::get<std::string>(calls.back().arguments.at(0));
    }

    // An empty optional stands for a callback that brings no text. The step is part of the helper
    // because the message is only posted, not handled, by the line before it.
    void HostAnswers(const char* method, std::optional<std::string> text) {
        world->PostHostMessage({"SDKManager", method, std::move(text)});
        world.Step();
    }
};

}  // namespace

TEST_F(SDKManagerTest, AVideoRequestCarriesTheAdDataInOrder) {
    sdk->PlayVideoAd(AdType::Gold, Record("h"));
    const std::string json = LastArgument("playVideoAd");
    // MatchesRegex has to match the whole string, so an extra field or another order of fields
    // fails.
    EXPECT_THAT(json, MatchesRegex(R"(\{"playerId":"p-42","adId":"[0-9a-f-]{36}","adType":3\})"));
    // The text `"adId":"` is 8 characters long, so adding 8 lands on the first character of the
    // id, and 36 is the id's length. This ties the id that was sent to the one AdId() reports.
    EXPECT_EQ(json.substr(json.find("\"adId\":\"") + 8, 36), sdk->AdId());
}

TEST_F(SDKManagerTest, AFailKeepsTheHandlerForTheNextSuccess) {
    int failures = 0;
    sdk->PlayVideoAd(AdType::RedRain, Record("h"), [&] { ++failures; });
    HostAnswers("PlayVideoCallBack", "Fail");
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(failures, 1) << "the requester hears of it";
    EXPECT_LE(model->GetPlayer()->ADCDTimes(), 0) << "a failed video starts no cool-down";
    // A text other than "Fail" counts as success. The first "done" uses up the handler and the
    // second finds none, so only one id is recorded.
    HostAnswers("PlayVideoCallBack", "done");
    HostAnswers("PlayVideoCallBack", "done");
    EXPECT_THAT(ids, ElementsAre("h:" + sdk->AdId()));
    // Two lines for three answers: the "Fail" is not logged this way, while the success that found
    // no handler is.
    EXPECT_EQ(world.log->Count(engine::LogLevel::Info, "视频回调"), 2);
}

TEST_F(SDKManagerTest, ANewRequestReplacesTheWaitingOne) {
    sdk->PlayVideoAd(AdType::Shake, Record("first"));
    sdk->PlayVideoAd(AdType::Shake, Record("second"));
    HostAnswers("PlayVideoCallBack", "ok");
    EXPECT_THAT(ids, ElementsAre("second:" + sdk->AdId()));
}

// A request replaced before its video ended would hold whatever it holds (the rain's mask) for
// ever: it hears of the replacement once, unless a "Fail" told it already.
TEST_F(SDKManagerTest, AReplacedRequestHearsOfItOnceUnlessAFailToldIt) {
    // Both rounds end with one failure, by different ways: in the first the replacing request
    // reports it, in the second the "Fail" has done so and the replacement must stay quiet.
    for (const bool failedFirst : {false, true}) {
        SCOPED_TRACE(failedFirst ? "a Fail came first" : "no answer came");
        int failures = 0;
        sdk->PlayVideoAd(AdType::RedRain, Record("rain"), [&] { ++failures; });
        if (failedFirst) {
            HostAnswers("PlayVideoCallBack", "Fail");
        }
        sdk->PlayVideoAd(AdType::LevelUp, Record("double"));
        EXPECT_EQ(failures, 1);
        // Replaces a request that has no failure handler, and shows that the rain's is not called
        // again by a later replacement.
        sdk->PlayVideoAd(AdType::LevelUp, Record("double again"));
        HostAnswers("PlayVideoCallBack", "ok");
        EXPECT_EQ(failures, 1) << "told once, and never of a video that was not its own";
        EXPECT_THAT(ids, ElementsAre("double again:" + sdk->AdId()));
        // The next round runs on the same fixture and expects a list of one.
        ids.clear();
    }
}

TEST_F(SDKManagerTest, EverySuccessfulVideoRestartsTheSharedCoolDown) {
    // No video was requested before this answer, so the cool-down depends on the success alone and
    // not on a waiting handler.
    HostAnswers("PlayVideoCallBack", "ok");
    // Restarted at 30 s, then counted down by the rest of that frame.
    EXPECT_NEAR(model->GetPlayer()->ADCDTimes(), 30, 0.1);
}

TEST_F(SDKManagerTest, FullScreenAnswers) {
    std::vector<std::string> skips;
    // Only the exact text "true" means skip; the upper-case form already counts as watched.
    const struct {
        const char* answer;
        const char* expected;
    } cases[] = {{"true", "skip"}, {"TRUE", "watched"}, {"x", "watched"}};
    for (const auto& c : cases) {
        sdk->PlayFullScreenAd([&](bool skip) { skips.push_back(skip ? "skip" : "watched"); });
        HostAnswers("PlayFullScreenCallBack", "Fail");
        // `c` refers into the array, so the pointer difference is the row's index, which is also
        // the number of handlers called so far: in the third round it is 2.
        EXPECT_EQ(skips.size(), static_cast<std::size_t>(&c - cases)) << "Fail calls nothing";
        HostAnswers("PlayFullScreenCallBack", c.answer);
        EXPECT_EQ(skips.back(), c.expected) << c.answer;
    }
    HostAnswers("PlayFullScreenCallBack", "true");
    EXPECT_EQ(skips.size(), 3u) << "no handler waits any more";
    // Three answers plus the late "true" make 4; the three "Fail" answers add no such line.
    EXPECT_EQ(world.log->Count(engine::LogLevel::Info, "全屏视频回调"), 4);
}

TEST_F(SDKManagerTest, InterstitialAndFeedAds) {
    int closed = 0;
    sdk->PlayInteractionAd([&] { ++closed; });
    HostAnswers("PlayInteractionCallBack", std::nullopt);
    // The first callback used up the handler, so the repeated one must not count again.
    HostAnswers("PlayInteractionCallBack", std::nullopt);
    EXPECT_EQ(closed, 1);
    sdk->PlayFeedAd();
    sdk->CloseFeedAd();
    EXPECT_EQ(world.log->Count(engine::LogLevel::Info, "PlayFeedAd"), 1);
    EXPECT_EQ(host->CallsTo("showFeedAd").size(), 1u);
    EXPECT_EQ(host->CallsTo("closeFeedAd").size(), 1u);
}

TEST_F(SDKManagerTest, CallsWithResults) {
    // Until an answer is scripted, the host's result reads as false here and as an empty string
    // for the install data below.
    EXPECT_FALSE(sdk->isWAppInstalled());
    host->AnswerBool("isWAppInstalled", true);
    EXPECT_TRUE(sdk->isWAppInstalled());
    EXPECT_EQ(sdk->GetInstallData(), "");
    host->AnswerString("getInstallData", R"({"playerId":"inviter"})");
    EXPECT_EQ(sdk->GetInstallData(), R"({"playerId":"inviter"})");
}

TEST_F(SDKManagerTest, EventReportsUseTheHostsNamesAndArguments) {
    // Drops the calls recorded while the fixture was set up, since ElementsAre compares the
    // complete list in order.
    host->Clear();
    sdk->WLogin();
    // Takes no argument: the "p-42" the host receives is the player id set in the Model.
    // SDKRegister below passes on its own argument instead.
    sdk->SDKLogin();
    sdk->SDKRegister("p-7");
    sdk->ShareSuccess(R"(shareId={"playerId":"inviter"},playerId=p-7)");
    sdk->LevelUp(12);
    sdk->WithDraw(0.3f);
    sdk->ShakeShake(2);
    sdk->RedRain();
    sdk->OnlineReward(150.5f);
    sdk->FlyReward("Rmb");
    sdk->SignDay();
    sdk->Share(2, R"({"playerId":"p-42"})");
    sdk->UpShare("TimeLine");
    using host::HostCall;
    EXPECT_THAT(
        host->Calls(),
        ElementsAre(HostCall{"wLogin", {}}, HostCall{"SDKLogin", {std::string("p-42")}},
                    HostCall{"SDKRegister", {std::string("p-7")}},
                    HostCall{"shareSuccess",
                             {std::string(R"(shareId={"playerId":"inviter"},playerId=p-7)")}},
                    HostCall{"levelUp", {std::int32_t{12}}}, HostCall{"withDraw", {0.3f}},
                    HostCall{"shake", {std::int32_t{2}}}, HostCall{"redRain", {}},
                    HostCall{"onlineReward", {150.5f}}, HostCall{"flyReward", {std::string("Rmb")}},
                    HostCall{"signDay", {}},
                    HostCall{"share", {std::int32_t{2}, std::string(R"({"playerId":"p-42"})")}},
                    HostCall{"upShare", {std::string("TimeLine")}}));
}

TEST_F(SDKManagerTest, TheModelsLevelUpAnswersAreReported) {
    host->Clear();
    // The fixture does not set this callback itself; it has to be in place once the components
    // have started. The assertion stops the test before an unset one would be called.
    ASSERT_TRUE(model->onLevelUpReport);
    model->onLevelUpReport(6);
    EXPECT_THAT(host->Calls(), ElementsAre(host::HostCall{"levelUp", {std::int32_t{6}}}));
}
