/*
 * Drives the player's centre against the reference server and checks each action from several
 * sides: labels and sprites, the player model, the requests sent and the calls to the host. A test
 * logs in, opens the view, taps or calls a handler, and steps the game until the answer brings up
 * the next view. Reward views are probes that record the values they were entered with, so amounts
 * can be compared without their real screens. Closing a reward returns to the centre, whose labels
 * are then read again. Server settings are changed through the CashGame constructor, before the
 * login.
 */
#include "client/views/account/user_center_view.h"

#include <gtest/gtest.h>

#include "client/views/account/rule_type.h"
#include "client/views/dialogs/red_pocket_type.h"
#include "engine/json/json_reader.h"
#include "tests/client/views/account/withdraw_session.h"
#include "wire/account_records.h"

namespace cash_test {
namespace {

// The claim sprite has more than one use: it marks an online task that can be claimed, but also a
// day already signed and a verified name. The done sprite appears once the online reward is taken.
constexpr std::string_view kGo = "sprites/ui/task_go.svg";
constexpr std::string_view kDone = "sprites/ui/task_done.svg";
constexpr std::string_view kReady = "sprites/ui/task_claim.svg";

// Gives direct access to the click handlers, so that a test can call one twice with no game step
// in between. The path needs the UIRoot prefix here, unlike the paths handed to the CashGame
// helpers.
UserCenterView& CenterView(CashGame& cash) {
    return *cash.game.World().Find("UIRoot/ui_usercenter")->GetComponent<UserCenterView>();
}

TEST(UserCenterView, ShowsThePlayerAndTheProgressFromTheServer) {
    CashGame cash;
    cash.LogIn();
    cash.Open("ui_usercenter");
    EXPECT_EQ(cash.Label("ui_usercenter/profile/name"), "金币大亨");
    EXPECT_EQ(cash.Label("ui_usercenter/profile/level/label"), "Lv.1");
    EXPECT_EQ(cash.Label("ui_usercenter/wallet/money"), "0.00元");
    EXPECT_EQ(cash.Label("ui_usercenter/profile/realname_title"), "未实名");
    EXPECT_EQ(cash.Sprite("ui_usercenter/profile/realname"), "sprites/ui/badge_not_verified.svg");
    EXPECT_EQ(cash.Label("ui_usercenter/sign/action/label"), "签到");
    EXPECT_EQ(cash.Sprite("ui_usercenter/sign/action"), kGo);
    EXPECT_EQ(cash.Label("ui_usercenter/online/action/label"), "领取");
    EXPECT_EQ(cash.Sprite("ui_usercenter/online/action"), kGo);
    EXPECT_EQ(cash.Label("ui_usercenter/online/detail"), "领取5次在线奖励，得现金红包（0/5）");
    EXPECT_EQ(cash.Label("ui_usercenter/id_row/action/label"), "去认证");
    EXPECT_FALSE(cash.Shown("ui_usercenter/wallet/guide")) << "nothing to withdraw yet";

    // The server puts level 1 of 30 at 3.33 percent.
    ASSERT_TRUE(cash.game.StepUntil(
        [&] { return cash.Label("ui_usercenter/wallet/progress_label") == "分红建筑进度 3.3%"; }));
    // One level of 30 is 1/30: the label shows it as a percentage with one decimal, 3.3%, while
    // the slider holds the fraction 0.0333.
    EXPECT_NEAR(*cash.game.World().SliderValue("UIRoot/ui_usercenter/wallet/bar"), 0.0333f, 1e-4);
    cash.game.Screenshot("ui_usercenter");
}

TEST(UserCenterView, SignInOncePerDay) {
    CashGame cash;
    cash.LogIn();
    cash.Open("ui_usercenter");
    // A second tap while the answer is out asks nothing more.
    CenterView(cash).OnClickSign();
    // No step runs between the two calls, so the first answer cannot have come back yet.
    CenterView(cash).OnClickSign();
    ASSERT_TRUE(cash.game.StepUntil([&] { return cash.Current() == "ui_getgold"; }));

    // The first day of the streak pays the first entry of the server's table.
    const ProbeView& gold = cash.Probe("ui_getgold");
    // The probe is held by reference, so the same variable shows further entries later in the
    // test, where its size must still be 1.
    ASSERT_EQ(gold.entries.size(), 1u);
    EXPECT_EQ(gold.entries[0], (engine::ValueList{500.0f, false}));
    EXPECT_FLOAT_EQ(cash.GetPlayer().Money(), 500);
    EXPECT_TRUE(cash.GetPlayer().GetSignInData().todaySigned);
    EXPECT_EQ(cash.GetPlayer().GetSignInData().signInDays, 1);
    EXPECT_EQ(cash.game.Host().CallsTo("signDay").size(), 1u);
    EXPECT_EQ(cash.SentCount("signin"), 1u) << "the second tap while the answer was out";

    // The centre lies under the reward view. Closing the reward and stepping brings it back, and
    // its sign row must then show the new state.
    UIManager::Instance()->CloseUI();
    cash.game.Step();
    ASSERT_EQ(cash.Current(), "ui_usercenter");
    EXPECT_EQ(cash.Label("ui_usercenter/sign/action/label"), "已签到");
    EXPECT_EQ(cash.Sprite("ui_usercenter/sign/action"), kReady);
    EXPECT_EQ(cash.Label("ui_usercenter/sign/title"), "每日签到（已连续签到1天）");

    cash.Tap("ui_usercenter/sign/action");
    EXPECT_EQ(cash.SentCount("signin"), 1u) << "signed today: the button asks nothing";
    EXPECT_EQ(gold.entries.size(), 1u);
    EXPECT_EQ(cash.game.Host().CallsTo("signDay").size(), 1u);
}

TEST(UserCenterView, OnlineTaskOneBelowItsCountDoesNothing) {
    // Asks for one collected online reward while the player has none, so the task stands at 0/1,
    // just short of its goal.
    CashGame cash([](server::Balance& balance) { balance.daily.onlineTaskNeed = 1; });
    cash.LogIn();
    cash.Open("ui_usercenter");
    EXPECT_EQ(cash.Label("ui_usercenter/online/action/label"), "领取");
    EXPECT_EQ(cash.Sprite("ui_usercenter/online/action"), kGo);
    EXPECT_EQ(cash.Label("ui_usercenter/online/detail"), "领取1次在线奖励，得现金红包（0/1）");

    cash.Tap("ui_usercenter/online/action");
    // The view itself holds the tap back: no request goes out, so it is not the server that
    // refuses the reward.
    EXPECT_EQ(cash.SentCount("getOnlineTaskReward"), 0u);
    EXPECT_EQ(cash.Current(), "ui_usercenter");
    EXPECT_TRUE(cash.Probe("ui_showredpocket").entries.empty());
    EXPECT_FALSE(cash.GetPlayer().OnlineDailyInfo().hasGet);
}

TEST(UserCenterView, OnlineTaskAtItsCountPaysARedPocketOnce) {
    CashGame cash([](server::Balance& balance) {
        // With a need of 0 the task is complete right after the login, and no online reward has to
        // be collected first.
        balance.daily.onlineTaskNeed = 0;
        // Both values are 0.3, which pins the payout so that the amounts below can be compared
        // exactly.
        balance.redPockets.task = {0.3f, 0.3f};
    });
    cash.LogIn();
    cash.Open("ui_usercenter");
    EXPECT_EQ(cash.Sprite("ui_usercenter/online/action"), kReady);
    EXPECT_EQ(cash.Label("ui_usercenter/online/action/label"), "领取");

    cash.Tap("ui_usercenter/online/action");
    ASSERT_TRUE(cash.game.StepUntil([&] { return cash.Current() == "ui_showredpocket"; }));
    const ProbeView& pocket = cash.Probe("ui_showredpocket");
    ASSERT_EQ(pocket.entries.size(), 1u);
    EXPECT_EQ(pocket.entries[0], (engine::ValueList{0.3f, RedPocketType::Task}));
    EXPECT_FLOAT_EQ(cash.GetPlayer().Rmb(), 0.3f);
    // The claim is noted in the player model, and the centre takes its claimed label and sprite
    // from there when it is shown again.
    EXPECT_TRUE(cash.GetPlayer().OnlineDailyInfo().hasGet);

    UIManager::Instance()->CloseUI();
    cash.game.Step();
    EXPECT_EQ(cash.Label("ui_usercenter/online/action/label"), "已领取");
    EXPECT_EQ(cash.Sprite("ui_usercenter/online/action"), kDone);
    EXPECT_EQ(cash.Label("ui_usercenter/wallet/money"), "0.30元");
    // 0.3 covers the smallest withdrawal option.
    EXPECT_TRUE(cash.Shown("ui_usercenter/wallet/guide"));
    cash.game.Step();
    cash.game.Screenshot("ui_usercenter_claimed");

    // A second tap after the claim sends no new request and opens no second red pocket.
    cash.Tap("ui_usercenter/online/action");
    EXPECT_EQ(cash.SentCount("getOnlineTaskReward"), 1u);
    EXPECT_EQ(pocket.entries.size(), 1u);
}

TEST(UserCenterView, DoorsOpenTheirViews) {
    CashGame cash;
    cash.LogIn();
    cash.Open("ui_usercenter");
    // The gear and the player's head both lead to the settings. Each round closes them again, so
    // the next door is tapped on the centre itself.
    for (const char* door : {"ui_usercenter/setting", "ui_usercenter/profile/head"}) {
        cash.Tap(door);
        EXPECT_EQ(cash.Current(), "ui_setting") << door;
        UIManager::Instance()->CloseUI();
        cash.game.Step();
    }
    cash.Tap("ui_usercenter/wallet/rule");
    ASSERT_EQ(cash.Current(), "ui_rule");
    // The probe's latest entry tells which rule page was asked for: the wallet's rule button opens
    // the building rules.
    EXPECT_EQ(cash.Probe("ui_rule").entries.back(), (engine::ValueList{RuleType::Build}));
    UIManager::Instance()->CloseUI();
    cash.game.Step();
    cash.Tap("ui_usercenter/wallet/withdraw");
    EXPECT_EQ(cash.Current(), "ui_withdraw");
    // The withdrawal opens on top of the centre, which stays in the stack below it and is current
    // again after the close.
    EXPECT_EQ(UIManager::Instance()->OpenNames(),
              (std::vector<std::string>{"ui_usercenter", "ui_withdraw"}));
    cash.Tap("ui_withdraw/close");
    EXPECT_EQ(cash.Current(), "ui_usercenter");
    cash.Tap("ui_usercenter/close");
    EXPECT_FALSE(UIManager::Instance()->ShowingUI());
}

// A number and a name that pass every check, and that appear nowhere else in the game.
constexpr std::string_view kIdNumber = "11010519900307101x";
constexpr std::string_view kName = "龚翠翎";

// Tapping a field gives it the focus, and the typed text goes there. Nothing is cleared first, so
// the panel must be open with empty fields.
void Fill(CashGame& cash, std::string_view name, std::string_view number) {
    const std::string content = "ui_usercenter/id_panel/frame/content/";
    cash.Tap(content + "name_input");
    cash.game.World().Type(name);
    cash.Tap(content + "card_input");
    cash.game.World().Type(number);
}

TEST(UserCenterView, RealNameChecksBeforeItSends) {
    CashGame cash;
    cash.LogIn();
    cash.Open("ui_usercenter");
    cash.Tap("ui_usercenter/id_row/action");
    ASSERT_TRUE(cash.Shown("ui_usercenter/id_panel"));
    const std::string content = "ui_usercenter/id_panel/frame/content/";

    struct Entry {
        std::string_view name;
        std::string_view number;
        std::string_view why;
    };
    // The last character of an 18-character number is computed from the 17 before it. For the
    // first number the weighted sum is 190, and 190 mod 11 = 3 calls for a 9 where an 8 stands.
    // The second number is the same one without its last character.
    const Entry refused[] = {
        {kName, "110105199003071238", "wrong check character"},
        {kName, "11010519900307123", "17 characters"},
        {"", kIdNumber, "empty name"},
        {"龚Cui", kIdNumber, "Latin letters in the name"},
    };
    for (const Entry& entry : refused) {
        // Going back and opening the panel again has to empty the fields; otherwise the text of
        // the previous round would run into the next.
        cash.Tap("ui_usercenter/id_panel/frame/content/back");
        EXPECT_FALSE(cash.Shown("ui_usercenter/id_panel"));
        cash.Tap("ui_usercenter/id_row/action");
        EXPECT_EQ(cash.Label(content + "name_input/text"), "") << entry.why;
        Fill(cash, entry.name, entry.number);
        cash.Tap(content + "send");
        EXPECT_EQ(cash.Toast(), "请输入正确的姓名和身份证号") << entry.why;
        // The refusal happens before anything is sent: the player sees the toast and no request
        // carries the entry.
        EXPECT_EQ(cash.SentCount("submitRealName"), 0u) << entry.why;
        EXPECT_FALSE(cash.GetPlayer().HasRealName()) << entry.why;
        // Removes the message, so that the next round cannot pass on the toast of this one.
        cash.ClearToast();
    }
    EXPECT_TRUE(cash.Probe("ui_getgold").entries.empty());
}

TEST(UserCenterView, RealNameIsSentOnceAndNeverKept) {
    CashGame cash;
    cash.LogIn();
    cash.Open("ui_usercenter");
    cash.Tap("ui_usercenter/id_row/action");
    Fill(cash, kName, kIdNumber);
    cash.game.Screenshot("ui_usercenter_id_panel");
    // Two taps before the answer: the second asks nothing.
    CenterView(cash).OnClickSend();
    // The first request is still out at this point. The count of sent bodies below shows that this
    // call added none.
    CenterView(cash).OnClickSend();
    ASSERT_TRUE(cash.game.StepUntil([&] { return cash.Current() == "ui_getgold"; }));
    // Sent once, as typed (the x stays lower-case).
    const auto bodies = cash.sent->Bodies("submitRealName");
    ASSERT_EQ(bodies.size(), 1u) << "the second tap while the answer was out sent nothing";
    const auto request = engine::FromJson<wire::SubmitRealNameReq>(bodies[0]);
    // Stops here if the body cannot be parsed, since the fields read next would mean nothing.
    ASSERT_TRUE(request) << request.error;
    EXPECT_EQ(request.value.name, kName);
    EXPECT_EQ(request.value.IDCard, kIdNumber);

    const ProbeView& gold = cash.Probe("ui_getgold");
    ASSERT_EQ(gold.entries.size(), 1u);
    EXPECT_EQ(gold.entries[0], (engine::ValueList{2000.0f, false}));
    EXPECT_TRUE(cash.GetPlayer().HasRealName());
    EXPECT_FLOAT_EQ(cash.GetPlayer().Money(), 2000);
    // An accepted name closes the panel and wipes both fields, so the typed data does not stay
    // behind in the view.
    EXPECT_FALSE(cash.Shown("ui_usercenter/id_panel"));
    const std::string content = "ui_usercenter/id_panel/frame/content/";
    EXPECT_EQ(cash.Label(content + "name_input/text"), "");
    EXPECT_EQ(cash.Label(content + "card_input/text"), "");

    UIManager::Instance()->CloseUI();
    cash.game.Step();
    EXPECT_EQ(cash.Label("ui_usercenter/profile/realname_title"), "已实名");
    EXPECT_EQ(cash.Sprite("ui_usercenter/profile/realname"), "sprites/ui/badge_verified.svg");
    EXPECT_EQ(cash.Label("ui_usercenter/id_row/action/label"), "已认证");
    EXPECT_EQ(cash.Sprite("ui_usercenter/id_row/action"), kReady);
    cash.Tap("ui_usercenter/id_row/action");
    EXPECT_FALSE(cash.Shown("ui_usercenter/id_panel")) << "verified: the panel stays shut";

    // Neither the number (in either case) nor the name is in the log, on the device, or in
    // any other call.
    const std::string logged = cash.LoggedText();
    const std::string stored = cash.StoredBytes();
    std::string others;
    for (const std::string& body : cash.sent->AllBodies()) {
        // Leaves out the one request that has to carry the data; everything else sent during the
        // session is searched.
        if (body != bodies[0]) {
            others += body;
        }
    }
    // The number is searched without its final x, so a copy with a capital X would be found as
    // well.
    for (const std::string_view secret : {kName, std::string_view("11010519900307101")}) {
        EXPECT_EQ(logged.find(secret), std::string::npos) << "logged: " << secret;
        EXPECT_EQ(stored.find(secret), std::string::npos) << "stored: " << secret;
        EXPECT_EQ(others.find(secret), std::string::npos) << "sent elsewhere: " << secret;
    }
}

}  // namespace
}  // namespace cash_test
