#include "host/jni/jni_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "engine/core/reflect.h"
#include "stand_in.h"
#include "support/host_listener.h"
#include "support/world_fixture.h"
#include "test_jvm.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Listener = test::HostListener;

// The order of members matters: they are destroyed from last to first, so the world and the host
// it owns go before the activity that the host was given.
struct JniHostTest : ::testing::Test {
    // A JNIEnv is valid only on the thread it belongs to, so tests must use this one on the test's
    // own thread.
    JNIEnv* env = test::TestJniEnv();
    // Optional because it can be built only after env has been checked.
    std::optional<test::StandIn> activity;
    test::WorldFixture world;
    Listener* sdk = nullptr;
    Listener* page = nullptr;
    host::JniHost* host = nullptr;

    // A failed ASSERT in here keeps the test body from running, so the tests may use the pointers
    // without checks.
    void SetUp() override {
        ASSERT_NE(env, nullptr) << "no JVM";
        activity.emplace(env);
        ASSERT_NE(activity->Object(), nullptr);
        sdk = &world->CreateObject("SDKManager").AddComponent<Listener>();
        page = &world->CreateObject("StartPage").AddComponent<Listener>();
        auto owned = std::make_unique<host::JniHost>(*world, test::TestJvm(), activity->Object());
        // Kept for questions to the host itself; it dangles once a test gives the world another
        // host.
        host = owned.get();
        world->SetHost(std::move(owned));
    }

    int Warnings(std::string_view fragment) {
        return world.log->CountContaining(engine::LogLevel::Warning, fragment);
    }
};

}  // namespace

TEST_F(JniHostTest, TheActivityIsGivenItsBridgeAtOnce) {
    EXPECT_TRUE(host->Connected());
    EXPECT_TRUE(activity->IsAttached());
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Warning), 0);
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 0);
}

TEST_F(JniHostTest, EveryHostCallArrivesAsAJavaCallWithJavaTypes) {
    const struct {
        const char* method;
        engine::HostArguments arguments;
        const char* received;
    } cases[] = {
        {"playVideoAd",
         {std::string(R"({"playerId":"p1","adId":"a1","adType":3})")},
         R"(playVideoAd(String {"playerId":"p1","adId":"a1","adType":3}))"},
        {"playFullScreen", {}, "playFullScreen()"},
        {"showFeedAd", {}, "showFeedAd()"},
        {"closeFeedAd", {}, "closeFeedAd()"},
        {"showInteractionAd", {}, "showInteractionAd()"},
        {"wLogin", {}, "wLogin()"},
        {"SDKLogin", {std::string("p-42")}, "SDKLogin(String p-42)"},
        {"SDKRegister", {std::string("p-7")}, "SDKRegister(String p-7)"},
        {"shareSuccess",
         {std::string(R"(shareId={"playerId":"p1"},playerId=p-7)")},
         R"(shareSuccess(String shareId={"playerId":"p1"},playerId=p-7))"},
        {"levelUp", {std::int32_t{12}}, "levelUp(int 12)"},
        {"withDraw", {0.3f}, "withDraw(float 0.3)"},
        {"shake", {std::int32_t{-2}}, "shake(int -2)"},
        {"redRain", {}, "redRain()"},
        {"onlineReward", {150.5f}, "onlineReward(float 150.5)"},
        {"flyReward", {std::string("Rmb")}, "flyReward(String Rmb)"},
        {"signDay", {}, "signDay()"},
        {"share",
         {std::int32_t{2}, std::string(R"({"playerId":"p-42"})")},
         R"(share(int 2, String {"playerId":"p-42"}))"},
        {"upShare", {std::string("TimeLine")}, "upShare(String TimeLine)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // Cleared for each case, so the matcher sees exactly one call and would also catch a
        // doubled one.
        activity->Clear();
        world->Host().Call(c.method, c.arguments);
        EXPECT_THAT(activity->Calls(), ElementsAre(c.received));
    }
    activity->Clear();
    world->Host().Vibrate(200);
    EXPECT_THAT(activity->Calls(), ElementsAre("vibrate(int 200)"));
    // Covers the whole table: no method lookup failed and nothing threw along the way.
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Warning), 0);
}

TEST_F(JniHostTest, CallsWithResultsAnswerWhatTheActivitySays) {
    EXPECT_FALSE(world->Host().CallBool("isWAppInstalled", {}));
    EXPECT_EQ(world->Host().CallString("getInstallData", {}), "");
    activity->AnswerBool("isWAppInstalled", true);
    activity->AnswerString("getInstallData", R"({"playerId":"邀请人🐉"})");
    EXPECT_TRUE(world->Host().CallBool("isWAppInstalled", {}));
    EXPECT_EQ(world->Host().CallString("getInstallData", {}), R"({"playerId":"邀请人🐉"})");
    EXPECT_THAT(activity->Calls(), ElementsAre("isWAppInstalled()", "getInstallData()",
                                               "isWAppInstalled()", "getInstallData()"));
}

