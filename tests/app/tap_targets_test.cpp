/*
 * Exercises the autoplayer's tapping against a fixture page: listing what a tap can reach, tapping
 * it through the world's pointer, and letting a whole autoplayer work the page under three rules.
 * The fixture loads the page into a fresh world for each test, so objects one test hides or
 * destroys are back for the next. Targets are found by their scene path, and a tap's effect is
 * read only after the world has stepped. The last test needs no world and checks just the texts
 * chosen for input fields.
 */
#include "app/autoplay/tap_targets.h"

#include <gtest/gtest.h>

#include <map>

#include "app/autoplay/autoplayer.h"
#include "client/views/account/id_card_check.h"
#include "engine/testing/test_world.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_components.h"

namespace {

class AutoplayPage : public ::testing::Test {
  protected:
    AutoplayPage() : world(Options()) {
        // The component types go in before the load, since the page's file refers to them. EXPECT
        // is used below because ASSERT cannot return from a constructor, so after a failed load
        // the test body still runs.
        engine::RegisterUiComponents(world->Types());
        EXPECT_TRUE(world.LoadScene("page", "scenes/page.json"));
    }

    static engine::TestWorldOptions Options() {
        engine::TestWorldOptions options;
        options.assetsFolder = std::string(IDLETOWER_TEST_FIXTURES) + "/autoplay";
        return options;
    }

    // The map sorts by path, so the expected lists don't depend on the order ListTapTargets
    // returns. Two targets with the same path would collapse into the later one.
    std::map<std::string, app::TapTarget> Targets() {
        std::map<std::string, app::TapTarget> byPath;
        for (auto& target : app::ListTapTargets(world.GetWorld())) {
            byPath[target.path] = target;
        }
        return byPath;
    }

    engine::TestWorld world;
};

}  // namespace

TEST_F(AutoplayPage, ListsWhatAFingerCouldTapAndNothingElse) {
    const auto targets = Targets();
    std::vector<std::string> paths;
    for (const auto& [path, target] : targets) {
        paths.push_back(path);
    }
    // Not: hidden, disabled, off the screen, or covered all over.
    EXPECT_EQ(paths, (std::vector<std::string>{"Page/agree", "Page/badged", "Page/card_input",
                                               "Page/collect", "Page/levelup", "Page/name_input",
                                               "Page/quit"}));
    EXPECT_EQ(targets.at("Page/agree").kind, app::TargetKind::Toggle);
    EXPECT_FALSE(targets.at("Page/agree").isOn);
    EXPECT_EQ(targets.at("Page/name_input").kind, app::TargetKind::InputField);
    EXPECT_EQ(targets.at("Page/collect").kind, app::TargetKind::Button);
    // The label inside the button is the button; the badge over the middle leaves its sides.
    EXPECT_EQ(targets.at("Page/collect").point.x, 0);
    EXPECT_NE(targets.at("Page/badged").point.x, 200);
}

TEST_F(AutoplayPage, ATapGoesThroughTheHitTestOnlyWhileItStillReaches) {
    // Listed once, before anything changes: the later taps use outdated targets, and Tap itself
    // has to notice that.
    const auto targets = Targets();
    EXPECT_TRUE(app::Tap(world.GetWorld(), world.Pointer(), targets.at("Page/agree")));
    world.Step();
    EXPECT_TRUE(world.Find("Page/agree")->GetComponent<engine::Toggle>()->IsOn());

    // No step follows this change or the next one, so Tap must judge the state of the moment and
    // not that of the last frame.
    world.Find("Page/collect")->SetActive(false);
    EXPECT_FALSE(app::Tap(world.GetWorld(), world.Pointer(), targets.at("Page/collect")));
    world.Find("Page/levelup")->GetComponent<engine::Button>()->SetInteractable(false);
    EXPECT_FALSE(app::Tap(world.GetWorld(), world.Pointer(), targets.at("Page/levelup")));
    world->Destroy(*world.Find("Page/quit"));
    world.Step();
    EXPECT_FALSE(app::Tap(world.GetWorld(), world.Pointer(), targets.at("Page/quit")));
}

TEST_F(AutoplayPage, TheAutoplayerFillsTheFormAndNeverTapsWhatItMustNot) {
    // IsOff keeps the toggle from being tapped back off once it is on, and IsEmpty does the same
    // for fields already filled.
    static constexpr app::PolicyRule kRules[] = {
        {"*", "quit", app::kNever},
        {"*", "agree", 90, app::Condition::IsOff},
        {"*", "*_input", 85, app::Condition::IsEmpty},
    };
    std::vector<std::string> trace;
    app::AutoplayerSettings settings;
    settings.rules = kRules;
    settings.trace = [&trace](const std::string& line) { trace.push_back(line); };
    app::Autoplayer player(world.GetWorld(), world.Pointer(), settings);
    for (int frame = 0; frame < 60 * 60; ++frame) {
        world.Step();
        player.AfterFrame();
    }
    EXPECT_TRUE(world.Find("Page/agree")->GetComponent<engine::Toggle>()->IsOn());
    const std::string name =
        world.Find("Page/name_input")->GetComponent<engine::InputField>()->GetText();
    const std::string card =
        world.Find("Page/card_input")->GetComponent<engine::InputField>()->GetText();
    EXPECT_TRUE(IdCardCheck::IsRealName(name)) << name;
    EXPECT_TRUE(IdCardCheck::isIdCardNo(card)) << card;
    for (const std::string& line : trace) {
        EXPECT_EQ(line.find("Page/quit"), std::string::npos) << line;
    }
    // One tap for the toggle and one for each of the two input fields make three.
    EXPECT_GE(player.Counts().taps, 3);
    EXPECT_EQ(player.Counts().screens, (std::set<std::string>{"page"}));
}

TEST(AutoplayText, FieldsGetARealNameAnIdCardNumberOrAWord) {
    EXPECT_TRUE(IdCardCheck::isIdCardNo(app::ValidIdCardNumber()));
    // Both spellings of a card field, card_input and InputIDCard, must lead to the card number; a
    // path that hints at neither a card nor a name gets the plain word.
    EXPECT_EQ(app::TextForField("V/panel/card_input"), app::ValidIdCardNumber());
    EXPECT_EQ(app::TextForField("V/panel/InputIDCard"), app::ValidIdCardNumber());
    EXPECT_TRUE(IdCardCheck::IsRealName(app::TextForField("V/panel/name_input")));
    EXPECT_EQ(app::TextForField("V/search"), "autoplay");
}
