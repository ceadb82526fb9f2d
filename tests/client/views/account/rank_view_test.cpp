// The ranking through the game's template against the reference server (50 entries), and with
// answers of other shapes handed to its handler: short lists, long lists, ranks of 0 and below.
#include "client/views/account/rank_view.h"

#include <gtest/gtest.h>

#include <string>

#include "client/net/server_call.h"
#include "client/views/account/building_info_view.h"
#include "client/views/account/rank_item_info.h"
#include "engine/json/json_writer.h"
#include "support/list_geometry.h"
#include "tests/client/views/account/side_screen_session.h"
#include "wire/api_calls.h"

namespace {

constexpr const char* kRankView = "canvas/ui_rankView";

// Counts widgets on the page from 1, not ranks: on page 5, Entry(1) is the widget that shows rank
// 41.
std::string Entry(int i) {
    return std::string(kRankView) + "/grid/content/entry_" + std::to_string(i);
}

/// An answer of `count` entries ranked from `firstRank` on, at levels 30, 29, ...
std::string Answer(int count, int firstRank = 1, int myRank = 7) {
    wire::RankResp answer;
    answer.myRank = myRank;
    for (int i = 0; i < count; ++i) {
        // Names count from 1 whatever firstRank is. The level runs from 30 down to 1 and starts
        // over, so i = 29 gives 1 and i = 30 gives 30 again; it never reaches 0.
        answer.rankItems.push_back(
            {firstRank + i, "玩家" + std::to_string(i + 1), "", 30 - (i % 30)});
    }
    return engine::ToJson(answer);
}

// GoogleTest builds a new fixture for each test, so each one starts with its own game session,
// logged in before the body runs. No page or widget carries over from another test.
struct RankViewTest : ::testing::Test, side_test::SideSession {
    void SetUp() override { game.LogIn(); }

