// Every label that shows a name, an amount or a server's text, on the shipped scenes after a real
// login: it says what it does with text longer than its place (a name in a row is cut with an
// ellipsis, an amount or a short caption shrinks down to a least size that still reads, a long
// text wraps), and its rectangle is a place it may use: inside the area it belongs to and clear
// of every neighbour that shows text or takes a tap. Row templates are checked where they stand in
// their view; their copies are copies.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "support/game_session.h"
#include "support/list_geometry.h"

namespace {

enum class Fit { Ellipsis, Shrink, Wrap };

struct Place {
    const char* path;
    Fit fit;
    /// The area the label must stay inside; null: its parent's rectangle.
    const char* within = nullptr;
};

constexpr const char* kScreen = "MainPage";

const Place kPlaces[] = {
    // Main page.
    {"MainPage/hud/gold/value", Fit::Shrink},
    {"MainPage/hud/cash/value", Fit::Shrink},
    {"MainPage/hud/user/level_tag/value", Fit::Shrink},
    {"MainPage/building/store/gold", Fit::Shrink},
    {"MainPage/building/store/limit", Fit::Shrink},
    {"MainPage/actions/levelup/price/value", Fit::Shrink},
    {"MainPage/gold_click/plus_from/plus", Fit::Shrink, kScreen},
    {"MainPage/sides/rain/countdown", Fit::Shrink, kScreen},
    {"MainPage/sides/online/countdown", Fit::Shrink, kScreen},
    {"MainPage/sides/levelup_pocket/lock", Fit::Shrink, kScreen},
    {"Tips/toast/line", Fit::Shrink},
    // User centre.
    {"UIRoot/ui_usercenter/profile/name", Fit::Ellipsis},
    {"UIRoot/ui_usercenter/profile/level/label", Fit::Shrink},
    {"UIRoot/ui_usercenter/profile/realname_title", Fit::Shrink},
    {"UIRoot/ui_usercenter/wallet/money", Fit::Shrink},
    {"UIRoot/ui_usercenter/wallet/progress_label", Fit::Shrink},
    {"UIRoot/ui_usercenter/sign/title", Fit::Shrink},
    {"UIRoot/ui_usercenter/sign/detail", Fit::Shrink},
    {"UIRoot/ui_usercenter/online/title", Fit::Shrink},
    {"UIRoot/ui_usercenter/online/detail", Fit::Shrink},
    {"UIRoot/ui_usercenter/id_row/title", Fit::Shrink},
    {"UIRoot/ui_usercenter/id_row/detail", Fit::Shrink},
    // Withdrawal and records.
    {"UIRoot/ui_withdraw/balance/money", Fit::Shrink},
    {"UIRoot/ui_withdraw/note", Fit::Shrink},
    {"UIRoot/ui_withdraw/option/unactive/amount", Fit::Shrink},
    {"UIRoot/ui_withdraw/option/active/amount", Fit::Shrink},
    {"UIRoot/ui_withdraw/option/actual", Fit::Shrink},
    {"UIRoot/ui_moneyrecord/row/type", Fit::Ellipsis},
    {"UIRoot/ui_moneyrecord/row/time", Fit::Shrink},
    {"UIRoot/ui_moneyrecord/row/desc", Fit::Shrink},
    {"UIRoot/ui_moneyrecord/row/money", Fit::Shrink},
    // Ranking: the entries and the own-rank panel.
    {"UIRoot/ui_rankView/grid/content/entry/name", Fit::Ellipsis},
    {"UIRoot/ui_rankView/grid/content/entry/number", Fit::Shrink},
    {"UIRoot/ui_rankView/grid/content/entry/level", Fit::Shrink},
    {"UIRoot/ui_rankView/grid/content/entry/build", Fit::Shrink},
    {"UIRoot/ui_rankView/mine/name", Fit::Ellipsis},
    {"UIRoot/ui_rankView/mine/number", Fit::Shrink},
    {"UIRoot/ui_rankView/mine/level", Fit::Shrink},
    {"UIRoot/ui_rankView/mine/build", Fit::Shrink},
    {"UIRoot/ui_rankView/pager/page", Fit::Shrink},
    // Catalogue.
    {"UIRoot/ui_building_info/level_banner/text", Fit::Shrink},
    {"UIRoot/ui_building_info/list/content/slot_1/building_item/name", Fit::Shrink},
    {"UIRoot/ui_building_info/list/content/slot_1/building_item/level", Fit::Shrink},
    {"UIRoot/ui_building_info/detail/frame/title", Fit::Shrink},
    {"UIRoot/ui_building_info/detail/frame/content/level_pill/level", Fit::Shrink},
    {"UIRoot/ui_building_info/detail/frame/content/stats/limit", Fit::Shrink},
    {"UIRoot/ui_building_info/detail/frame/content/stats/income", Fit::Shrink},
    {"UIRoot/ui_building_info/detail/frame/content/progress/label", Fit::Shrink},
    // Rules.
    {"UIRoot/ui_rule/header/title", Fit::Shrink},
    {"UIRoot/ui_rule/item/title", Fit::Ellipsis},
    {"UIRoot/ui_rule/item/content", Fit::Wrap},
    // Red-pocket dialogs and the detail view.
    {"UIRoot/ui_showredpocket/page1/body/pocket/closed/name", Fit::Ellipsis},
    {"UIRoot/ui_showredpocket/page1/body/pocket/closed/max", Fit::Shrink},
    {"UIRoot/ui_showredpocket/page2/frame/content/money", Fit::Shrink},
    {"UIRoot/ui_shakeredpocket/frame/content/money", Fit::Shrink},
    {"UIRoot/ui_shakeredpocket/frame/content/ad_times", Fit::Shrink},
    {"UIRoot/ui_redpocketdetail/card/yesterday/value", Fit::Shrink},
    {"UIRoot/ui_redpocketdetail/card/total/value", Fit::Shrink},
    {"UIRoot/ui_redpocketdetail/card/average/value", Fit::Shrink},
    {"UIRoot/ui_redpocketdetail/card/buildings/value", Fit::Shrink},
    {"UIRoot/ui_redpocketdetail/card/today_new/value", Fit::Shrink},
    {"UIRoot/ui_redpocketdetail/card/today_can/value", Fit::Shrink},
    {"UIRoot/ui_redpocketdetail/row_template/name", Fit::Ellipsis},
    {"UIRoot/ui_redpocketdetail/row_template/time", Fit::Shrink},
    // Gold dialogs and settings.
    {"UIRoot/ui_getgold/frame/content/amount/value", Fit::Shrink},
    {"UIRoot/ui_getgold/frame/content/ad_times", Fit::Shrink},
    {"UIRoot/ui_levelup_reward/frame/content/amount/value", Fit::Shrink},
    {"UIRoot/ui_levelup_reward/frame/content/ad_times", Fit::Shrink},
    {"UIRoot/ui_fail_reward/frame/content/amount/value", Fit::Shrink},
    {"UIRoot/ui_no_money/frame/content/page1/amount/value", Fit::Shrink},
    {"UIRoot/ui_no_money/frame/content/page1/ad_times", Fit::Shrink},
    {"UIRoot/ui_no_money/frame/content/page2/amount/value", Fit::Shrink},
    {"UIRoot/ui_setting/frame/content/id/value", Fit::Shrink},
};

// The start page, before the login: the server's refusal text and the retry line.
const Place kStartPlaces[] = {
    {"StartPage/tips/line", Fit::Shrink},
    {"StartPage/retry/line", Fit::Shrink},
};

// Below this a shrunk label no longer reads on a phone.
constexpr int kLeastReadable = 12;

bool ShowsTextOrTakesTaps(const engine::GameObject& object) {
    return object.GetComponent<engine::Text>() || object.GetComponent<engine::Selectable>();
}

void CheckModes(engine::TestWorld& world, std::span<const Place> places) {
    for (const Place& place : places) {
        SCOPED_TRACE(place.path);
        const engine::GameObject* object = world.Find(place.path);
        ASSERT_NE(object, nullptr);
        const auto* label = object->GetComponent<engine::Text>();
        ASSERT_NE(label, nullptr);
        switch (place.fit) {
            case Fit::Ellipsis:
                EXPECT_EQ(label->Overflow(), engine::TextOverflow::Ellipsis);
                break;
            case Fit::Shrink:
                EXPECT_EQ(label->Overflow(), engine::TextOverflow::Shrink);
                EXPECT_GE(label->MinFontSize(), kLeastReadable);
                EXPECT_LT(label->MinFontSize(), label->FontSize());
                break;
            case Fit::Wrap:
                EXPECT_EQ(label->Overflow(), engine::TextOverflow::Visible);
                EXPECT_TRUE(label->Wrap());
                break;
        }
    }
}

void CheckPlaces(engine::TestWorld& world, std::span<const Place> places) {
    for (const Place& place : places) {
        SCOPED_TRACE(place.path);
        const engine::GameObject* object = world.Find(place.path);
        ASSERT_NE(object, nullptr);
        ASSERT_NE(object->Parent(), nullptr);
        const engine::GameObject* area = place.within ? world.Find(place.within) : object->Parent();
        ASSERT_NE(area, nullptr);
        const engine::Rect rect = object->WorldRect();
        EXPECT_TRUE(test::Inside(rect, area->WorldRect()))
            << test::Describe(rect) << " leaves " << test::Describe(area->WorldRect());
        const engine::GameObject& parent = *object->Parent();
        for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
            const engine::GameObject& neighbour = parent.Child(i);
            if (&neighbour != object && ShowsTextOrTakesTaps(neighbour)) {
                EXPECT_FALSE(test::Overlap(rect, neighbour.WorldRect())) << neighbour.Name();
            }
        }
    }
}

class LabelFitTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        _game = std::make_unique<test::GameSession>();
        _game->LogIn();
    }
    static void TearDownTestSuite() { _game.reset(); }

    static std::unique_ptr<test::GameSession> _game;
};

std::unique_ptr<test::GameSession> LabelFitTest::_game;

TEST_F(LabelFitTest, EveryNameAmountAndServerTextSaysHowItFits) {
    CheckModes(_game->World(), kPlaces);
}

TEST_F(LabelFitTest, EveryOneStaysInItsPlaceClearOfItsNeighbours) {
    CheckPlaces(_game->World(), kPlaces);
}

TEST(LabelFitStartTest, TheStartPagesServerTextsFitTheirPlaces) {
    test::GameSession game;
    game.Start();
    CheckModes(game.World(), kStartPlaces);
    CheckPlaces(game.World(), kStartPlaces);
}

}  // namespace
