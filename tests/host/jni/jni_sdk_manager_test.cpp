// The game's own bridge service, driven through a real JVM: what the scripted host's tests show
// holds across JNI too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "client/model/model.h"
#include "client/platform/sdk_manager.h"
#include "host/jni/jni_host.h"
#include "stand_in.h"
#include "support/world_fixture.h"
#include "test_jvm.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

namespace {

// Puts the game's service on top of the JNI host. The object has to be called "SDKManager", since
// that is the name the Java callbacks address. The service and the model share this object and
// belong to the world, so their pointers are valid as long as it is.
struct JniSDKManagerTest : ::testing::Test {
    JNIEnv* env = test::TestJniEnv();
    std::optional<test::StandIn> activity;
    test::WorldFixture world;
    SDKManager* sdk = nullptr;
    Model* model = nullptr;
    std::vector<std::string> ids;

    void SetUp() override {
        ASSERT_NE(env, nullptr) << "no JVM";
        activity.emplace(env);
        world->SetHost(
            std::make_unique<host::JniHost>(*world, test::TestJvm(), activity->Object()));
        auto& services = world->CreateObject("SDKManager");
        sdk = &services.AddComponent<SDKManager>();
        model = &services.AddComponent<Model>();
        model->Init(1, 0, 0, 3600);
        model->GetPlayer()->SetPlayerId("p-42");
        // The cool-down length that the tests below expect to find restarted after a completed
        // video.
        model->GetPlayer()->SetADCDConfig(30);
        world.Step();
    }

    // Makes a handler that notes who was called and with which id, as in "h:" followed by the ad
    // id. It is kept until the answer comes, so the name is copied into it, while the list is
    // reached through the fixture.
    SDKManager::VideoHandler Record(std::string who) {
        return [this, who](const std::string& id) { ids.push_back(who + ":" + id); };
    }
};

}  // namespace

TEST_F(JniSDKManagerTest, AVideoAdGoesOutAsJsonAndItsAnswersComeBackFromAnotherThread) {
    int failures = 0;
    sdk->PlayVideoAd(AdType::Gold, Record("h"), [&] { ++failures; });
    // The id is new for each run, so only its form is checked: 36 characters of lower-case hex
    // digits and dashes. The regular expression has to match the whole text, which also fixes the
    // order of the keys and 3 as the number of AdType::Gold.
    EXPECT_THAT(
        activity->Calls(),
        ElementsAre(MatchesRegex(
            R"(playVideoAd\(String \{"playerId":"p-42","adId":"[0-9a-f-]{36}","adType":3\}\))")));

    ASSERT_TRUE(activity->CallBack("SDKManager", "PlayVideoCallBack", "Fail"));
    world.Step();
    // The failure handler ran and the success handler did not. The request stays pending, though:
    // the next answer still reaches the same handler with the same id.
    EXPECT_THAT(ids, IsEmpty());
    EXPECT_EQ(failures, 1);

    // Any text but "Fail" is a completed video: here "0:0", sent from a Java thread of its own.
    ASSERT_EQ(activity->CallBackFromThreads("SDKManager", "PlayVideoCallBack", 1, 1), 1);
    world.Step();
    EXPECT_THAT(ids, ElementsAre("h:" + sdk->AdId()));
    EXPECT_NEAR(model->GetPlayer()->ADCDTimes(), 30, 0.1);
}

// No handler is waiting, so nobody is called, yet the cool-down goes back to its configured 30.
TEST_F(JniSDKManagerTest, ASuccessfulVideoWithNothingPendingOnlyRestartsTheCoolDown) {
    ASSERT_TRUE(activity->CallBack("SDKManager", "PlayVideoCallBack", "Success"));
    world.Step();
    EXPECT_THAT(ids, IsEmpty());
    EXPECT_NEAR(model->GetPlayer()->ADCDTimes(), 30, 0.1);
}

TEST_F(JniSDKManagerTest, FullScreenAndInterstitialAnswers) {
    std::vector<bool> skips;
    int closed = 0;
    sdk->PlayFullScreenAd([&](bool skip) { skips.push_back(skip); });
    sdk->PlayInteractionAd([&] { ++closed; });
    // "Fail" is not passed on as a skip of false: it calls no handler and leaves the request
    // waiting, so the "true" that follows gives the single entry.
    ASSERT_TRUE(activity->CallBack("SDKManager", "PlayFullScreenCallBack", "Fail"));
    ASSERT_TRUE(activity->CallBack("SDKManager", "PlayFullScreenCallBack", "true"));
    ASSERT_TRUE(activity->CallBack("SDKManager", "PlayInteractionCallBack", std::nullopt));
    // One step delivers the three callbacks. The handlers refer to locals of this test, which is
    // fine because they run inside this call.
    world.Step();
    EXPECT_THAT(skips, ElementsAre(true));
    EXPECT_EQ(closed, 1);
    EXPECT_THAT(activity->Calls(), ElementsAre("playFullScreen()", "showInteractionAd()"));
}

TEST_F(JniSDKManagerTest, CallsWithResults) {
    EXPECT_FALSE(sdk->isWAppInstalled());
    EXPECT_EQ(sdk->GetInstallData(), "");
    activity->AnswerBool("isWAppInstalled", true);
    activity->AnswerString("getInstallData", R"({"playerId":"邀请者"})");
    EXPECT_TRUE(sdk->isWAppInstalled());
    // Asked again after the answers changed, the service has to give the new ones and may not hold
    // on to the first.
    EXPECT_EQ(sdk->GetInstallData(), R"({"playerId":"邀请者"})");
}

TEST_F(JniSDKManagerTest, EventReportsArriveWithTheirJavaTypes) {
    // Empties the record, so the exact list below starts with the login call.
    activity->Clear();
    sdk->WLogin();
    // Takes no argument here; the "p-42" that arrives is the player id set on the model in SetUp.
    // SDKRegister, in contrast, sends the id it is given.
    sdk->SDKLogin();
    sdk->SDKRegister("p-7");
    sdk->ShareSuccess(R"(shareId={"playerId":"inviter"},playerId=p-7)");
    sdk->LevelUp(12);
    sdk->WithDraw(0.3f);
    // Several names change on the way out: ShakeShake arrives as shake, and PlayFeedAd as
    // showFeedAd. The Java side must offer the names in the list below.
    sdk->ShakeShake(2);
    sdk->RedRain();
    sdk->OnlineReward(150.5f);
    sdk->FlyReward("Rmb");
    sdk->SignDay();
    sdk->Share(2, R"({"playerId":"p-42"})");
    sdk->UpShare("TimeLine");
    sdk->PlayFeedAd();
    sdk->CloseFeedAd();
    EXPECT_THAT(activity->Calls(),
                ElementsAre("wLogin()", "SDKLogin(String p-42)", "SDKRegister(String p-7)",
                            R"(shareSuccess(String shareId={"playerId":"inviter"},playerId=p-7))",
                            "levelUp(int 12)", "withDraw(float 0.3)", "shake(int 2)", "redRain()",
                            "onlineReward(float 150.5)", "flyReward(String Rmb)", "signDay()",
                            R"(share(int 2, String {"playerId":"p-42"}))",
                            "upShare(String TimeLine)", "showFeedAd()", "closeFeedAd()"));
    // A wrong Java name or argument type would have left a warning about a missing method.
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Warning), 0);
}