TEST_F(JniHostTest, VideoAnswersReachTheGameBetweenFramesNeverDuringTheJavaCall) {
    world->Host().Call("playVideoAd", {std::string("{}")});
    // True means that the host took the callback, not that the game has heard it; that happens in
    // the step below.
    ASSERT_TRUE(activity->CallBack("SDKManager", "PlayVideoCallBack", "Fail"));
    EXPECT_THAT(sdk->heard, IsEmpty()) << "only queued while Java was calling";
    world.Step();
    EXPECT_THAT(sdk->heard, ElementsAre("PlayVideoCallBack:Fail"));
    // Two callbacks wait for the same step and have to come out in the order they went in.
    ASSERT_TRUE(activity->CallBack("SDKManager", "PlayVideoCallBack", "Success"));
    ASSERT_TRUE(activity->CallBack("SDKManager", "PlayFullScreenCallBack", "true"));
    world.Step();
    EXPECT_THAT(sdk->heard, ElementsAre("PlayVideoCallBack:Fail", "PlayVideoCallBack:Success",
                                        "PlayFullScreenCallBack:true"));
    world.Step();
    EXPECT_EQ(sdk->heard.size(), 3u) << "each callback is delivered once";
}

TEST_F(JniHostTest, TheWeChatCodeOrItsAbsenceReachesTheStartPage) {
    world->Host().Call("wLogin", {});
    ASSERT_TRUE(activity->CallBack("StartPage", "WLoginCallBack", "081aBc-code"));
    ASSERT_TRUE(activity->CallBack("StartPage", "WLoginCallBack", ""));
    // A null Java string has to arrive as the empty text, just like the empty string in the line
    // before.
    ASSERT_TRUE(activity->CallBack("StartPage", "WLoginCallBack", std::nullopt));
    world.Step();
    EXPECT_THAT(page->heard,
                ElementsAre("WLoginCallBack:081aBc-code", "WLoginCallBack:", "WLoginCallBack:"));
    EXPECT_THAT(sdk->heard, IsEmpty());
}

