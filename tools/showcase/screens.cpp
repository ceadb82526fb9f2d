/*
 * Builds the table of screens a showcase visits, each a bundle of functions that open it, find its
 * entries and count its rows. The open functions start at the main page and build on one another,
 * so a deep screen is reached through the ones before it. The functions look their view up by type
 * at the moment they run and keep no pointer to it, so the table can be built before any view
 * exists. A step that cannot be done throws StepFailed.
 */
#include "tools/showcase/screens.h"

#include <algorithm>
#include <cstdlib>

#include "client/ui/views/ui_manager.h"
#include "client/views/account/building_info_view.h"
#include "client/views/account/money_record_view.h"
#include "client/views/account/rank_item_info.h"
#include "client/views/account/rank_view.h"
#include "client/views/account/rule_view.h"
#include "client/views/account/user_center_view.h"
#include "client/views/account/withdraw_view.h"
#include "client/views/dialogs/red_pocket_detail_view.h"
#include "client/views/dialogs/shake_red_pocket_view.h"
#include "client/views/dialogs/show_red_pocket_view.h"
#include "client/views/main/main_page.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "tools/showcase/session.h"

namespace showcase {

namespace {

// Amounts the two red-pocket dialogs are opened with, as a server's reward would.
constexpr float kPocketAmount = 0.88f;
constexpr float kShakeAmount = 0.3f;

// Takes the first main page found in the world and throws when there is none, so callers can use
// the result without a check.
MainPage& Main(Session& session) {
    const auto pages = session.World().FindObjectsOfType<MainPage>();
    if (pages.empty()) {
        throw StepFailed("no main page");
    }
    return *pages.front();
}

// Searches the view manager's list by dynamic type. Empty references fail the cast and are
// skipped, and the first match wins. A missing manager ends in the same failure as a missing view.
// Finding a view does not mean it is in front; OpenBy and Reward wait for that.
template <class View>
View& ViewOf() {
    const auto& views = UIManager::Instance();
    if (views) {
        for (const auto& view : views->AllUI) {
            if (auto* found = dynamic_cast<View*>(view.Get())) {
                return *found;
            }
        }
    }
    throw StepFailed("the main scene has no " + std::string(View::kViewName));
}

/// Taps the button and waits until the view is in front with the answers of its calls.
void OpenBy(Session& session, const engine::Ref<engine::Button>& button, std::string_view what,
            std::string_view view, const std::vector<std::string_view>& calls = {}) {
    // The counts are taken before the tap because the tap itself may start the calls; taken later,
    // they could already include the ones to wait for.
    const CallCounts before = session.CallsMade();
    session.Tap(button.Get(), what);
    session.AwaitFront(view);
    session.AwaitCalls(before, calls);
    session.AwaitQuiet();
}

/// Opens a dialog the way a server's reward does: through the view manager.
template <class View, class... Args>
void Reward(Session& session, Args... args) {
    UIManager::Instance()->Show<View>(args...);
    session.AwaitFront(View::kViewName);
    session.AwaitQuiet();
}

void OpenDetail(Session& session) {
    OpenBy(session, Main(session).RedPokectDeatil, "the main page's red-pocket detail button",
           RedPocketDetailView::kViewName, {"getBonusDetails"});
}

void OpenUserCenter(Session& session) {
    OpenBy(session, Main(session).UserCenter, "the main page's avatar", UserCenterView::kViewName,
           {"refresh", "getBonusBuildingSchedule"});
}

// The withdrawal button sits on the user centre, so that view has to be open and settled before
// its button is looked up.
void OpenWithdraw(Session& session) {
    OpenUserCenter(session);
    OpenBy(session, ViewOf<UserCenterView>().GotoWithDraw, "the user centre's withdrawal button",
           WithDrawView::kViewName);
}

// The longest path here: main page, user centre, withdrawal, records.
void OpenRecords(Session& session) {
    OpenWithdraw(session);
    OpenBy(session, ViewOf<WithDrawView>().GoToMoneyRecordButton,
           "the withdrawal view's records button", MoneyRecordView::kViewName, {"record"});
}

void OpenRank(Session& session) {
    OpenBy(session, Main(session).RankBtn, "the main page's ranking button", RankView::kViewName,
           {"rank"});
}

int Count(std::size_t size) {
    return static_cast<int>(size);
}

// Counts direct children by their own active flag, and gives 0 for a null parent.
int ActiveChildren(const engine::GameObject* parent) {
    int count = 0;
    for (std::size_t i = 0; parent && i < parent->ChildCount(); ++i) {
        count += parent->Child(i).ActiveSelf() ? 1 : 0;
    }
    return count;
}

// For lists without pages: the whole list is present wherever it is scrolled, so the place does
// not matter.
std::optional<int> AllRows(const DataSet& set, Place) {
    return set.rows;
}

// Ranking pages: ten entries each, five pages; a place is the first, the middle or the last.
int RankPage(Place place) {
    // Pages count from 1. With five pages the places are 1, 3 and 5; with an even number the
    // middle rounds down, so four pages would give 2.
    switch (place) {
        case Place::Top:
            return 1;
        case Place::Middle:
            return (RankView::kPages + 1) / 2;
        case Place::End:
            return RankView::kPages;
    }
    return 1;
}

int ShownRankPage() {
    const auto& label = ViewOf<RankView>().PageInfo;
    // Reads the leading number of the label, so a text such as "3/5" gives 3. A missing label, or
    // one that does not start with a number, gives 0, which is no page.
    return label ? std::atoi(label->Value().c_str()) : 0;
}

// Works from whatever page is showing, and taps nothing when it is already the right one. The page
// is read again after each tap, so the direction follows what the view shows and not a count of
// taps.
void TurnRankTo(Session& session, Place place) {
    RankView& view = ViewOf<RankView>();
    const int page = RankPage(place);
    for (int turns = 0; ShownRankPage() != page; ++turns) {
        // No page is further away than the number of pages, so that many taps without arriving
        // means the buttons have no effect.
        if (turns == RankView::kPages) {
            throw StepFailed("the ranking does not turn to page " + std::to_string(page));
        }
        const bool forward = ShownRankPage() < page;
        session.Tap(forward ? view.NextBtn.Get() : view.LastBtn.Get(),
                    forward ? "the ranking's next page button" : "the ranking's previous button");
    }
    session.AwaitQuiet();
}

// The rule screens share one view and so one name; the label is what keeps their pictures from
// overwriting each other. The expected count is fixed by the caller and ignores set and place.
Screen RulePage(std::string label, std::function<void(Session&)> open, int rows) {
    Screen screen;
    screen.name = std::string(RuleView::kViewName);
    screen.kind = ScreenKind::FixedList;
    screen.label = std::move(label);
    screen.open = std::move(open);
    screen.entries = [](Session&) { return ViewOf<RuleView>().Grid.Get(); };
    screen.rows = [](Session&) { return ActiveChildren(ViewOf<RuleView>().Grid.Get()); };
    screen.expectedRows = [rows](const DataSet&, Place) { return rows; };
    return screen;
}

}  // namespace

std::vector<Screen> Screens() {
    std::vector<Screen> screens;

    // The kind stays at its default, List, and the label stays empty, so the pictures are named
    // after the set.
    Screen detail;
    detail.name = std::string(RedPocketDetailView::kViewName);
    detail.open = OpenDetail;
    detail.entries = [](Session&) { return ViewOf<RedPocketDetailView>().Content.Get(); };
    detail.rows = [](Session&) {
        return Count(ViewOf<RedPocketDetailView>().DetailItems().size());
    };
    detail.expectedRows = AllRows;
    screens.push_back(detail);

    Screen withdraw;
    withdraw.name = std::string(WithDrawView::kViewName);
    withdraw.open = OpenWithdraw;
    withdraw.entries = [](Session&) { return ViewOf<WithDrawView>().Content.Get(); };
    withdraw.rows = [](Session&) { return Count(ViewOf<WithDrawView>().Toggles().size()); };
    withdraw.expectedRows = AllRows;
    screens.push_back(withdraw);

    Screen records;
    records.name = std::string(MoneyRecordView::kViewName);
    records.open = OpenRecords;
    records.entries = [](Session&) { return ViewOf<MoneyRecordView>().Content.Get(); };
    records.rows = [](Session&) { return Count(ViewOf<MoneyRecordView>().RecordItems().size()); };
    records.expectedRows = AllRows;
    screens.push_back(records);

    Screen rank;
    rank.name = std::string(RankView::kViewName);
    rank.open = OpenRank;
    rank.entries = [](Session&) { return ViewOf<RankView>().Grid.Get(); };
    rank.rows = [](Session&) {
        const auto& widgets = ViewOf<RankView>().Widgets();
        // Widgets can exist without being shown, so only active ones count as rows.
        return Count(std::count_if(widgets.begin(), widgets.end(), [](const auto& widget) {
            return widget && widget->Owner().ActiveSelf();
        }));
    };
    rank.expectedRows = [](const DataSet& set, Place place) {
        // Rows on earlier pages are subtracted and the rest is limited to one page. With ten to a
        // page and five pages, 50 rows at the middle leave 50 - 20 = 30, so 10 are expected; 5
        // rows at the end give 5 - 40, so 0.
        const int before = (RankPage(place) - 1) * static_cast<int>(RankView::kPageSize);
        return std::clamp(set.rows - before, 0, static_cast<int>(RankView::kPageSize));
    };
    // The only screen that sets turnTo; for the others the function is empty and must be tested
    // before it is called.
    rank.turnTo = TurnRankTo;
    screens.push_back(rank);

    Screen catalogue;
    catalogue.name = std::string(BuildingInfoView::kViewName);
    catalogue.kind = ScreenKind::FixedList;
    catalogue.label = "all";
    catalogue.open = [](Session& s) {
        OpenBy(s, Main(s).BuildingInfo, "the main page's catalogue button",
               BuildingInfoView::kViewName, {"getBonusBuildingSchedule"});
    };
    catalogue.entries = [](Session&) { return ViewOf<BuildingInfoView>().Content.Get(); };
    // No expectedRows is set for the catalogue, so there is no count to compare this one with.
    catalogue.rows = [](Session&) { return Count(ViewOf<BuildingInfoView>().Items().size()); };
    screens.push_back(catalogue);

    screens.push_back(RulePage(
        "guide",
        [](Session& s) {
            OpenBy(s, Main(s).Strategy, "the main page's strategy button", RuleView::kViewName);
        },
        5));
    screens.push_back(RulePage(
        "build",
        [](Session& s) {
            // This rule page opens from the detail view, so that view is opened first and its
            // button looked up afterwards.
            OpenDetail(s);
            OpenBy(s, ViewOf<RedPocketDetailView>().BuildingRuleBtn,
                   "the red-pocket detail's rule button", RuleView::kViewName);
        },
        3));
    screens.push_back(RulePage(
        "getmoney",
        [](Session& s) {
            OpenWithdraw(s);
            OpenBy(s, ViewOf<WithDrawView>().ShowRuleBtn, "the withdrawal view's rule button",
                   RuleView::kViewName);
        },
        3));

    // Fills in only what a names screen needs; entries, rows, expectedRows and turnTo stay empty.
    // The ranking and the red-pocket detail therefore appear twice in the table, once as a list
    // and once here.
    const auto names = [&screens](std::string_view name, std::function<void(Session&)> open) {
        Screen screen;
        screen.name = std::string(name);
        screen.kind = ScreenKind::Names;
        screen.open = std::move(open);
        screens.push_back(std::move(screen));
    };
    names(UserCenterView::kViewName, OpenUserCenter);
    names(RankView::kViewName, OpenRank);
    names(RedPocketDetailView::kViewName, OpenDetail);
    // The amount is a constant, so the dialog shows the same sum in each name set and only the
    // names differ.
    names(ShowRedPocketView::kViewName,
          [](Session& s) { Reward<ShowRedPocketView>(s, kPocketAmount, RedPocketType::RankUp); });
    names(ShakeRedPocketView::kViewName,
          [](Session& s) { Reward<ShakeRedPocketView>(s, kShakeAmount); });
    return screens;
}

std::string_view PlaceLabel(Place place) {
    switch (place) {
        case Place::Top:
            return "top";
        case Place::Middle:
            return "middle";
        case Place::End:
            return "end";
    }
    return "?";
}

std::string ShotName(const Screen& screen, const DataSet& set, std::optional<Place> place) {
    // A screen's own label replaces the set's. A screen named Rank with 50 rows at the middle
    // gives "Rank-50-middle.png"; one labelled "guide" gives "guide" in place of "50"; without a
    // place the last part is dropped.
    std::string name = screen.name + "-" + (screen.label.empty() ? set.Label() : screen.label);
    if (place) {
        name += '-';
        name += PlaceLabel(*place);
    }
    return name + ".png";
}

}  // namespace showcase
