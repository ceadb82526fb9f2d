// Each check of an exploration run catches its fault in a made-up story of looks, and stays
// quiet on the healthy version of the same story.
#include "app/explore/explore_checks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Builds a look with no call out, real time equal to game time and the client at level 3, gold
// 100, cash 0.5. A view of 0 stands for a bare page; dialogs get a number that tells one opening
// from another. Tests change single fields afterwards.
app::Look LookAt(double now, std::string screen, std::vector<std::string> targets,
                 std::uint64_t view = 0) {
    app::Look look;
    look.now = now;
    look.realSeconds = now;
    look.screen = std::move(screen);
    look.viewInstance = view;
    look.targets = std::move(targets);
    look.client = app::PlayerNumbers{3, 100, 0.5};
    return look;
}

TEST(ExploreChecks, ADeadEndIsAScreenWithNothingToTapAndNoCallOut) {
    // The screen may stay empty for 10 seconds of look time.
    app::DeadEndCheck check(10);
    EXPECT_FALSE(check.Check(LookAt(0, "main", {})));
    app::Look waiting = LookAt(6, "main", {});
    waiting.callsOut = 1;  // an answer on its way restarts the wait
    EXPECT_FALSE(check.Check(waiting));
    EXPECT_FALSE(check.Check(LookAt(7, "main", {})));
    // Counted from the first empty look this would be 16 s and a breach; only the restart at 6
    // keeps it quiet.
    EXPECT_FALSE(check.Check(LookAt(16, "main", {})));
    // Now more than 10 s have passed since the call was out, whether counted from 6 or from the
    // look at 7.
    const auto breach = check.Check(LookAt(17.5, "main", {}));
    ASSERT_TRUE(breach);
    EXPECT_NE(breach->find("dead end: main"), std::string::npos);
    // A single target is enough to end the dead end, however late it comes.
    EXPECT_FALSE(check.Check(LookAt(30, "main", {"MainPage/actions/collect"})));
}

TEST(ExploreChecks, APaidRewardOfferedAgainInTheSameOpeningIsABreach) {
    const std::vector<std::string> offer = {"UIRoot/ui_shakeredpocket/frame/content/ad",
                                            "UIRoot/ui_shakeredpocket/frame/close"};
    const std::vector<std::string> paid = {"UIRoot/ui_shakeredpocket/frame/content/sure"};
    // Plays three looks to a fresh check: the offer in opening 7, the answer with or without a
    // rise in cash, and the offer once more in the given opening. Returns the breach of the last
    // look, or empty text for none.
    const auto story = [&](std::uint64_t openingAfterPay, bool numbersRise) {
        app::PaidRewardCheck check;
        std::vector<std::string> breaches;
        app::Look before = LookAt(1, "ui_shakeredpocket", offer, 7);
        EXPECT_FALSE(check.Check(before));
        app::Look answered = LookAt(2, "ui_shakeredpocket", paid, 7);
        // Counters are running totals, so the check learns of an answer by comparing a look with
        // the one before.
        answered.counters["answered:shakeReward"] = 1;
        if (numbersRise) {
            // Cash goes from 0.5 to 0.8, the sign that the claim really paid.
            answered.client->cash = 0.8;
        }
        EXPECT_FALSE(check.Check(answered));
        app::Look again = LookAt(3, "ui_shakeredpocket", offer, openingAfterPay);
        // Totals and numbers stay as they were, so the third look brings back the offer and
        // nothing else.
        again.counters = answered.counters;
        again.client = answered.client;
        const auto breach = check.Check(again);
        return breach.value_or("");
    };
    // Same opening and a paid claim: both conditions hold here, and each of the two cases below
    // removes one of them.
    EXPECT_NE(
        story(7, true).find("paid reward offered again: ui_shakeredpocket shows "
                            "UIRoot/ui_shakeredpocket/frame/content/ad after its shakeReward"),
        std::string::npos);
    // A new opening of the dialog may offer its reward again; so may a claim that paid nothing
    // (a refusal).
    EXPECT_EQ(story(8, true), "");
    EXPECT_EQ(story(7, false), "");
}

