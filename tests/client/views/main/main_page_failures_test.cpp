// One failure loses nothing for the rest of the session: after a call of the main page fails
// (refused, HTTP error, time limit, unreadable answer) or an ad is answered "Fail" or never,
// every bonus and flying box is due again as its schedule says, and every button works. The
// calls fail once through the fault server in front of the reference server; the second try
// then goes through.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "tests/client/views/main/main_game.h"

namespace {

using main_test::BehindFaults;
using main_test::MainGame;
using main_test::Setup;
using test::Fault;

// Counter keys join the kind of event and the call's id with a colon, so "failed" and "levelup"
// read "failed:levelup".
std::int64_t Counter(MainGame& game, std::string_view what, std::string_view id) {
    return game.Game().Engine().GetCounters().Get(std::string(what) + ":" + std::string(id));
}

/// Calls of `id` that ended, whichever way.
std::int64_t Ended(MainGame& game, std::string_view id) {
    // Both outcomes are summed so that a wait on the total also ends when a call that was meant to
    // fail goes through; the checks after the wait then report it.
    return Counter(game, "answered", id) + Counter(game, "failed", id);
}

/// The faults of one call, each given once.
struct CallFault {
    const char* what;
    Fault fault;
};

constexpr CallFault kCallFaults[] = {
    {"refused", Fault::Refusal},
    {"HTTP 500", Fault::Http500},
    {"time limit", Fault::Hold},
    {"unreadable answer", Fault::Unreadable},
};

// Has to run before the tap that sends the call. The fault is used up by one request of this id,
// and plans for different ids stand side by side, as getGold and collect do below.
void FailOnce(MainGame& game, std::string id, Fault fault) {
    test::FaultPlan plan;
    plan.fault = fault;
    plan.times = 1;
    game.Faults().Plan(std::move(id), plan);
}

/// Frames until the first call of `id` has ended; long ones, so that a held call reaches the
/// time limit, which counts frame time.
void UntilEnded(MainGame& game, std::string_view id) {
    // The predicate steps the game itself, a quarter of a second at a time. It asks for at least
    // one ended call since the game began, so after a first failure it holds at once and cannot
    // wait for a second try; the tests then wait for a result or for a total of 2.
    game.Until([&] {
        game.Step(0.25);
        return Ended(game, id) >= 1;
    });
}

Setup Balance(std::function<void(server::Balance&)> tune) {
    return {std::move(tune), {}};
}

// The first claim of a flying box fails, in one of these ways.
struct BoxCase {
    const char* what;
    Fault fault;           // of the claim; None: the claim is not sent the first time
    bool ad;               // the claim waits for an ad
    const char* adAnswer;  // the host's answer to that ad; null: none at all
};

// Each row gets a new game, so counters and fault plans start afresh. The first try fails at the
// ad or at the claim, the box has to show up again, and the second try has to end in a reward.
// After the answer "false" the claim is still expected to go out, while "Fail" or silence sends
// none.
TEST(MainPageFailures, TheMoneyBoxFliesAgainAfterAClaimThatFailed) {
    constexpr char kClaim[] = "getFlyMoneyBoxReward";
    const BoxCase cases[] = {
        {"claim refused", Fault::Refusal, false, nullptr},
        {"claim HTTP 500", Fault::Http500, false, nullptr},
        {"claim past the time limit", Fault::Hold, false, nullptr},
        {"claim answer unreadable", Fault::Unreadable, false, nullptr},
        {"ad answered Fail", Fault::None, true, "Fail"},
        {"ad never answered", Fault::None, true, nullptr},
        {"claim after the ad refused", Fault::Refusal, true, "false"},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        // With no wait between boxes, the box is due within the first second, and due again as
        // soon as the failed try is over.
        MainGame game(Balance([](server::Balance& b) { b.waits.flyMoneyBox = 0; }), BehindFaults{});
        // The rows without a fault send no claim on the first try, so there is nothing to plan and
        // nothing to wait for further down.
        if (c.fault != Fault::None) {
            FailOnce(game, kClaim, c.fault);
        }
        game.GetPlayer().SetFlyMoneyHasAD(c.ad);
        game.Step(1.0);
        ASSERT_TRUE(game.Shown("flymoney"));
        game.Tap("flymoney");
        EXPECT_FALSE(game.Shown("flymoney"));
        if (c.adAnswer) {
            game.AnswerFullScreen(c.adAnswer);
        }
        if (c.fault != Fault::None) {
            UntilEnded(game, kClaim);
        }
        // Gives the page a little over a second to drop the failed try and fly the box again. In
        // the row whose ad is never answered, this passing time is all that can end the try.
        game.Game().Pass(1.1);
        EXPECT_FALSE(game.Page().FlyMoneyIsADing());
        // A failure is recorded and the loop goes on, because an ASSERT would leave the test and
        // skip the remaining rows.
        if (!game.Shown("flymoney")) {
            ADD_FAILURE() << "not claimed, so due again; yet the box stays away";
            continue;
        }

        game.Tap("flymoney");
        if (c.ad) {
            game.AnswerFullScreen();
        }
        // One reward entry over both tries: the failed one must not have opened a reward view of
        // its own.
        game.Until([&] { return game.Entries("ui_getgold").size() == 1u; });
        // A row whose ad failed never sent its first claim, so "ad answered Fail" counts 1
        // request; "claim refused" sent one on each try and counts 2.
        EXPECT_EQ(Requests(game, kClaim), c.fault == Fault::None ? 1 : 2) << "one claim a try";
        EXPECT_FALSE(game.Page().FlyMoneyIsADing());
    }
}

// Same course as the money box, but every claim here waits for a video, so the second try answers
// one in all rows. The server's balance is left as it is, and the pocket is expected after the
// first second.
TEST(MainPageFailures, TheFlyingRedPocketFliesAgainAfterAClaimThatFailed) {
    constexpr char kClaim[] = "getFlyRedPocketReward";
    const BoxCase cases[] = {
        {"video answered Fail", Fault::None, true, "Fail"},
        {"video never answered", Fault::None, true, nullptr},
        {"claim refused", Fault::Refusal, true, "complete"},
        {"claim HTTP 500", Fault::Http500, true, "complete"},
        {"claim past the time limit", Fault::Hold, true, "complete"},
        {"claim answer unreadable", Fault::Unreadable, true, "complete"},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        MainGame game({}, BehindFaults{});
        if (c.fault != Fault::None) {
            FailOnce(game, kClaim, c.fault);
        }
        game.Step(1.0);
        ASSERT_TRUE(game.Shown("flyrmb"));
        game.Tap("flyrmb");
        EXPECT_FALSE(game.Shown("flyrmb"));
        if (c.adAnswer) {
            game.AnswerVideo(c.adAnswer);
        }
        if (c.fault != Fault::None) {
            UntilEnded(game, kClaim);
        }
        game.Game().Pass(1.1);
        EXPECT_FALSE(game.Page().FlyRmbIsADing());
        if (!game.Shown("flyrmb")) {
            ADD_FAILURE() << "not claimed, so due again; yet the box stays away";
            continue;
        }
        // The screen mask must be gone as well, or the pocket would be back but the page still
        // covered.
        EXPECT_FALSE(game.Shown("mask"));

        game.Tap("flyrmb");
        game.AnswerVideo();
        game.Until([&] { return game.Entries("ui_showredpocket").size() == 1u; });
        EXPECT_EQ(Requests(game, kClaim), c.fault == Fault::None ? 1 : 2) << "one claim a try";
        EXPECT_FALSE(game.Page().FlyRmbIsADing());
    }
}

// Runs each of the four bonuses through each of the four faults, 16 games in all. Beyond the
// second claim going out, it checks that the mask is lifted after the failure as well as after the
// success.
TEST(MainPageFailures, AMaskedBonusWhoseClaimFailedCanBeClaimedAgain) {
    const struct {
        const char* what;
        const char* id;
        const char* button;
        bool video;
    } bonuses[] = {
        {"red-pocket rain", "redpocketrain", "buttons/rain", true},
        {"level-up red pocket", "getLvUpRedPocket", "buttons/pocket", false},
        {"online award", "getOnlineReward", "buttons/online", false},
        {"shake", "shake", "buttons/shake", false},
    };
    for (const auto& bonus : bonuses) {
        for (const CallFault& fault : kCallFaults) {
            SCOPED_TRACE(std::string(bonus.what) + ", " + fault.what);
            // The red pocket is switched on for the first level, where the game starts, so that
            // its button can be used without levelling up.
            MainGame game(Balance([](server::Balance& b) { b.levels.at(0).hasRodPocket = true; }),
                          BehindFaults{});
            FailOnce(game, bonus.id, fault.fault);
            game.Tap(bonus.button);
            if (bonus.video) {
                game.AnswerVideo();
            }
            EXPECT_EQ(Requests(game, bonus.id), 1);
            UntilEnded(game, bonus.id);
            // One more frame after the call has ended lets the page act on the failure before the
            // mask is looked at.
            game.Step();
            EXPECT_FALSE(game.Shown("mask")) << "the screen is released";

            game.Tap(bonus.button);
            if (bonus.video) {
                game.AnswerVideo();
            }
            // UntilEnded would return at once here, since the first call already counts as ended;
            // the total has to reach 2.
            game.Until([&] { return Ended(game, bonus.id) == 2 && !game.Shown("mask"); });
            EXPECT_EQ(Requests(game, bonus.id), 2);
        }
    }
}

TEST(MainPageFailures, TheLevelUpButtonWorksAgainAfterALevelUpThatFailed) {
    // A free level-up with a sure success leaves the planned fault as the only reason for the
    // first try to fail, and makes the second one reach level 2.
    const main_test::Setup freeLevelUp = Balance([](server::Balance& b) {
        b.levels.at(0).levelup = 0;
        b.levels.at(0).successChance = 1;
    });
    for (const CallFault& fault : kCallFaults) {
        SCOPED_TRACE(fault.what);
        MainGame game(freeLevelUp, BehindFaults{});
        FailOnce(game, "levelup", fault.fault);
        // The pointer is kept to compare identity later: after a failure the page has to show this
        // very building again, not a new one at the same level.
        BuildingController* old = game.Page().CurrentBuilding();
        game.Tap("buttons/levelup");
        EXPECT_FALSE(game.Page().CanLevelup());
        EXPECT_FALSE(game.Shown("hints/levelup")) << "no hint while a level-up is under way";
        UntilEnded(game, "levelup");
        // The failed call ends before the building has finished its clips, so the button and the
        // hint are checked only once it is idle and a moment has passed.
        game.UntilBuildingIdle();
        game.Game().Pass(0.2);
        EXPECT_EQ(game.Page().CurrentLevel(), 1);
        EXPECT_EQ(game.Page().CurrentBuilding(), old) << "the same building, shown again";
        EXPECT_TRUE(game.Page().CanLevelup());
        EXPECT_TRUE(game.Shown("hints/levelup")) << "the hint follows the button";

        game.Tap("buttons/levelup");
        game.Until([&] { return game.Page().CurrentLevel() == 2; });
        EXPECT_EQ(Requests(game, "levelup"), 2);
    }
}

// The gold is looked at again after the hide clip, just before the call. The tap passes with a
// price of 0, then the money drops to -1 while the building hides, so no request may go out and
// the old building has to come back.
TEST(MainPageFailures, TheLevelUpButtonWorksAgainWhenTheGoldWentBeforeTheCall) {
    MainGame game(Balance([](server::Balance& b) {
        b.levels.at(0).levelup = 0;
        b.levels.at(0).successChance = 1;
    }));
    BuildingController* old = game.Page().CurrentBuilding();
    game.Tap("buttons/levelup");
    ASSERT_EQ(old->CurrentState(), BuildingController::State::Hide);
    // Spent during the hide clip: below even a price of nothing.
    game.GetPlayer().SetMoney(-1);
    game.UntilBuildingIdle();
    game.Game().Pass(0.2);
    EXPECT_EQ(Requests(game, "levelup"), 0) << "no call without the gold";
    EXPECT_EQ(game.Page().CurrentBuilding(), old);
    EXPECT_TRUE(game.Page().CanLevelup());

    // Zero gold covers a price of zero, so the same button now carries the level-up through.
    game.GetPlayer().SetMoney(0);
    game.Tap("buttons/levelup");
    game.Until([&] { return game.Page().CurrentLevel() == 2; });
}

TEST(MainPageFailures, GoldClicksAndCollectingWorkAgainAfterACallThatFailed) {
    for (const CallFault& fault : kCallFaults) {
        SCOPED_TRACE(fault.what);
        MainGame game({}, BehindFaults{});
        // Both faults are planned up front, but each waits for its own call: the first streak
        // meets one, the first collecting the other.
        FailOnce(game, "getGold", fault.fault);
        FailOnce(game, "collect", fault.fault);

        auto streak = [&] {
            for (std::int32_t tap = 0; tap < game.Page().ClickGoldLimit; ++tap) {
                game.Tap("clickgold/button");
            }
        };
        streak();
        UntilEnded(game, "getGold");
        // The count has to be back at zero, otherwise the second streak would reach the limit
        // early and its last taps would begin another one. A failed call must not start the
        // cool-down shade either.
        EXPECT_EQ(game.Page().ClickCount(), 0);
        EXPECT_FALSE(game.Shown("clickgold/shadow"));
        const float before = game.GetPlayer().Money();
        streak();
        game.Until([&] { return game.GetPlayer().Money() > before; });
        EXPECT_EQ(Requests(game, "getGold"), 2);

        // Runs the building up to a production cycle so that the store holds gold to collect.
        game.StepUntilCycle();
        const float stored = game.GetModel().GetBuilding()->Gold();
        game.Tap("buttons/collect");
        UntilEnded(game, "collect");
        // At least the former amount, not exactly it: production may go on while the failing call
        // is awaited, above all the held one with its long frames.
        EXPECT_GE(game.GetModel().GetBuilding()->Gold(), stored) << "the store keeps its gold";
        const float collected = game.GetPlayer().Money();
        game.Tap("buttons/collect");
        game.Until([&] { return game.GetPlayer().Money() > collected; });
        EXPECT_EQ(Requests(game, "collect"), 2);
    }
}

}  // namespace
