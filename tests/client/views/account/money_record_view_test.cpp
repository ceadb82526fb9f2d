/*
 * Follows money records from the server's answer to the rows of the list. One test earns and
 * withdraws money through the screens so that the reference server writes the records; the others
 * open the view for a new player and then feed answers to BindData, which allows amounts and list
 * lengths that would take long to reach by play. Labels, the empty hint, the replacing of rows on
 * reopening and the scrolling are checked on the resulting scene objects.
 */
#include "client/views/account/money_record_view.h"

#include <gtest/gtest.h>

#include "client/net/server_call.h"
#include "engine/json/json_writer.h"
#include "support/list_geometry.h"
#include "tests/client/views/account/withdraw_session.h"
#include "wire/api_calls.h"

namespace cash_test {
namespace {

MoneyRecordView& View(CashGame& cash) {
    return *cash.game.World().Find("UIRoot/ui_moneyrecord")->GetComponent<MoneyRecordView>();
}

// Rows count from 0 at the top of the list.
std::string Row(std::size_t index, std::string_view part) {
    return "ui_moneyrecord/list/content/row_" + std::to_string(index) + "/" + std::string(part);
}

// Opens the records of a new player and waits for the server's (empty) list.
void OpenEmpty(CashGame& cash) {
    cash.Open("ui_moneyrecord");
    // The hint is the sign that the server's answer has arrived. Without this wait, the late empty
    // list could replace the records that a test feeds in afterwards.
    ASSERT_TRUE(cash.game.StepUntil([&] { return cash.Shown("ui_moneyrecord/empty"); }));
    cash.game.Step();
}

TEST(MoneyRecordView, ListsTheServersRecordsNewestFirst) {
    // Makes the run exact and quick: the online task needs no waiting time, and its red pocket has
    // equal bounds, so it pays 1.25. Option 2 costs 1.00 and pays out 0.95, which gives the
    // description two different amounts to show.
    CashGame cash([](server::Balance& balance) {
        balance.withdraw = {{1, 0.3f, 0.3f}, {2, 1.0f, 0.95f}};
        balance.daily.onlineTaskNeed = 0;
        balance.redPockets.task = {1.25f, 1.25f};
    });
    cash.LogIn();
    cash.Open("ui_usercenter");
    cash.Tap("ui_usercenter/online/action");
    // The money must be credited before the withdrawal, which needs 1.00 of it.
    ASSERT_TRUE(cash.game.StepUntil([&] { return cash.GetPlayer().Rmb() > 0; }));
    cash.Open("ui_withdraw");
    cash.Tap("ui_withdraw/options/content/option_2");
    cash.Tap("ui_withdraw/confirm");
    // The balance falls from 1.25 to 0.25 once the server has accepted the withdrawal, so being
    // below 1 shows that the second record exists.
    ASSERT_TRUE(cash.game.StepUntil([&] { return cash.GetPlayer().Rmb() < 1; }));

    cash.Tap("ui_withdraw/record");
    ASSERT_TRUE(cash.game.StepUntil([&] { return View(cash).RecordItems().size() == 2; }));
    // The withdrawal happened last and so stands in row 0, above the red pocket that paid for it.
    EXPECT_EQ(cash.Label(Row(0, "type")), "微信提现");
    EXPECT_EQ(cash.Label(Row(0, "money")), "-1.00元");
    // The received amount is that of the configured option of the paid amount.
    EXPECT_TRUE(cash.Shown(Row(0, "desc")));
    EXPECT_EQ(cash.Label(Row(0, "desc")), "提现1.00元，实际到账0.95元");
    EXPECT_EQ(cash.Label(Row(1, "type")), "在线任务红包");
    EXPECT_EQ(cash.Label(Row(1, "money")), "1.25元");
    EXPECT_FALSE(cash.Shown(Row(1, "desc")));
    // The time depends on the clock, so only its length is compared: 16 characters, down to the
    // minute.
    EXPECT_EQ(cash.Label(Row(1, "time")).size(), std::string("2025-12-22 12:00").size());
    EXPECT_FALSE(cash.Shown("ui_moneyrecord/empty"));
    cash.game.Screenshot("ui_moneyrecord");

    // Reopening replaces the rows instead of adding to them.
    cash.Tap("ui_moneyrecord/close");
    EXPECT_EQ(cash.Current(), "ui_withdraw");
    UIManager::Instance()->ShowUI("ui_moneyrecord", {});
    // Checked right after ShowUI and before any step, so the new answer cannot yet have filled the
    // list.
    EXPECT_TRUE(View(cash).RecordItems().empty()) << "the earlier rows go at the opening";
    ASSERT_TRUE(cash.game.StepUntil([&] { return View(cash).RecordItems().size() == 2; }));
    // Leaves time for a further answer to arrive; the count must stay at 2 if rows are replaced
    // and not appended.
    cash.game.Pass(0.5);
    EXPECT_EQ(View(cash).RecordItems().size(), 2u);
    // Counts the scene objects too, since the item list could be right while old rows remained
    // under the content.
    EXPECT_EQ(cash.game.World().Find("UIRoot/ui_moneyrecord/list/content")->ChildCount(), 2u);
}

TEST(MoneyRecordView, NoRecordsShowsTheEmptyHint) {
    CashGame cash;
    cash.LogIn();
    OpenEmpty(cash);
    EXPECT_TRUE(View(cash).RecordItems().empty());
    EXPECT_EQ(cash.Label("ui_moneyrecord/empty/text"), "还没有现金记录，快去领红包吧");
    cash.game.Screenshot("ui_moneyrecord_empty");

    // An answer without the list is the same as an empty one.
    HandleAnswer(wire::api::Record{}, View(cash), &MoneyRecordView::BindData, "{}");
    EXPECT_TRUE(View(cash).RecordItems().empty());
    EXPECT_TRUE(cash.Shown("ui_moneyrecord/empty"));
}

TEST(MoneyRecordView, AWithdrawalOfNoConfiguredAmountShowsThePaidAmountAlone) {
    CashGame cash;
    cash.LogIn();
    OpenEmpty(cash);
    // Three cases in one answer: a withdrawal of 7 that matches no option, one of 5 that does, and
    // an income of 0.3. Withdrawals carry a negative amount and type 5.
    HandleAnswer(wire::api::Record{}, View(cash), &MoneyRecordView::BindData,
                 R"({"records":[{"time":"2026-12-22 10:00","rmb":-7,"redPocketType":5},)"
                 R"({"time":"2026-12-22 09:00","rmb":-5,"redPocketType":5},)"
                 R"({"time":"2026-12-22 08:00","rmb":0.3,"redPocketType":3}]})");
    ASSERT_EQ(View(cash).RecordItems().size(), 3u);
    // With no option for 7 the received amount is unknown, so the text ends after the paid amount.
    EXPECT_EQ(cash.Label(Row(0, "desc")), "提现7.00元");
    EXPECT_EQ(cash.Label(Row(0, "money")), "-7.00元");
    // The shipped table holds an option of 5.
    EXPECT_EQ(cash.Label(Row(1, "desc")), "提现5.00元，实际到账5.00元");
    EXPECT_EQ(cash.Label(Row(2, "type")), "摇一摇红包");
    EXPECT_EQ(cash.Label(Row(2, "time")), "2026-12-22 08:00");
    // The description belongs to withdrawals, so the row of an income keeps it hidden.
    EXPECT_FALSE(cash.Shown(Row(2, "desc")));
    EXPECT_FALSE(cash.Shown("ui_moneyrecord/empty"));
}

// Fifty records of a long-playing player, as the server writes them: one list, no pages, each
// row below the last inside a content of their height; a finger takes it to the last row, and
// the next opening starts at the first again.
TEST(MoneyRecordView, FiftyRecordsScrollInOneListWithoutPages) {
    CashGame cash;
    cash.LogIn();
    OpenEmpty(cash);
    wire::RecordResp answer;
    for (int i = 0; i < 50; ++i) {
        // Every seventh record from 0 to 49 is a withdrawal, eight in all. The others have types 1
        // to 4, so none of them takes type 5, and the days run from 10 to 29, which all exist in
        // December.
        const bool withdrawal = i % 7 == 0;
        answer.records.push_back({"2026-12-" + std::to_string(10 + i % 20) + " 10:00",
                                  withdrawal ? -5.0f : 0.01f * static_cast<float>(i + 1),
                                  withdrawal ? 5 : 1 + i % 4});
    }
    // The answer goes through JSON so that the handler parses it as it would a server's reply.
    const std::string json = engine::ToJson(answer);
    HandleAnswer(wire::api::Record{}, View(cash), &MoneyRecordView::BindData, json);
    cash.game.Step();
    ASSERT_EQ(View(cash).RecordItems().size(), 50u);
    EXPECT_EQ(cash.game.World().Find("UIRoot/ui_moneyrecord/pager"), nullptr);
    const engine::GameObject& content =
        *cash.game.World().Find("UIRoot/ui_moneyrecord/list/content");
    EXPECT_EQ(test::ListRows(content).size(), 50u);
    EXPECT_EQ(test::RowsFitContent(content, 8.5f), "");
    // These references hold while the list is scrolled, but not beyond a reopening, which replaces
    // the rows; the last check therefore asks for the front row again.
    const engine::GameObject& first = *View(cash).RecordItems().front();
    const engine::GameObject& last = *View(cash).RecordItems().back();
    EXPECT_TRUE(test::WithinViewport(first));
    EXPECT_FALSE(test::WithinViewport(last));
    EXPECT_TRUE(cash.Shown("ui_moneyrecord/list_bar")) << "the bar tells there is more";

    ASSERT_TRUE(test::SwipeToEnd(cash.game.World(), "UIRoot/ui_moneyrecord/list"));
    EXPECT_TRUE(test::WithinViewport(last));
    EXPECT_FALSE(test::WithinViewport(first));
    cash.game.Screenshot("ui_moneyrecord_50_end");

    // Closes the view while it stands at the last row, so that the return to the top is tested
    // from the far end.
    cash.Tap("ui_moneyrecord/close");
    UIManager::Instance()->ShowUI("ui_moneyrecord", {});
    // The server has no records for this player, so the fifty are fed in again after the
    // reopening.
    HandleAnswer(wire::api::Record{}, View(cash), &MoneyRecordView::BindData, json);
    cash.game.Step();
    ASSERT_EQ(View(cash).RecordItems().size(), 50u);
    EXPECT_TRUE(test::WithinViewport(*View(cash).RecordItems().front())) << "back at the top";
    EXPECT_FLOAT_EQ(
        test::ScrollViewAt(cash.game.World(), "UIRoot/ui_moneyrecord/list")->NormalizedPosition(),
        0);
}

}  // namespace
}  // namespace cash_test