// JNI's own "UTF" functions use a modified encoding, in which a character beyond the first plane
// is two surrogates and a NUL is two bytes. U+1F409, for example, is D83D DC09 in a Java string
// but four bytes in ordinary UTF-8. These texts would be damaged if the two encodings were mixed
// up.
TEST_F(JniHostTest, ChineseTextAndEmojiCrossBothWaysWhole) {
    const struct {
        const char* name;
        std::string text;
        const char* codePoints;
    } cases[] = {
        {"emoji around chinese", "🐉小明🐲", "1F409 5C0F 660E 1F432"},
        {"beyond the first plane", "𠮷野家", "20BB7 91CE 5BB6"},
        {"nul inside", std::string("a\0b", 3), "61 0 62"},
        {"mixed", "提现0.3元✓", "63D0 73B0 30 2E 33 5143 2713"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Game to Java, checked by Java's own reading of the code points.
        world->Host().Call("shareSuccess", {c.text});
        // The calls are not cleared between rounds, so this has to speak of the latest
        // shareSuccess.
        EXPECT_EQ(activity->CodePointsOf("shareSuccess"), c.codePoints);
        // Java to game, with the text built in Java from code points.
        sdk->heard.clear();
        ASSERT_TRUE(
            activity->CallBackWithCodePoints("SDKManager", "PlayVideoCallBack", c.codePoints));
        world.Step();
        EXPECT_THAT(sdk->heard, ElementsAre("PlayVideoCallBack:" + c.text));
        // And back out as an answer.
        activity->AnswerString("getInstallData", c.text);
        EXPECT_EQ(world->Host().CallString("getInstallData", {}), c.text);
    }
}

TEST_F(JniHostTest, CallbacksFromOtherJavaThreadsAllArriveInTheirOrder) {
    constexpr int kThreads = 4;
    constexpr int kEach = 250;
    // Counts the callbacks the host accepted: 4 threads with 250 each make 1000.
    EXPECT_EQ(activity->CallBackFromThreads("SDKManager", "PlayVideoCallBack", kThreads, kEach),
              kThreads * kEach);
    EXPECT_THAT(sdk->heard, IsEmpty());
    world.Step();
    ASSERT_EQ(sdk->heard.size(), static_cast<std::size_t>(kThreads * kEach));
    std::map<int, int> nextOfThread;
    // An entry such as "PlayVideoCallBack:2:17" is cut at its first colon to "2:17", thread 2 and
    // index 17. A new thread's counter starts at 0 in the map, so a lost, doubled or swapped
    // message breaks the equality. How the threads interleave is left open.
    for (const std::string& heard : sdk->heard) {
        const std::string text = heard.substr(heard.find(':') + 1);
        const int thread = std::stoi(text.substr(0, text.find(':')));
        const int index = std::stoi(text.substr(text.find(':') + 1));
        EXPECT_EQ(index, nextOfThread[thread]++) << heard;
    }
    EXPECT_EQ(nextOfThread.size(), static_cast<std::size_t>(kThreads));
}

TEST_F(JniHostTest, ACallbackWithNothingPendingIsDeliveredLikeAnyOther) {
    ASSERT_TRUE(activity->CallBack("SDKManager", "PlayInteractionCallBack", std::nullopt));
    ASSERT_TRUE(activity->CallBack("SDKManager", "PlayVideoCallBack", "Success"));
    // Accepted all the same: the receiver is looked up at delivery, so an unknown object shows as
    // a warning after the step and not as a refusal here.
    ASSERT_TRUE(activity->CallBack("NoSuchObject", "PlayVideoCallBack", "Success"));
    world.Step();
    EXPECT_THAT(sdk->heard, ElementsAre("PlayInteractionCallBack", "PlayVideoCallBack:Success"));
    EXPECT_EQ(Warnings("has no receiver"), 1) << "an unknown receiver is said, as for any host";
}

TEST_F(JniHostTest, AJavaExceptionOrAMissingMethodIsOneLogLineAndTheGameGoesOn) {
    activity->FailOn("levelUp");
    world->Host().Call("levelUp", {std::int32_t{3}});
    // The signature in the message is JNI's notation: one int taken, nothing returned.
    EXPECT_EQ(
        Warnings("levelUp(I)V threw java.lang.IllegalStateException: levelUp failed on purpose"),
        1);
    activity->AnswerBool("isWAppInstalled", true);
    activity->FailOn("isWAppInstalled");
    EXPECT_FALSE(world->Host().CallBool("isWAppInstalled", {})) << "a failed call answers false";
    activity->AnswerString("getInstallData", "data");
    activity->FailOn("getInstallData");
    EXPECT_EQ(world->Host().CallString("getInstallData", {}), "") << "and the empty text";

    world->Host().Call("noSuchMethod", {});
    // levelUp exists with an int. The lookup uses the signature built from the arguments, so a
    // text in that place is reported as a missing method.
    world->Host().Call("levelUp", {std::string("not a number")});
    EXPECT_EQ(Warnings("the activity has no method noSuchMethod()V"), 1);
    EXPECT_EQ(Warnings("the activity has no method levelUp(Ljava/lang/String;)V"), 1);
    // Three calls that threw and two methods that were not found, with one line for each.
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Warning), 5);

    // JNI allows hardly any call while an exception is pending, so a working call shows that the
    // earlier ones were cleared. It is also the sole entry, as the failed calls were not recorded.
    world->Host().Call("redRain", {});
    EXPECT_THAT(activity->Calls(), ElementsAre("redRain()"));
}

TEST_F(JniHostTest, ACallbackAfterTheHostIsGoneIsDroppedSafely) {
    // Still in the queue when the host is replaced, and has to vanish with it.
    ASSERT_TRUE(activity->CallBack("SDKManager", "PlayVideoCallBack", "never delivered"));
    world->SetHost(std::make_unique<engine::NullHostBridge>());
    EXPECT_FALSE(activity->CallBack("SDKManager", "PlayVideoCallBack", "Success"));
    // None of the 20 callbacks is accepted, on other Java threads either.
    EXPECT_EQ(activity->CallBackFromThreads("SDKManager", "PlayVideoCallBack", 2, 10), 0);
    world.Step();
    EXPECT_THAT(sdk->heard, IsEmpty());
}

// Stands apart from the fixture, which insists on an activity. Three calls are made and still
// there is a single error line, so the lack is not reported again for each call.
TEST(JniHostWithoutActivity, SaysSoOnceAndDoesNothing) {
    ASSERT_NE(test::TestJniEnv(), nullptr);
    test::WorldFixture world;
    auto owned = std::make_unique<host::JniHost>(*world, test::TestJvm(), nullptr);
    EXPECT_FALSE(owned->Connected());
    world->SetHost(std::move(owned));
    world->Host().Call("levelUp", {std::int32_t{1}});
    EXPECT_FALSE(world->Host().CallBool("isWAppInstalled", {}));
    EXPECT_EQ(world->Host().CallString("getInstallData", {}), "");
    world.Step();
    EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Error, "no activity"), 1);
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Warning), 0);
}
