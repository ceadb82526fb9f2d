// The red-pocket detail view against the reference server, its rows, and the cutting of the
// receivers' nicknames.
#include <gtest/gtest.h>

#include "client/views/dialogs/nick_name.h"
#include "client/views/dialogs/red_pocket_detail_item.h"
#include "client/views/dialogs/red_pocket_detail_view.h"
#include "engine/testing/test_world.h"
#include "support/list_geometry.h"
#include "tests/client/views/dialogs/dialog_game.h"

namespace {

using dialogs_test::DialogGame;
using dialogs_test::RuleProbeView;
using dialogs_test::SessionSetup;

// Opens the detail view through DialogGame and checks its rows from two sides: the view's own
// DetailItems and the objects under the list, which must agree after reopening and rebinding.
// Receivers come from the session setup through the server's answer, or straight from BindData
// when a test needs many. The cutting of nicknames and the binding of a single row are also tested
// without a game.
constexpr const char* kDetail = "ui_redpocketdetail/";

std::string At(const char* path) {
    return std::string(kDetail) + path;
}

RedPocketDetailView& DetailView(DialogGame& game) {
    // Neither lookup is checked, so the dialog's object must be in the scene when this is called.
    return *game.World()
                .Find(DialogGame::InScene("ui_redpocketdetail"))
                ->GetComponent<RedPocketDetailView>();
}

/// The rows under the list that are not on their way out.
std::vector<engine::GameObject*> LiveRows(DialogGame& game) {
    std::vector<engine::GameObject*> rows;
    engine::GameObject* list = game.World().Find(DialogGame::InScene(At("list/content")));
    for (std::size_t i = 0; list && i < list->ChildCount(); ++i) {
        // A row whose destruction was requested can still hang under the list. Counting it would
        // make a rebuilt list look as if it held its rows twice.
        if (!list->Child(i).IsDestroyRequested()) {
            rows.push_back(&list->Child(i));
        }
    }
    return rows;
}

TEST(RedPocketDetailView, EachOpeningShowsEveryReceiverOnce) {
    DialogGame game(SessionSetup{{}, "王小明同学:1"});
    game.Open("ui_redpocketdetail");
    game.Until([&] { return DetailView(game).DetailItems().size() == 1; });
    EXPECT_EQ(game.Label(At("card/yesterday/value")), "0元");
    EXPECT_EQ(game.Label(At("card/total/value")), "0元");
    EXPECT_EQ(game.Label(At("card/average/value")), "0元/栋");
    EXPECT_EQ(game.Label(At("card/buildings/value")), "0");
    EXPECT_EQ(game.Label(At("card/today_new/value")), "0");
    EXPECT_EQ(game.Label(At("card/today_can/value")), "1");
    EXPECT_EQ(LiveRows(game).size(), 1u);
    EXPECT_FALSE(game.Shown(At("row_template"))) << "the template itself stays hidden";
    auto* item = LiveRows(game).front()->GetComponent<RedPocketDetailItem>();
    ASSERT_TRUE(item);
    // The head picture may arrive after the row itself, so it is awaited before the screenshot.
    game.Until([&] { return item->Head->GetTextureSprite().has_value(); });
    game.Game().Pass(0.5);
    game.Game().Screenshot("ui_redpocketdetail");

    game.Tap(At("header/close"));
    EXPECT_EQ(game.Current(), "");

    // Opened again, and once more before that answer is in: one set of rows, the latest.
    UIManager::Instance()->ShowUI("ui_redpocketdetail");
    // ShowUI is used directly and no frame runs before this check, so the new answer cannot have
    // filled the list yet.
    EXPECT_TRUE(LiveRows(game).empty()) << "the rows go while the answer is out";
    EXPECT_TRUE(DetailView(game).DetailItems().empty());
    UIManager::Instance()->CloseUI();
    game.Open("ui_redpocketdetail");
    game.Until([&] { return DetailView(game).DetailItems().size() == 1; });
    // Two openings have each sent a request. The half second lets a late answer to the first one
    // land, and if it added rows the counts below would be 2.
    game.Game().Pass(0.5);
    EXPECT_EQ(LiveRows(game).size(), 1u);
    EXPECT_EQ(DetailView(game).DetailItems().size(), 1u);
    EXPECT_EQ(game.World().Log().CountAtLevel(engine::LogLevel::Error), 0)
        << game.Game().ErrorLines();
}

// Receivers as real players have them, beside the one the server lists: the rows lie apart in a
// content of their height, the list scrolls to the last one, an answer without a receiver shows
// the empty tip, and the next opening starts at the top.
TEST(RedPocketDetailView, AnyNumberOfReceiversScrollsInTheList) {
    // The names mix emoji, a character outside the basic Unicode plane, a long Latin name, a
    // single character and a long Chinese name, to vary the rows' text.
    const char* names[] = {"🐉小明🐲", "𠮷野家", "Alexander_the_Great_of_Macedonia", "王",
                           "欧阳娜娜的快乐时光"};
    auto receivers = [&](int count) {
        RedPocketDetailView::BonusData data;
        for (int i = 0; i < count; ++i) {
            data.bonusPlayerInfos.push_back(
                {names[i % 5], "", "2026-12-22 10:" + std::to_string(10 + i % 50)});
        }
        return data;
    };
    const std::string list = DialogGame::InScene(At("list"));
    for (const int count : {0, 1, 5, 12, 50}) {
        SCOPED_TRACE(count);
        DialogGame game;
        // Before the server's answer (no frame has run since the call went out): an answer of
        // its own with `count` receivers.
        UIManager::Instance()->ShowUI("ui_redpocketdetail");
        DetailView(game).BindData(receivers(count));
        EXPECT_EQ(game.Shown(At("empty")), count == 0);
        EXPECT_EQ(LiveRows(game).size(), static_cast<std::size_t>(count));
        game.Until([&] {
            // The server's one receiver joins those already bound, so count + 1 rows mean that its
            // answer is in: 1 for a count of 0, 13 for a count of 12. It also ends the empty tip.
            return DetailView(game).DetailItems().size() == static_cast<std::size_t>(count) + 1;
        });
        game.Game().Step();
        EXPECT_FALSE(game.Shown(At("empty")));
        const engine::GameObject& content = *game.World().Find(list + "/content");
        EXPECT_EQ(test::RowsFitContent(content, 0.5f), "");
        const engine::GameObject& first = *LiveRows(game).front();
        const engine::GameObject& last = *LiveRows(game).back();
        EXPECT_TRUE(test::WithinViewport(first));
        // From 12 bound receivers on, the last row starts outside the viewport and the list must
        // be swiped to reach it. With 5 bound there are 6 rows, and the last is expected in view
        // without a swipe.
        if (count + 1 > 5) {
            EXPECT_FALSE(test::WithinViewport(last));
            ASSERT_TRUE(test::SwipeToEnd(game.World(), list));
        }
        EXPECT_TRUE(test::WithinViewport(last));
        if (count == 12) {
            game.Game().Pass(0.5);
            game.Game().Screenshot("ui_redpocketdetail_13_end");
        }

        game.Tap(At("header/close"));
        UIManager::Instance()->ShowUI("ui_redpocketdetail");
        DetailView(game).BindData(receivers(count));
        game.Game().Step();
        // For the longer lists the swipe left the position at the end, so 0 here shows that
        // binding again returned the list to the top.
        EXPECT_FLOAT_EQ(test::ScrollViewAt(game.World(), list)->NormalizedPosition(), 0);
    }
}

TEST(RedPocketDetailView, NicknamesAreCutToFiveCharacters) {
    struct Case {
        const char* nickname;
        const char* shown;
    };
    // The pair sits on the limit: five characters stay whole, and a sixth is dropped.
    for (const Case& c : {Case{"王小明同学", "王小明同学"}, Case{"王小明同学们", "王小明同学"}}) {
        SCOPED_TRACE(c.nickname);
        DialogGame game(SessionSetup{{}, std::string(c.nickname) + ":1"});
        game.Open("ui_redpocketdetail");
        game.Until([&] { return DetailView(game).DetailItems().size() == 1; });
        const auto* row = DetailView(game).DetailItems().front().Get();
        ASSERT_TRUE(row);
        EXPECT_EQ(row->GetComponent<RedPocketDetailItem>()->NickName->Value(), c.shown);
        EXPECT_FALSE(row->GetComponent<RedPocketDetailItem>()->CreateTime->Value().empty());
    }
}

TEST(RedPocketDetailView, TheRulesButtonOpensTheBuildingPage) {
    DialogGame game;
    game.Open("ui_redpocketdetail");
    game.Tap(At("list_header/rule"));
    EXPECT_EQ(game.Current(), "ui_rule");
    auto* rules = game.World().Find(DialogGame::InScene("ui_rule"))->GetComponent<RuleProbeView>();
    // The probe records the parameters of each entry, so these sizes mean that the page was
    // entered once, with one value.
    ASSERT_EQ(rules->entries.size(), 1u);
    ASSERT_EQ(rules->entries[0].size(), 1u);
    const auto* kind = std::get_if<engine::EnumValue>(&rules->entries[0][0].Data());
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->integer, 2);
    EXPECT_EQ(kind->name, "Build");
    // The rules page lies on top of the detail view, which stays open beneath it.
    EXPECT_EQ(UIManager::Instance()->OpenNames(),
              (std::vector<std::string>{"ui_redpocketdetail", "ui_rule"}));
}