    // Also works before the view is first shown: some tests hand an answer to its handler without
    // opening it.
    RankView& Rank() { return View<RankView>("ui_rankView"); }
    // Returns once the call started by showing the view is no longer out, plus one step to settle.
    // A failed ASSERT leaves only this helper, not the test that called it.
    void OpenAndWait() {
        Manager().Show<RankView>();
        game.Step();
        ASSERT_TRUE(game.StepUntil([&] { return !Rank().Waiting(); }));
        game.Step();
    }
    // Shown flags of the entries' own objects, so that they read the same while the view is hidden.
    bool Shown(const std::string& path) { return Object(path).ActiveSelf(); }
    // Looks up all ten widgets by name, and Object() dereferences what it finds, so call this only
    // after an answer has made the widgets.
    int VisibleEntries() {
        int visible = 0;
        for (int i = 1; i <= 10; ++i) {
            visible += Shown(Entry(i)) ? 1 : 0;
        }
        return visible;
    }
    // An empty string stands for a hidden medal, whatever sprite the image still holds from an
    // earlier page.
    std::string Medal(int i) {
        auto* image = Object(Entry(i) + "/medal").GetComponent<engine::Image>();
        return Shown(Entry(i) + "/medal") ? image->Sprite().path : std::string();
    }
    // Follows the same convention as Medal(): ranks 1 to 3 hide their number and read as an empty
    // string here.
    std::string Number(int i) {
        return Shown(Entry(i) + "/number") ? Label(Entry(i) + "/number") : std::string();
    }
};

TEST_F(RankViewTest, TheServersRankingShowsMedalsPagesAndTheOwnRank) {
    Manager().Show<RankView>();
    // Checked before any step, while the answer is still out: the loading sign shows and the pager
    // already has its text.
    EXPECT_TRUE(Active(std::string(kRankView) + "/loading"));
    EXPECT_EQ(Label(std::string(kRankView) + "/pager/page"), "1/5");
    OpenAndWait();
    EXPECT_FALSE(Active(std::string(kRankView) + "/loading"));
    ASSERT_EQ(Rank().Widgets().size(), 10u);
    EXPECT_EQ(Label(std::string(kRankView) + "/pager/page"), "1/5");
    // Medal and number exclude each other. Ranks 1 to 3 bring a medal, rank 4 is the first with a
    // number, and entry 10 is the last widget of the page.
    struct Case {
        int entry;
        const char* medal;
        const char* number;
    };
    for (const Case& c :
         {Case{1, "sprites/medal_gold.svg", ""}, Case{2, "sprites/medal_silver.svg", ""},
          Case{3, "sprites/medal_bronze.svg", ""}, Case{4, "", "4"}, Case{10, "", "10"}}) {
        EXPECT_EQ(Medal(c.entry), c.medal) << c.entry;
        EXPECT_EQ(Number(c.entry), c.number) << c.entry;
    }
    // Each entry names the building of its level.
    const std::string level = Label(Entry(1) + "/level");
    // Searching from position 0 makes rfind a prefix test. It has to hold before the next line,
    // where substr(3) drops the prefix and std::stoi throws if no number follows.
    ASSERT_EQ(level.rfind("Lv.", 0), 0u) << level;
    EXPECT_EQ(Label(Entry(1) + "/build"), RankBuildingName(std::stoi(level.substr(3))));

    // The own panel: always a number, the player's level and building.
    const std::string mine = std::string(kRankView) + "/mine";
    EXPECT_EQ(Label(mine + "/number"), std::to_string(Rank().MyRank()));
    // The label check above would also pass if both sides stood at 0; this one demands a real
    // rank.
    EXPECT_GT(Rank().MyRank(), 0);
    EXPECT_EQ(Label(mine + "/name"), GetPlayer().NickName());
    EXPECT_EQ(Label(mine + "/level"), "Lv.1");
    EXPECT_EQ(Label(mine + "/build"), "茅草屋");

    // The avatars arrive from the server's addresses.
    auto avatar = [&](const std::string& path) {
        return Object(path).GetComponent<engine::Image>()->GetTextureSprite().has_value();
    };
    // Textures come in over later steps, so the test waits for the last entry and the own panel
    // before it takes the screenshot.
    ASSERT_TRUE(
        game.StepUntil([&] { return avatar(Entry(10) + "/avatar") && avatar(mine + "/avatar"); }));
    game.Screenshot("ui_rankView");
    EXPECT_EQ(MissingKeys(), 0);
}

TEST_F(RankViewTest, ThePageButtonsStopAtTheFirstAndTheLastPage) {
    OpenAndWait();
    const std::string page = std::string(kRankView) + "/pager/page";
    // The button named "last" goes one page back, not to the final page. On page 1 it changes
    // nothing.
    game.Tap(std::string(kRankView) + "/pager/last");
    EXPECT_EQ(Label(page), "1/5");
    EXPECT_EQ(Number(4), "4");
    for (int expected = 2; expected <= 5; ++expected) {
        game.Tap(std::string(kRankView) + "/pager/next");
        EXPECT_EQ(Label(page), std::to_string(expected) + "/5");
    }
    // Ten entries to a page: page 5 starts at 4 * 10 + 1 = 41 and ends at 50. The first widget has
    // no medal here, since medals follow the rank and not the place on the page.
    EXPECT_EQ(Number(1), "41");
    EXPECT_EQ(Number(10), "50");
    EXPECT_EQ(Medal(1), "");
    game.Tap(std::string(kRankView) + "/pager/next");
    EXPECT_EQ(Label(page), "5/5");
    EXPECT_EQ(Number(10), "50");
    game.Tap(std::string(kRankView) + "/pager/last");
    EXPECT_EQ(Label(page), "4/5");
    EXPECT_EQ(Number(1), "31");
}

TEST_F(RankViewTest, ReopeningRefillsTheSameWidgetsWithPageOneOfTheNewAnswer) {
    OpenAndWait();
    // Leaves page 1 before closing, so that the return to page 1 after reopening is visible.
    game.Tap(std::string(kRankView) + "/pager/next");
    game.Tap(std::string(kRankView) + "/close");
    EXPECT_FALSE(Active(kRankView));
    const std::size_t children = Object(std::string(kRankView) + "/grid/content").ChildCount();
    EXPECT_EQ(children, 11u) << "the template and 10 entries";

    OpenAndWait();
    // An unchanged child count shows that the second answer refilled the widgets instead of adding
    // ten more.
    EXPECT_EQ(Object(std::string(kRankView) + "/grid/content").ChildCount(), children);
    EXPECT_EQ(Rank().CurrentPage(), 1);
    EXPECT_EQ(Label(std::string(kRankView) + "/pager/page"), "1/5");
    EXPECT_EQ(Medal(1), "sprites/medal_gold.svg");
}

TEST_F(RankViewTest, ClosingBeforeTheAnswerCancelsTheCall) {
    OpenAndWait();
    // Two taps leave the view on page 3. An answer that is handled sets page 1, so a page still at
    // 3 at the end proves that the handler did not run.
    game.Tap(std::string(kRankView) + "/pager/next");
    game.Tap(std::string(kRankView) + "/pager/next");
    game.Tap(std::string(kRankView) + "/close");

    Manager().Show<RankView>();
    ASSERT_TRUE(Rank().Waiting());
    // Clicks with no game step since the view was shown, so that the close button meets a call
    // that is still out.
    ASSERT_TRUE(World().Click(std::string(kRankView) + "/close"));
    EXPECT_FALSE(Rank().Waiting());
    // Another call's answer gives the cancelled one every chance to have come back.
    Manager().Show<BuildingInfoView>();
    ASSERT_TRUE(
        game.StepUntil([&] { return View<BuildingInfoView>("ui_building_info").Progress() > 0; }));
    game.Pass(0.5);
    EXPECT_EQ(Rank().CurrentPage(), 3) << "the handler of the cancelled call ran";
    EXPECT_EQ(Label(std::string(kRankView) + "/pager/page"), "3/5");
}

TEST_F(RankViewTest, ShortAnswersHideTheWidgetsWithoutAnEntry) {
    // The first answer is short: the widgets are still made for a whole page.
    HandleAnswer(wire::api::Rank{}, Rank(), &RankView::ReadRank, Answer(4));
    ASSERT_EQ(Rank().Widgets().size(), 10u);
    EXPECT_EQ(VisibleEntries(), 4);

    // Fills the view from the server first, so the 23 entries replace a full ranking and stale
    // widgets would show up in the counts.
    OpenAndWait();
    HandleAnswer(wire::api::Rank{}, Rank(), &RankView::ReadRank, Answer(23));
    struct Case {
        int page;
        int visible;
        const char* first;
    };
    // 23 entries split into 10, 10 and 3, which leaves pages 4 and 5 empty. The pager still counts
    // five pages, whatever the length of the answer.
    for (const Case& c :
         {Case{1, 10, ""}, Case{2, 10, "11"}, Case{3, 3, "21"}, Case{4, 0, ""}, Case{5, 0, ""}}) {
        EXPECT_EQ(Rank().CurrentPage(), c.page);
        EXPECT_EQ(VisibleEntries(), c.visible) << "page " << c.page;
        EXPECT_EQ(Label(std::string(kRankView) + "/pager/page"), std::to_string(c.page) + "/5");
        // Page 1 is left out because rank 1 shows a medal and no number; an empty page has no
        // first entry to read.
        if (c.visible > 0 && c.page > 1) {
            EXPECT_EQ(Number(1), c.first);
        }
        // The tap after page 5 has nowhere to go, so the view still stands on page 5 when the next
        // answer comes.
        game.Tap(std::string(kRankView) + "/pager/next");
    }
    // A new answer goes back to page 1 with every widget in use again.
    HandleAnswer(wire::api::Rank{}, Rank(), &RankView::ReadRank, Answer(60));
    EXPECT_EQ(Rank().CurrentPage(), 1);
    EXPECT_EQ(VisibleEntries(), 10);
}

TEST_F(RankViewTest, EntriesBeyondTheFiftiethAreIgnored) {
    OpenAndWait();
    HandleAnswer(wire::api::Rank{}, Rank(), &RankView::ReadRank, Answer(57));
    // Four taps lead from page 1 to page 5, where entries 41 to 50 belong. Ranks 51 to 57 must
    // open no sixth page, which the extra tap below tries to reach.
    for (int i = 0; i < 4; ++i) {
        game.Tap(std::string(kRankView) + "/pager/next");
    }
    EXPECT_EQ(Rank().CurrentPage(), 5);
    EXPECT_EQ(VisibleEntries(), 10);
    EXPECT_EQ(Number(10), "50");
    game.Tap(std::string(kRankView) + "/pager/next");
    EXPECT_EQ(Number(10), "50");
}

TEST_F(RankViewTest, RanksOfZeroOrLessShowAsNumbers) {
    // The five ranks are -2, -1, 0, 1 and 2, and the own rank is 0. Medals go by the rank itself,
    // so the first one appears on the fourth widget.
    HandleAnswer(wire::api::Rank{}, Rank(), &RankView::ReadRank, Answer(5, -2, 0));
    EXPECT_EQ(Number(1), "-2");
    EXPECT_EQ(Number(2), "-1");
    EXPECT_EQ(Number(3), "0");
    EXPECT_EQ(Medal(3), "");
    EXPECT_EQ(Medal(4), "sprites/medal_gold.svg") << "rank 1";
    EXPECT_EQ(Medal(5), "sprites/medal_silver.svg") << "rank 2";
    EXPECT_EQ(Label(std::string(kRankView) + "/mine/number"), "0");
}

TEST_F(RankViewTest, AnUnreadableAnswerLeavesTheViewAsItWas) {
    OpenAndWait();
    // Page 2 differs from the state a fresh answer would set, so even a partly applied answer
    // would be noticed.
    game.Tap(std::string(kRankView) + "/pager/next");
    const std::string second = Number(1);
    HandleAnswer(wire::api::Rank{}, Rank(), &RankView::ReadRank,
                 R"({"myRank":"first","rankItems":7})");
    // Both fields have the wrong type, and nothing of the answer is taken over: page, entries and
    // widgets stay, and one error line is logged.
    EXPECT_EQ(Rank().CurrentPage(), 2);
    EXPECT_EQ(Label(std::string(kRankView) + "/pager/page"), "2/5");
    EXPECT_EQ(Number(1), second);
    EXPECT_EQ(VisibleEntries(), 10);
    EXPECT_EQ(World().Log().CountContaining(engine::LogLevel::Error, "rank answer ignored"), 1);
}

// The server's fifty entries, page by page: the ten of a page lie apart in a content of their
// height, all within the list without scrolling; a page of none shows the empty tip instead.
TEST_F(RankViewTest, EveryPageOfTenFitsTheListAndAnEmptyOneSaysSo) {
    OpenAndWait();
    const std::string list = std::string(kRankView) + "/grid";
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        // The helper's empty result means that it found nothing wrong with the rows.
        EXPECT_EQ(test::RowsFitContent(Object(list + "/content"), 0.5f), "");
        EXPECT_EQ(test::ListRows(Object(list + "/content")).size(), 10u);
        for (int i = 1; i <= 10; ++i) {
            EXPECT_TRUE(test::WithinViewport(Object(Entry(i)))) << i;
        }
        EXPECT_FALSE(Active(std::string(kRankView) + "/empty"));
        game.Tap(std::string(kRankView) + "/pager/next");
        game.Step();
    }
    // The last tap of the loop stays on page 5. Turning the pages has not moved the list from its
    // starting position.
    EXPECT_FLOAT_EQ(test::ScrollViewAt(World(), list)->NormalizedPosition(), 0);

    HandleAnswer(wire::api::Rank{}, Rank(), &RankView::ReadRank, Answer(0));
    game.Step();
    EXPECT_EQ(VisibleEntries(), 0);
    EXPECT_TRUE(Active(std::string(kRankView) + "/empty"));
    // 12 entries put 10 on page 1 and 2 on page 2, and the tip has to go away again once there are
    // entries.
    HandleAnswer(wire::api::Rank{}, Rank(), &RankView::ReadRank, Answer(12));
    game.Tap(std::string(kRankView) + "/pager/next");
    EXPECT_EQ(VisibleEntries(), 2);
    EXPECT_FALSE(Active(std::string(kRankView) + "/empty"));
}

}  // namespace
