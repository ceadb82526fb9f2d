/*
 * Feeds app::Policy and GlobMatch hand-made targets and moments and checks what comes back. Target
 * and On build the inputs, and PickedPath asks for a pick and turns it into a path. No clock runs:
 * the tests pass their own seconds. A policy remembers its picks, so the order of the Pick calls
 * and their rising times are part of what is tested, whereas PriorityOf is also asked of a const
 * policy.
 */
#include "app/autoplay/autoplay_policy.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

app::TapTarget Target(std::string path, app::TargetKind kind = app::TargetKind::Button) {
    app::TapTarget target;
    target.path = std::move(path);
    target.kind = kind;
    return target;
}

// The index in a pick refers to the vector passed in, so the same one must be used to look it up.
// "(none)" lets a missing pick be compared like a path.
std::string PickedPath(app::Policy& policy, const std::vector<app::TapTarget>& targets,
                       const app::Situation& situation) {
    const auto picked = policy.Pick(targets, situation);
    return picked ? targets[picked->index].path : "(none)";
}

// Treats the screen as opened at second 0, so `now` also serves as the time it has been showing.
app::Situation On(std::string scene, std::string view = {}, double now = 0) {
    app::Situation situation;
    situation.scene = std::move(scene);
    situation.view = std::move(view);
    situation.now = now;
    situation.screenSeconds = now;
    return situation;
}

}  // namespace