TEST(CutNickName, KeepsAtMostTheFirstCharacters) {
    struct Case {
        const char* name;
        const char* cut;
    };
    // The limit counts visible characters, not bytes or code points. The family emoji is several
    // code points joined into one, so with the three characters after it the name counts 4 and
    // stays whole. A flag is two code points but counts as one, so two characters and three flags
    // make 5 and the fourth flag goes.
    const Case cases[] = {
        {"", ""},
        {"abcde", "abcde"},
        {"abcdef", "abcde"},
        {"王小明同学们", "王小明同学"},
        {"Ab王小明同", "Ab王小明"},
        {"😀😀😀😀😀😀", "😀😀😀😀😀"},
        // What shows as one character counts as one, and is never cut in two.
        {"👨‍👩‍👧‍👦一家人", "👨‍👩‍👧‍👦一家人"},
        {"❤️❤️❤️❤️❤️❤️", "❤️❤️❤️❤️❤️"},
        {"中国🇨🇳🇨🇳🇨🇳🇨🇳", "中国🇨🇳🇨🇳🇨🇳"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CutNickName(c.name, 5), c.cut) << c.name;
    }
}

TEST(RedPocketDetailItem, AnEntryWithoutANicknameShowsAnEmptyName) {
    engine::TestWorld world;
    engine::GameObject& row = world->CreateObject("row");
    engine::GameObject& name = row.CreateChild("name");
    engine::GameObject& time = row.CreateChild("time");
    auto& item = row.AddComponent<RedPocketDetailItem>();
    item.NickName = &name.AddComponent<engine::Text>();
    item.CreateTime = &time.AddComponent<engine::Text>();
    // The old text makes the check telling: the name can only end up empty if BindData writes the
    // empty nickname instead of skipping it.
    item.NickName->SetValue("earlier");

    item.BindData({"", "http://127.0.0.1/avatar/x", "2026-12-22 10:00"});

    EXPECT_EQ(item.NickName->Value(), "");
    EXPECT_EQ(item.CreateTime->Value(), "2026-12-22 10:00");
}

}  // namespace
