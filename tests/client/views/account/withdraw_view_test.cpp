/*
 * Plays the withdrawal view through whole logged-in sessions: a tuned server balance sets the
 * options on offer, taps drive the view, and its labels, toasts, player record, sent calls and
 * host reports are then compared. Two of the tests first earn cash by claiming the online task in
 * the user centre, because a withdrawal needs a balance to draw on. Each test, and each option
 * count in the last one, starts its own game, so spent options and cash do not carry over. Toasts
 * have to run out before the next one is expected.
 */
#include "client/views/account/withdraw_view.h"

#include <gtest/gtest.h>

#include "client/views/account/rule_type.h"
#include "client/views/account/withdraw_toggle.h"
#include "support/list_geometry.h"
#include "tests/client/views/account/withdraw_session.h"

namespace cash_test {
namespace {

// Three options, the middle one paying out less than it takes; the online task is claimable at
// once and pays `cash`.
std::function<void(server::Balance&)> Balance(float cash) {
    return [cash](server::Balance& balance) {
        // With 1.0 in cash, options 1 and 2 can be paid and option 3, at 5.0, cannot. Option 2
        // takes 1.0 and pays 0.95, so a mix-up of the two amounts shows.
        balance.withdraw = {{1, 0.3f, 0.3f}, {2, 1.0f, 0.95f}, {3, 5.0f, 5.0f}};
        balance.daily.onlineTaskNeed = 0;
        // The same number twice pins the payout, which the tests compare with exact balances.
        balance.redPockets.task = {cash, cash};
    };
}

// Claims the online task in the user centre, then opens the withdrawal view from there.
void EarnAndOpenWithdrawal(CashGame& cash) {
    // The order matters: the red pocket view opening is the sign that the claim went through, and
    // closing it brings back the user centre, whose withdraw button is tapped next. A failed
    // ASSERT here ends this helper, not the calling test.
    cash.Open("ui_usercenter");
    cash.Tap("ui_usercenter/online/action");
    ASSERT_TRUE(cash.game.StepUntil([&] { return cash.Current() == "ui_showredpocket"; }));
    UIManager::Instance()->CloseUI();
    cash.game.Step();
    cash.Tap("ui_usercenter/wallet/withdraw");
    ASSERT_EQ(cash.Current(), "ui_withdraw");
}

// Needs the main scene to be loaded, since the view's object and component are both dereferenced.
WithDrawView& ShownWithdrawView(CashGame& cash) {
    return *cash.game.World().Find("UIRoot/ui_withdraw")->GetComponent<WithDrawView>();
}

// Keeps the order of the toggles, so comparing the result checks the order of the options as well
// as which are offered.
std::vector<std::int32_t> ShownIds(CashGame& cash) {
    std::vector<std::int32_t> ids;
    for (const auto& toggle : ShownWithdrawView(cash).Toggles()) {
        ids.push_back(toggle->GetId());
    }
    return ids;
}

TEST(WithDrawView, WithdrawsWhenTheBalanceEqualsTheOption) {
    CashGame cash(Balance(1.0f));
    cash.LogIn();
    EarnAndOpenWithdrawal(cash);
    // The balance is written with two decimals, while the option amounts below drop trailing
    // zeros: 1.0 reads as 1.00元 here and as 1元 on its option.
    EXPECT_EQ(cash.Label("ui_withdraw/balance/money"), "1.00元");
    EXPECT_EQ(ShownIds(cash), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(cash.Label("ui_withdraw/options/content/option_1/unactive/amount"), "0.3元");
    // Read while the selected look is still hidden, as the loop below confirms, so both looks must
    // carry the amount before any choice is made.
    EXPECT_EQ(cash.Label("ui_withdraw/options/content/option_2/active/amount"), "1元");
    EXPECT_EQ(cash.Label("ui_withdraw/options/content/option_2/actual"), "到账0.95元");
    for (const char* option : {"option_1", "option_2", "option_3"}) {
        EXPECT_TRUE(cash.Shown(std::string("ui_withdraw/options/content/") + option + "/unactive"));
        EXPECT_FALSE(cash.Shown(std::string("ui_withdraw/options/content/") + option + "/active"));
    }

    cash.Tap("ui_withdraw/confirm");
    EXPECT_EQ(cash.Toast(), "请先选择提现金额");
    // SentCount lets the client settle before it counts, so a call sent late would still be
    // caught.
    EXPECT_EQ(cash.SentCount("withdraw"), 0u);
    cash.ClearToast();

    // Too little cash for 5: nothing is sent.
    cash.Tap("ui_withdraw/options/content/option_3");
    cash.Tap("ui_withdraw/confirm");
    EXPECT_EQ(cash.Toast(), "余额不足，多领些红包再来吧");
    EXPECT_EQ(cash.SentCount("withdraw"), 0u);
    EXPECT_FLOAT_EQ(cash.GetPlayer().Rmb(), 1.0f);
    cash.ClearToast();

    // Choosing another option moves the selected look; choosing it again changes nothing.
    cash.Tap("ui_withdraw/options/content/option_2");
    cash.Tap("ui_withdraw/options/content/option_2");
    EXPECT_TRUE(cash.Shown("ui_withdraw/options/content/option_2/active"));
    EXPECT_FALSE(cash.Shown("ui_withdraw/options/content/option_2/unactive"));
    EXPECT_FALSE(cash.Shown("ui_withdraw/options/content/option_3/active"));
    EXPECT_TRUE(cash.Shown("ui_withdraw/options/content/option_3/unactive"));
    cash.game.Screenshot("ui_withdraw");

    // A second confirm before the answer asks nothing more.
    ShownWithdrawView(cash).GetMoney();
    ShownWithdrawView(cash).GetMoney();
    // Comparing with exactly 0 works because 1.0 minus 1.0 leaves no rounding error.
    ASSERT_TRUE(cash.game.StepUntil([&] { return cash.GetPlayer().Rmb() == 0; }));
    EXPECT_EQ(cash.Toast(), "提现申请已提交，请留意微信到账");
    EXPECT_EQ(cash.sent->Bodies("withdraw"), (std::vector<std::string>{R"({"id":2})"}))
        << "one call for two confirms, with the chosen option";
    EXPECT_EQ(cash.Label("ui_withdraw/balance/money"), "0.00元");
    EXPECT_EQ(ShownIds(cash), (std::vector<std::int32_t>{1, 3})) << "the spent option is gone";
    for (const auto& toggle : ShownWithdrawView(cash).Toggles()) {
        EXPECT_FALSE(toggle->IsOn()) << "rebuilt with none selected";
    }
    const auto reports = cash.game.Host().CallsTo("withDraw");
    ASSERT_EQ(reports.size(), 1u);
    // The host is told the 1.0 taken from the balance, not the 0.95 paid out.
    EXPECT_EQ(reports[0].arguments, (engine::HostArguments{1.0f}));
    cash.game.Step();
    EXPECT_EQ(cash.game.World().Find("UIRoot/ui_withdraw/options/content")->ChildCount(), 2u)
        << "the old copies are gone by the next frame";
}

// The only option has id 7, so its object's name, option_7, must come from the id and not from its
// position in the list.
TEST(WithDrawView, NoOptionLeftAsksToChoose) {
    CashGame cash([](server::Balance& balance) {
        balance.withdraw = {{7, 0.3f, 0.3f}};
        balance.daily.onlineTaskNeed = 0;
        balance.redPockets.task = {0.5f, 0.5f};
    });
    cash.LogIn();
    EarnAndOpenWithdrawal(cash);
    cash.Tap("ui_withdraw/options/content/option_7");
    cash.Tap("ui_withdraw/confirm");
    ASSERT_TRUE(cash.game.StepUntil([&] { return ShownWithdrawView(cash).Toggles().empty(); }));
    // 0.5 earned less 0.3 withdrawn. Cash is left over on purpose: the toast below then comes from
    // having nothing selected, not from an empty balance.
    EXPECT_FLOAT_EQ(cash.GetPlayer().Rmb(), 0.2f);
    EXPECT_TRUE(cash.GetPlayer().GetWithDrawList().empty());
    // The toast of the successful withdrawal must end first, or the one expected next would not
    // show.
    cash.ClearToast();
    cash.Tap("ui_withdraw/confirm");
    EXPECT_EQ(cash.Toast(), "请先选择提现金额");

    // Reopening builds from the player record: still nothing offered.
    cash.Tap("ui_withdraw/close");
    cash.Tap("ui_usercenter/wallet/withdraw");
    EXPECT_TRUE(ShownWithdrawView(cash).Toggles().empty());
}

TEST(WithDrawView, DoorsOpenTheRecordsAndTheWithdrawalRules) {
    CashGame cash;
    cash.LogIn();
    cash.Open("ui_withdraw");
    EXPECT_EQ(ShownIds(cash), (std::vector<std::int32_t>{1, 2, 3, 4, 5})) << "the shipped table";
    cash.game.Step();
    cash.game.Screenshot("ui_withdraw_shipped");
    cash.Tap("ui_withdraw/rule");
    ASSERT_EQ(cash.Current(), "ui_rule");
    // The rules view is shared, so the parameter is what tells it to show the withdrawal rules.
    EXPECT_EQ(cash.Probe("ui_rule").entries.back(), (engine::ValueList{RuleType::GetMoney}));
    // Closing the rules uncovers the withdrawal view again, which the record button needs.
    UIManager::Instance()->CloseUI();
    cash.game.Step();
    cash.Tap("ui_withdraw/record");
    EXPECT_EQ(cash.Current(), "ui_moneyrecord");
}

// As many options as a server may offer, from its configuration: the options lie apart in rows
// inside a content of their height, in an area clear of the title, the note, the rules button
// and the confirm button; the nine real-world options show without scrolling, more scroll and
// the last one takes a tap, and none shows the empty tip. Each opening starts at the first row.
TEST(WithDrawView, AnyNumberOfOptionsFitsTheScrollingArea) {
    // 0 covers the empty tip, 9 is the largest count that must fit without scrolling, and 50
    // forces scrolling.
    for (const std::int32_t count : {0, 1, 5, 9, 50}) {
        SCOPED_TRACE(count);
        CashGame cash([count](server::Balance& balance) {
            balance.withdraw.clear();
            for (std::int32_t id = 1; id <= count; ++id) {
                // Amounts grow by 0.5 per id, up to 25 for id 50. None has to be affordable, since
                // this test selects options but never confirms.
                const float amount = 0.5f * static_cast<float>(id);
                balance.withdraw.push_back({id, amount, amount * 0.95f});
            }
        });
        cash.LogIn();
        cash.Open("ui_withdraw");
        cash.game.Step();
        engine::TestWorld& world = cash.game.World();
        ASSERT_EQ(ShownWithdrawView(cash).Toggles().size(), static_cast<std::size_t>(count));
        EXPECT_EQ(cash.Shown("ui_withdraw/options_empty"), count == 0);
        const engine::GameObject& viewport = *world.Find("UIRoot/ui_withdraw/options");
        for (const char* neighbour : {"options_title", "note", "rule", "confirm"}) {
            EXPECT_FALSE(test::Overlap(
                viewport.WorldRect(),
                world.Find("UIRoot/ui_withdraw/" + std::string(neighbour))->WorldRect()))
                << neighbour;
        }
        const engine::GameObject& content = *world.Find("UIRoot/ui_withdraw/options/content");
        EXPECT_EQ(test::RowsFitContent(content, 8.5f), "");
        if (count == 0) {
            continue;
        }
        const std::string last = "ui_withdraw/options/content/option_" + std::to_string(count);
        // Checks both directions: the last of 1, 5 or 9 options must be visible at once, and the
        // last of 50 must not be.
        EXPECT_EQ(test::WithinViewport(*world.Find("UIRoot/" + last)), count <= 9);
        if (count > 9) {
            ASSERT_TRUE(test::SwipeToEnd(world, "UIRoot/ui_withdraw/options"));
            EXPECT_TRUE(test::WithinViewport(*world.Find("UIRoot/" + last)));
            cash.game.Screenshot("ui_withdraw_50_end");
        }
        // With 50 options this tap relies on the swipe above having brought the last one into
        // view.
        cash.Tap(last);
        EXPECT_TRUE(ShownWithdrawView(cash).Toggles().back()->IsOn());

        // The 50-option run leaves the list scrolled to its end, so reopening shows that the
        // position is reset and not remembered.
        cash.Tap("ui_withdraw/close");
        cash.Open("ui_withdraw");
        EXPECT_FLOAT_EQ(
            test::ScrollViewAt(world, "UIRoot/ui_withdraw/options")->NormalizedPosition(), 0);
        EXPECT_TRUE(
            test::WithinViewport(*world.Find("UIRoot/ui_withdraw/options/content/option_1")));
    }
}

}  // namespace
}  // namespace cash_test