TEST(ExploreChecks, AnAnswerCountsForTheOpeningThatSentItsClaim) {
    const std::vector<std::string> offer = {"UIRoot/ui_getgold/frame/content/normal",
                                            "UIRoot/ui_getgold/frame/content/double"};
    // The two cases differ only in which look first shows the request, and so in which opening
    // sent it.
    const struct {
        const char* what;
        bool sentFromTheGoldDialog;  // else from the red pocket dialog closed while it was out
        bool breach;
    } cases[] = {
        {"the claim of the dialog in front", true, true},
        {"the claim of a dialog closed before", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::PaidRewardCheck check;
        app::Look pocket =
            LookAt(1, "ui_shakeredpocket", {"UIRoot/ui_shakeredpocket/frame/close"}, 5);
        if (!c.sentFromTheGoldDialog) {
            // The total is already 1 in opening 5, so the look at the gold dialog shows no new
            // request. In the other case it rises from nothing to 1 in opening 6.
            pocket.counters["request:shakeReward"] = 1;
        }
        EXPECT_FALSE(check.Check(pocket));
        app::Look gold = LookAt(2, "ui_getgold", offer, 6);
        gold.counters["request:shakeReward"] = 1;
        EXPECT_FALSE(check.Check(gold));
        // Copies the gold dialog with its offer and its opening, so only the time, the answer and
        // the cash change.
        app::Look answered = gold;
        answered.now = 3;
        answered.counters["answered:shakeReward"] = 1;
        answered.client->cash = 0.8;
        // The look that brings the answer may still show the offer without a breach; it has to be
        // there on a later look.
        EXPECT_FALSE(check.Check(answered));
        app::Look still = answered;
        still.now = 4;
        // The offer still stands in opening 6 after the payment. That is a breach only if opening
        // 6 sent the claim; a payment for opening 5 leaves the gold dialog its own reward.
        EXPECT_EQ(check.Check(still).has_value(), c.breach);
    }
}

TEST(ExploreChecks, ADialogOpenedOnARewardTheServerHoldsAsTakenIsABreach) {
    const std::vector<std::string> offer = {"UIRoot/ui_levelup_reward/frame/content/normal",
                                            "UIRoot/ui_levelup_reward/frame/content/double"};
    const std::vector<std::string> retry = {"UIRoot/ui_levelup_reward/frame/content/normal",
                                            "UIRoot/ui_levelup_reward/frame/close"};
    // A breach needs all three: the first claim of an opening, a refusal with code 9, and a dialog
    // in front. Each quiet case takes one of them away.
    const struct {
        const char* what;
        const char* screen;
        bool earlierClaimLost;  // a claim of the same opening failed on the way first
        std::int64_t code;      // of the refusal
        bool breach;
    } cases[] = {
        {"first claim refused as taken", "ui_levelup_reward", false, 9, true},
        {"the retry of a claim whose answer was lost", "ui_levelup_reward", true, 9, false},
        {"first claim refused for another reason", "ui_levelup_reward", false, 1000, false},
        {"refused as taken on a page", "main", false, 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::PaidRewardCheck check;
        // Shared by all looks of a case and captured by reference, so every look carries the
        // totals as they stand at that moment.
        std::map<std::string, std::int64_t> counters = {{"request:levelupreward", 0}};
        const auto look = [&](double now, const std::vector<std::string>& targets,
                              const char* screen, std::uint64_t view) {
            app::Look seen = LookAt(now, screen, targets, view);
            seen.counters = counters;
            return check.Check(seen).value_or("");
        };
        EXPECT_EQ(look(1, offer, c.screen, 4), "");
        // The lost claim uses up the opening's first request. This case ends with two requests,
        // two failures, one error 1000 and one error 9, and the refusal is then explained by the
        // earlier claim having got through.
        if (c.earlierClaimLost) {
            ++counters["request:levelupreward"];
            ++counters["failed:levelupreward"];
            ++counters["error:1000"];
            EXPECT_EQ(look(2, retry, c.screen, 4), "");
        }
        ++counters["request:levelupreward"];
        ++counters["failed:levelupreward"];
        ++counters["error:" + std::to_string(c.code)];
        // The refusal as taken closes the dialog.
        const std::string breach = look(3, {"MainPage/actions/collect"}, "main", 0);
        if (c.breach) {
            // The last look already shows the main page, so the check has to remember the dialog
            // of the look before to name it. Searching backwards from position 0 finds the text
            // only at the very start.
            EXPECT_EQ(breach.rfind("reward offered after it was taken: the first levelupreward of "
                                   "an opening of ui_levelup_reward",
                                   0),
                      0u)
                << breach;
        } else {
            EXPECT_EQ(breach, "");
        }
    }
}

// For each call name, the requests must equal the answered, failed, cancelled and abandoned ones
// plus those still out. With 3 requests and 2 answers, the sum works out only if one call is out.
TEST(ExploreChecks, EveryCallEndsExactlyOnce) {
    // Const, as it judges each look by its totals alone; one instance can therefore serve all
    // cases.
    const app::CallLedgerCheck check;
    const struct {
        const char* what;
        std::map<std::string, std::int64_t> counters;
        // Counts the calls under way without their names. In the last case one rank request has no
        // ending and nothing is out, so it can never end.
        int callsOut;
        const char* breach;  // the message's start; empty: none
    } cases[] = {
        {"all ended",
         {{"request:levelup", 3}, {"answered:levelup", 2}, {"failed:levelup", 1}},
         0,
         ""},
        {"one out", {{"request:levelup", 3}, {"answered:levelup", 2}}, 1, ""},
        {"ended twice",
         {{"request:rank", 1}, {"answered:rank", 1}, {"cancelled:rank", 1}},
         1,
         "call ended twice: rank"},
        {"never ended", {{"request:rank", 2}, {"abandoned:rank", 1}}, 0, "call never ended: rank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::Look look = LookAt(1, "main", {});
        look.counters = c.counters;
        look.callsOut = c.callsOut;
        const std::string breach = check.Check(look).value_or("");
        if (*c.breach == '\0') {
            EXPECT_EQ(breach, "");
        } else {
            EXPECT_EQ(breach.rfind(c.breach, 0), 0u) << breach;
        }
    }
}

TEST(ExploreChecks, AClientNumberOffFromTheServersRowIsABreachOnceItLasts) {
    app::ServerRowCheck check(3, 1.0);
    app::ServerRow row;
    row.numbers = {3, 100, 0.5};
    EXPECT_FALSE(check.Check(LookAt(0, "main", {}), row));
    row.numbers.gold = 120;  // the server committed more gold than the client shows
    EXPECT_FALSE(check.Check(LookAt(1, "main", {}), row));
    // The gold has differed for half a second, which is still within the time allowed.
    EXPECT_FALSE(check.Check(LookAt(1.5, "main", {}), row));
    app::Look out = LookAt(1.8, "main", {});
    out.callsOut = 1;  // not settled: not compared
    EXPECT_FALSE(check.Check(out, row));
    // The difference first seen at 1 has lasted 1.5 s. The look at 1.8, with a call out, was
    // passed over and did not start the count again, or only 0.7 s would have gone by.
    const auto breach = check.Check(LookAt(2.5, "main", {}), row);
    ASSERT_TRUE(breach);
    EXPECT_NE(breach->find("the client has level 3, gold 100, cash 0.5, the server's row "
                           "level 3, gold 120, cash 0.5"),
              std::string::npos);
    // A difference that goes before it lasts is the server's commit arriving late.
    row.numbers.gold = 100;
    // The numbers agree again, which also clears the difference before the next part.
    EXPECT_FALSE(check.Check(LookAt(3, "main", {}), row));

    // A failed level-up shows one level more until its consolation is taken, and only then.
    row.numbers.level = 2;
    // The client stays at level 3 against 2 on the server. The owed case runs first and must stay
    // quiet for all its looks; the same difference without a consolation owed must then be
    // reported.
    for (const bool owed : {true, false}) {
        std::optional<std::string> found;
        for (double now = 4; now < 8; now += 0.5) {
            app::Look look = LookAt(now, "ui_usercenter", {}, 1);
            look.consolationOwed = owed;
            // Keeps the first breach found and asks the check no further after that.
            found = found ? found : check.Check(look, row);
        }
        EXPECT_EQ(found.has_value(), !owed);
    }
}

TEST(ExploreChecks, AFeatureTheServerSaysIsDueMustBeBackOnTheMainPageWithinTheGrace) {
    // The grace is 10 seconds of look time, while the server's clock comes separately in
    // milliseconds; here it runs 6,000 ms ahead of the look's time.
    app::FeatureReturnCheck check(10);
    app::ServerRow row;
    row.onlineReadyAtMs = 5'000;
    // Later than any server time used below, so the rain is never due and its absence from the
    // targets is no fault.
    row.rainReadyAtMs = 1'000'000;
    row.flyBoxesLeft = 1;
    row.flyBoxReadyAtMs = 1'000;
    const std::vector<std::string> both = {"MainPage/sides/online", "MainPage/fly/money"};
    const std::vector<std::string> noBox = {"MainPage/sides/online"};
    EXPECT_FALSE(check.Check(LookAt(0, "main", both), row, 6'000));
    // Away from the main page the time does not count.
    EXPECT_FALSE(check.Check(LookAt(5, "ui_shakeredpocket", {}, 1), row, 11'000));
    // The online reward is still there, but the gold box, ready since 1,000 ms, is missing from
    // this look on.
    EXPECT_FALSE(check.Check(LookAt(6, "main", noBox), row, 12'000));
    EXPECT_FALSE(check.Check(LookAt(12, "main", noBox), row, 18'000));
    // The box has been missing for 10.5 s on the main page, just over the grace; at 12 it was only
    // 6 s.
    const auto breach = check.Check(LookAt(16.5, "main", noBox), row, 22'500);
    ASSERT_TRUE(breach);
    EXPECT_NE(breach->find("feature lost: the flying gold box (MainPage/fly/money)"),
              std::string::npos);
    // No boxes left on the server: none is owed.
    row.flyBoxesLeft = 0;
    // Runs for more than twice the grace with the box still missing, so a count that went on
    // regardless of the boxes left would show up.
    for (double now = 17; now < 40; now += 1) {
        EXPECT_FALSE(check.Check(LookAt(now, "main", noBox), row, 50'000));
    }
}

TEST(ExploreChecks, TheGoHomeProbeUsesOnlyWaysOutAndFailsOnADialogWithoutOne) {
    const std::vector<std::string> trap = {"UIRoot/ui_trap/frame/content/ad",
                                           "UIRoot/ui_trap/frame/content/buy"};
    // Neither target of this dialog leads out, so the probe must give up by itself without trying
    // the advert or the purchase.
    app::HomeProbe stuck(0, 4, 20);
    std::optional<std::string> failure;
    // The limit of 30 s ends the loop if the probe never gives up, and the assertion below then
    // fails.
    for (double now = 0; now < 30 && !failure; now += 0.5) {
        const auto step = stuck.Next(LookAt(now, "ui_trap", trap, 1));
        // The message is built only when the expectation fails, so the empty optional is not read
        // in the normal case.
        EXPECT_FALSE(step.tap) << "tapped " << trap[*step.tap];
        EXPECT_FALSE(step.home);
        failure = step.failure;
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->rfind("no way home: from ui_trap", 0), 0u) << *failure;

    app::HomeProbe probe(0);
    const auto out = probe.Next(
        LookAt(0, "ui_shakeredpocket",
               {"UIRoot/ui_shakeredpocket/frame/content/ad", "UIRoot/ui_shakeredpocket/close"}, 1));
    ASSERT_TRUE(out.tap);
    // A tap is an index into the targets of the look: 0 would be the advert, 1 is the close
    // button.
    EXPECT_EQ(*out.tap, 1u);
    // It waits a moment after a tap, and while a call is out.
    EXPECT_FALSE(
        probe.Next(LookAt(0.5, "ui_shakeredpocket", {"UIRoot/ui_shakeredpocket/close"}, 1)).tap);
    // Three seconds after the tap the pause is over, as the login steps further down tap every
    // two, so only the call out holds the probe back.
    app::Look waiting = LookAt(3, "ui_shakeredpocket", {"UIRoot/ui_shakeredpocket/close"}, 1);
    waiting.callsOut = 1;
    EXPECT_FALSE(probe.Next(waiting).tap);
    EXPECT_TRUE(probe.Next(LookAt(4, "main", {"MainPage/actions/collect"})).home);
    // The main page under a view is not home yet.
    EXPECT_FALSE(probe.Next(LookAt(5, "main", {}, 2)).home);
    // The path of the target decides: within the same quit dialog, staying is a way home and
    // quitting is not.
    EXPECT_TRUE(app::IsHomeWay("UIRoot/ui_gamequit/frame/content/stay"));
    EXPECT_TRUE(app::IsHomeWay("UIRoot/ui_showredpocket/frame/content/open"));
    EXPECT_FALSE(app::IsHomeWay("UIRoot/ui_gamequit/frame/content/quit"));

    // On the start page it accepts the user agreement, and never switches it off again.
    const std::vector<std::string> start = {"StartPage/login/agreement/agree",
                                            "StartPage/login/button"};
    // A new probe, so the pause after the earlier tap does not carry over.
    app::HomeProbe login(0);
    app::Look off = LookAt(0, "start", start);
    ASSERT_TRUE(login.Next(off).tap);
    app::Look on = LookAt(2, "start", start);
    // Toggles that are on are listed by their target path, so the probe can tell the agreement is
    // accepted although it can still be tapped.
    on.togglesOn.insert(start[0]);
    // Looks at 2, 4, 6, 8 and 10 are far enough apart for a tap each time, and each one must go to
    // the button.
    for (double now = 2; now < 12; now += 2) {
        on.now = now;
        const auto step = login.Next(on);
        ASSERT_TRUE(step.tap);
        EXPECT_EQ(*step.tap, 1u) << "the login button, the agreement being on";
    }
}

}  // namespace