// A pattern has to cover the whole text. The banana rows need a star that tries again: for "*a"
// the first a is not the end of the text, so the match must move on to the last one, while no "an"
// ends it.
TEST(AutoplayPolicy, GlobsMatchRunsOfCharacters) {
    const struct {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"close", "close", true},
        {"close", "closed", false},
        {"*close*", "btn_close_1", true},
        {"get*", "getgold", true},
        {"get*", "forget", false},
        {"*/agree", "A/login/agree", true},
        {"*/agree", "agree", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"*", "", true},
        {"", "", true},
        {"", "x", false},
        {"**x", "abx", true},
        {"*a", "banana", true},
        {"*an", "banana", false},
        {"*na", "banana", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::GlobMatch(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
    }
}

TEST(AutoplayPolicy, TheFirstFittingRuleSetsThePriority) {
    // The number after the condition is the seconds a screen must have been showing: "close" asks
    // for 5. The order matters, since the first rule that fits decides.
    static constexpr app::PolicyRule kRules[] = {
        {"main", "Page/levelup", 80, app::Condition::CanLevelUp},
        {"main", "Page/collect", 70},
        {"view", "*get*", 60},
        {"view", "close", 40, app::Condition::Always, 5},
        {"*", "quit", app::kNever},
        {"*", "agree", 90, app::Condition::IsOff},
        {"*", "*_input", 85, app::Condition::IsEmpty},
    };
    const app::Policy policy(1, kRules);
    app::Situation main = On("main");
    EXPECT_EQ(policy.PriorityOf(Target("Page/levelup"), main), app::kUntried)
        << "without the gold no rule fits";
    main.canLevelUp = true;
    EXPECT_EQ(policy.PriorityOf(Target("Page/levelup"), main), 80);
    EXPECT_EQ(policy.PriorityOf(Target("Page/collect"), main), 70);
    // The same target had 70 a moment ago; an open view takes it out of reach of the "main" rules,
    // and no "view" pattern matches "collect".
    EXPECT_EQ(policy.PriorityOf(Target("Page/collect"), On("main", "ui_getgold")), app::kUntried)
        << "\"main\" is the page without a view";
    // A pattern without '/' looks at the own name only: the view's name holds "get" too.
    EXPECT_EQ(policy.PriorityOf(Target("UIRoot/ui_getgold/frame/close"), On("main", "ui_getgold")),
              app::kUntried);
    // Six seconds on screen satisfy the 5 of the "close" rule, which did not fit at 0.
    EXPECT_EQ(
        policy.PriorityOf(Target("UIRoot/ui_getgold/frame/close"), On("main", "ui_getgold", 6)),
        40);
    EXPECT_EQ(policy.PriorityOf(Target("UIRoot/ui_getgold/frame/get"), On("main", "ui_getgold")),
              60);
    EXPECT_EQ(policy.PriorityOf(Target("P/quit"), On("start")), app::kNever);

    app::TapTarget agree = Target("P/agree", app::TargetKind::Toggle);
    EXPECT_EQ(policy.PriorityOf(agree, On("start")), 90);
    // Once the toggle is on, IsOff fails and the target falls back to kUntried; the filled input
    // field below does the same through IsEmpty.
    agree.isOn = true;
    EXPECT_EQ(policy.PriorityOf(agree, On("start")), app::kUntried);
    app::TapTarget field = Target("P/name_input", app::TargetKind::InputField);
    EXPECT_EQ(policy.PriorityOf(field, On("start")), 85);
    field.text = "王小明";
    EXPECT_EQ(policy.PriorityOf(field, On("start")), app::kUntried);
}

TEST(AutoplayPolicy, PicksTheBestThenLetsItRestForItsCooldown) {
    // The last four numbers are screen time, cooldown, wait and taps. "collect" leaves out the
    // last two and gets the defaults checked below, a wait of 0 and one tap.
    static constexpr app::PolicyRule kRules[] = {
        {"*", "levelup", 80, app::Condition::Always, 0, 2, 3, 8},
        {"*", "collect", 70, app::Condition::Always, 0, 5},
    };
    app::Policy policy(1, kRules, 0);
    const std::vector<app::TapTarget> targets = {Target("P/collect"), Target("P/levelup")};
    const auto first = policy.Pick(targets, On("main", {}, 10));
    ASSERT_TRUE(first);
    EXPECT_EQ(targets[first->index].path, "P/levelup");
    EXPECT_EQ(first->wait, 3);
    EXPECT_EQ(first->taps, 8);
    // One second after its pick, "levelup" is still within its cooldown of 2, so the lower
    // priority wins.
    const auto second = policy.Pick(targets, On("main", {}, 11));
    ASSERT_TRUE(second);
    EXPECT_EQ(targets[second->index].path, "P/collect");
    EXPECT_EQ(second->wait, 0);
    EXPECT_EQ(second->taps, 1);
    EXPECT_EQ(PickedPath(policy, targets, On("main", {}, 11.5)), "(none)") << "both rest";
    // "levelup" was picked at 10 and rests for 2 seconds, so it is free at 12.5; "collect", picked
    // at 11 with a cooldown of 5, is not.
    EXPECT_EQ(PickedPath(policy, targets, On("main", {}, 12.5)), "P/levelup");
}

TEST(AutoplayPolicy, WaitsWhenOnlyTriedTargetsWithoutARuleAreLeft) {
    // With an empty rule list, being untried is the only reason left to pick a target.
    app::Policy policy(3, {}, 0);
    const std::vector<app::TapTarget> targets = {Target("P/a"), Target("P/b")};
    // A braced list is evaluated from left to right, so the pick at 1 comes before the pick at 2.
    // A set is compared because either target may come first.
    std::set<std::string> tried = {PickedPath(policy, targets, On("main", {}, 1)),
                                   PickedPath(policy, targets, On("main", {}, 2))};
    EXPECT_EQ(tried, (std::set<std::string>{"P/a", "P/b"})) << "every untried target first";
    EXPECT_EQ(PickedPath(policy, targets, On("main", {}, 3)), "(none)");
    EXPECT_EQ(policy.TriedCount(), 2u);
}

TEST(AutoplayPolicy, ExploringReachesEverythingButWhatIsNever) {
    static constexpr app::PolicyRule kRules[] = {
        {"*", "quit", app::kNever},
        {"*", "collect", 70},
    };
    // The last argument, 0 in the tests that expect the best target, is 1 here, so priority no
    // longer decides: "collect" with its 70 must not crowd out the targets without a rule.
    app::Policy policy(5, kRules, 1);
    const std::vector<app::TapTarget> targets = {Target("P/collect"), Target("P/quit"),
                                                 Target("P/rank"), Target("P/rule")};
    std::map<std::string, int> counts;
    for (int i = 0; i < 400; ++i) {
        ++counts[PickedPath(policy, targets, On("main", {}, i))];
    }
    EXPECT_EQ(counts.count("P/quit"), 0u);
    // An even split of 400 picks over three targets would be about 133 for each, so a floor of 50
    // leaves wide room for chance.
    EXPECT_GT(counts["P/collect"], 50);
    EXPECT_GT(counts["P/rank"], 50);
    EXPECT_GT(counts["P/rule"], 50);
    EXPECT_EQ(policy.PickNamed(targets, On("main"), std::vector<std::string_view>{"quit"}),
              std::nullopt)
        << "not even the watchdog taps it";
}

TEST(AutoplayPolicy, ATargetToldToRestGivesWay) {
    // Cooldowns of 0 make the call to Rest the only thing that can hold "double" back.
    static constexpr app::PolicyRule kRules[] = {
        {"*", "double", 70, app::Condition::Always, 0, 0},
        {"*", "normal", 60, app::Condition::Always, 0, 0},
    };
    app::Policy policy(1, kRules, 0);
    const std::vector<app::TapTarget> targets = {Target("V/normal"), Target("V/double")};
    EXPECT_EQ(PickedPath(policy, targets, On("main", "v", 1)), "V/double");
    // The 31 is a moment, not a length of time: the target is still resting at 2 and can be picked
    // again at exactly 31.
    policy.Rest("V/double", 31);
    EXPECT_EQ(PickedPath(policy, targets, On("main", "v", 2)), "V/normal");
    EXPECT_EQ(PickedPath(policy, targets, On("main", "v", 31)), "V/double");
}

TEST(AutoplayPolicy, TheGamesRulesPlayLikeAPerson) {
    // One policy with the game's own rules serves the whole test, so picks carry over from step to
    // step and their times only go up.
    app::Policy policy(1, app::DefaultRules(), 0);
    const auto best = [&](std::vector<app::TapTarget> targets, app::Situation situation) {
        return PickedPath(policy, targets, situation);
    };
    app::TapTarget agree = Target("StartPage/login/agree", app::TargetKind::Toggle);
    EXPECT_EQ(best({Target("StartPage/login/button"), agree}, On("start")),
              "StartPage/login/agree");
    // With the box ticked its rule no longer applies, and the login button gets its turn.
    agree.isOn = true;
    EXPECT_EQ(best({Target("StartPage/login/button"), agree}, On("start", {}, 1)),
              "StartPage/login/button");

    // The button for levelling up must win over collecting once the gold is there, although both
    // are on the page.
    app::Situation main = On("main", {}, 100);
    main.canLevelUp = true;
    EXPECT_EQ(best({Target("MainPage/actions/collect"), Target("MainPage/actions/levelup"),
                    Target("MainPage/nav/rank")},
                   main),
              "MainPage/actions/levelup");
    EXPECT_EQ(best({Target("UIRoot/ui_getgold/frame/close"),
                    Target("UIRoot/ui_getgold/frame/content/normal"),
                    Target("UIRoot/ui_getgold/frame/content/double")},
                   On("main", "ui_getgold", 200)),
              "UIRoot/ui_getgold/frame/content/double");
    // "quit" comes first in the list, so a pick of "stay" shows that the rules decide and not the
    // position.
    EXPECT_EQ(best({Target("UIRoot/ui_gamequit/quit"), Target("UIRoot/ui_gamequit/stay")},
                   On("main", "ui_gamequit", 300)),
              "UIRoot/ui_gamequit/stay");
    EXPECT_EQ(policy.PriorityOf(Target("UIRoot/ui_gamequit/quit"), On("main", "ui_gamequit")),
              app::kNever);
}
