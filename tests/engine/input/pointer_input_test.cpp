/*
 * Drives an engine::PointerInput over a small world and checks which buttons, toggles and text
 * fields react. Screen places the objects, and its buttons append their names to one shared list,
 * so a test compares the order of the clicks as well as their number. FormScreen adds text fields
 * that log their changes and the ends of their editing in the same way. Events are given as direct
 * calls, so their effect can be checked right after the call, without running a frame.
 */
#include "engine/input/pointer_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/raycast.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "support/world_fixture.h"

namespace {

// A world with an input, and buttons that count their clicks.
struct Screen {
    // Declared before the input, which is built from it and must be destroyed first.
    test::WorldFixture world;
    engine::PointerInput input{*world};

    // The position is relative to the parent and marks the middle of the object, so the default
    // size reaches 50 units to either side of it.
    engine::GameObject& Place(engine::GameObject& object, engine::Vector2 at,
                              engine::Vector2 size = {100, 100}) {
        object.Transform().localPosition = {at.x, at.y, 0};
        object.Transform().size = size;
        return object;
    }
    engine::GameObject& Object(std::string name, engine::GameObject* parent = nullptr,
                               engine::Vector2 at = {}, engine::Vector2 size = {100, 100}) {
        return Place(world->CreateObject(std::move(name), parent), at, size);
    }
    // The listener keeps its own copy of the name but points back at this Screen, which therefore
    // has to stay where it is while its buttons can be clicked.
    engine::Button& ButtonAt(std::string name, engine::GameObject* parent = nullptr,
                             engine::Vector2 at = {}) {
        auto& button = Object(name, parent, at).AddComponent<engine::Button>();
        button.onClick.AddListener([this, name] { clicks.push_back(name); });
        return button;
    }

    std::vector<std::string> clicks;
};

using Clicks = std::vector<std::string>;

}  // namespace

// The button sits at 100 - 50 = 50 in the world, as its position is relative to the panel. The
// second click is one unit inside its top right corner, the third one unit past the right edge and
// the last ten units below the bottom edge.
TEST(InputPointer, ClicksTheButtonUnderThePointOnly) {
    Screen s;
    auto& panel = s.Object("panel", nullptr, {100, 200}, {400, 400});
    s.ButtonAt("ok", &panel, {-50, 0});  // world rect x 0..100, y 150..250
    s.input.Click({50, 200});
    s.input.Click({99, 249});
    s.input.Click({101, 200});
    s.input.Click({50, 140});
    EXPECT_EQ(s.clicks, (Clicks{"ok", "ok"}));
}

// The button is hidden through its parent, with its own active flag untouched. Just the third
// click may count, so an early click that got through would show up as an extra "ok".
TEST(InputPointer, HiddenOrNotInteractableButtonsAreNotClicked) {
    Screen s;
    auto& panel = s.Object("panel");
    auto& button = s.ButtonAt("ok", &panel);
    panel.SetActive(false);
    s.input.Click({0, 0});
    panel.SetActive(true);
    button.SetInteractable(false);
    s.input.Click({0, 0});
    button.SetInteractable(true);
    s.input.Click({0, 0});
    EXPECT_EQ(s.clicks, (Clicks{"ok"}));
}

TEST(InputPointer, OnlyRaycastTargetsAboveAButtonBlockIt) {
    struct Case {
        const char* what;
        bool image;
        bool raycastTarget;
        // Makes the cover a child of the button instead of a later sibling. A hit on the child
        // then counts as a hit on the button.
        bool insideButton;
        // Speaks of the click on the cover alone; the one beside it has to reach the button in
        // each case.
        bool clicked;
    };
    const Case cases[] = {
        {"image above blocks", true, true, false, false},
        {"image above without raycast", true, false, false, true},
        {"label above blocks", false, true, false, false},
        {"label above, default no raycast", false, false, false, true},
        {"picture inside the button is the button", true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        auto& root = s.Object("root", nullptr, {}, {720, 1280});
        auto& button = s.ButtonAt("ok", &root);
        // The cover is created after the button and so lies above it. It spans -25..25, which
        // leaves (40, 40) on the button but off the cover.
        auto& cover = s.Object("cover", c.insideButton ? &button.Owner() : &root, {}, {50, 50});
        if (c.image) {
            cover.AddComponent<engine::Image>().SetRaycastTarget(c.raycastTarget);
        } else {
            cover.AddComponent<engine::Text>().SetRaycastTarget(c.raycastTarget);
        }
        s.input.Click({0, 0});
        s.input.Click({40, 40});  // beside the cover, on the button
        EXPECT_EQ(s.clicks.size(), c.clicked ? 2u : 1u);
    }
}

// The three roots overlap at the origin, with later ones on top. Three clicks give two names,
// because the last is caught by the picture of a button that cannot react and is not handed down
// to "under".
TEST(InputPointer, ImageBelowAButtonDoesNotBlockItButDisabledButtonsPassThrough) {
    Screen s;
    auto& back = s.Object("back", nullptr, {}, {720, 1280});
    back.AddComponent<engine::Image>();
    s.ButtonAt("under");
    auto& over = s.ButtonAt("over");
    s.input.Click({0, 0});
    over.SetInteractable(false);  // a button without a picture is then transparent
    s.input.Click({0, 0});
    over.Owner().AddComponent<engine::Image>();  // its own picture stops the click at it
    s.input.Click({0, 0});
    EXPECT_EQ(s.clicks, (Clicks{"over", "under"}));
}

// "first" covers x -50..50 and "second" -20..80, so x 10 lies on both. Making "first" the last
// sibling puts it on top there, while the outer two points have one candidate each.
TEST(InputPointer, SiblingOrderDecidesBetweenOverlappingButtons) {
    Screen s;
    auto& panel = s.Object("panel");
    auto& first = s.ButtonAt("first", &panel);
    s.ButtonAt("second", &panel, {30, 0});
    s.input.Click({10, 0});
    first.Owner().SetAsLastSibling();
    s.input.Click({10, 0});
    s.input.Click({-40, 0});  // only under "first"
    s.input.Click({70, 0});   // only under "second"
    EXPECT_EQ(s.clicks, (Clicks{"second", "first", "first", "second"}));
}

TEST(InputPointer, CanvasSortOrderAndKeptAliveRootsComeOnTop) {
    Screen s;
    auto& kept = s.Object("kept");
    // The root is created before the dialog, so creation order alone would leave it underneath;
    // being kept alive is what puts it on top.
    s.world->DontDestroyOnLoad(kept);
    s.ButtonAt("kept", &kept);
    auto& dialog = s.Object("dialog");
    s.ButtonAt("dialog", &dialog);
    s.input.Click({0, 0});
    auto& canvas = dialog.AddComponent<engine::Canvas>();
    canvas.SetSortOrder(1);
    s.input.Click({0, 0});
    canvas.SetSortOrder(0);  // a tie: the kept-alive scene is drawn after the active one
    s.input.Click({0, 0});
    EXPECT_EQ(s.clicks, (Clicks{"kept", "dialog", "kept"}));
    // The root and its button share a name: Find looks below the root, so the expected hit is the
    // button and not its parent.
    EXPECT_EQ(engine::Raycast(*s.world, {0, 0}), kept.Find("kept"));
}

TEST(InputPointer, PressAndReleaseMustBeOnTheSameButton) {
    Screen s;
    auto& a = s.ButtonAt("a", nullptr, {-100, 0});
    s.ButtonAt("b", nullptr, {100, 0});
    // Pressed on "a" and let go on "b": neither may be clicked. The next pair ends over empty
    // space, which must also clear the press, or the lone release after it would count.
    s.input.Press({-100, 0});
    s.input.Release({100, 0});
    s.input.Press({-100, 0});
    s.input.Release({300, 0});
    s.input.Release({-100, 0});  // no press pending
    s.input.Press({-120, 10});
    s.input.Release({-80, -10});  // moved, but still on "a"
    // The button can react when pressed but not when released, so the release has to look at its
    // state again.
    s.input.Press({-100, 0});
    a.SetInteractable(false);
    s.input.Release({-100, 0});
    a.SetInteractable(true);
    s.input.Press({-100, 0});
    // The pressed button is destroyed and a frame run before the release, which must cope with a
    // press whose target no longer exists.
    s.world->Destroy(a.Owner());
    s.world.Step();
    s.input.Release({-100, 0});
    EXPECT_EQ(s.clicks, (Clicks{"a"}));
}

// The toggle starts off, so two clicks report true and then false. The third changes nothing and
// notifies nobody, as the toggle is not interactable by then.
TEST(InputPointer, ClickingAToggleFlipsItAndNotifies) {
    Screen s;
    auto& toggle = s.Object("agree").AddComponent<engine::Toggle>();
    std::vector<bool> seen;
    toggle.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    s.input.Click({0, 0});
    s.input.Click({0, 0});
    toggle.SetInteractable(false);
    s.input.Click({0, 0});
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(toggle.IsOn());
}

namespace {

struct FormScreen : Screen {
    engine::InputField& Field(std::string name, engine::Vector2 at) {
        auto& object = Object(std::move(name), nullptr, at, {300, 60});
        auto& field = object.AddComponent<engine::InputField>();
        auto& label = object.CreateChild("label").AddComponent<engine::Text>();
        field.SetTextComponent(label);
        auto& placeholder = object.CreateChild("placeholder");
        field.SetPlaceholder(placeholder);
        // The listeners hold a reference to the object and read its name when they fire, so it
        // must outlive its field's events.
        field.onValueChanged.AddListener([this, &object](const std::string& text) {
            changes.push_back(object.Name() + "=" + text);
        });
        field.onEndEdit.AddListener([this, &object](const std::string& text) {
            ends.push_back(object.Name() + "=" + text);
        });
        return field;
    }

    // One entry per change, not per character: typing two characters in one call adds a single
    // entry.
    std::vector<std::string> changes;
    std::vector<std::string> ends;
};

}  // namespace

TEST(InputText, ClickFocusesAFieldAndTypingGoesThere) {
    FormScreen s;
    auto& name = s.Field("name", {0, 100});
    name.SetContentType(engine::ContentType::Name);
    auto& card = s.Field("card", {0, -100});
    card.SetContentType(engine::ContentType::Alphanumeric);
    card.SetCharacterLimit(18);

    s.input.TypeText("ignored");  // nothing focused
    EXPECT_EQ(s.input.Focused(), nullptr);
    s.input.Click({0, 100});
    EXPECT_EQ(s.input.Focused(), &name);
    EXPECT_TRUE(name.IsEditing());
    s.input.TypeText("王");
    // The Name type drops the digit, so "王小明" is stored. Backspace then removes one whole
    // character, not one byte of its UTF-8 form.
    s.input.TypeText("小明7");
    s.input.Backspace();
    EXPECT_EQ(name.GetText(), "王小");
    EXPECT_EQ(name.TextComponent()->Value(), "王小");
    EXPECT_FALSE(name.Placeholder()->ActiveSelf());

    s.input.Click({0, -100});  // moving on ends the name's editing
    // The first 18 characters fill the limit exactly; the "-" would be refused by the content type
    // as well.
    s.input.TypeText("11010519491231002X-99");
    s.input.Submit();
    s.input.TypeText("1");  // nothing focused after submit
    EXPECT_EQ(card.GetText(), "11010519491231002X");
    EXPECT_EQ(s.input.Focused(), nullptr);
    EXPECT_EQ(s.changes, (std::vector<std::string>{"name=王", "name=王小明", "name=王小",
                                                   "card=11010519491231002X"}));
    EXPECT_EQ(s.ends, (std::vector<std::string>{"name=王小", "card=11010519491231002X"}));
}

TEST(InputText, PressElsewhereOrHidingEndsEditing) {
    FormScreen s;
    auto& amount = s.Field("amount", {0, 0});
    amount.SetContentType(engine::ContentType::IntegerNumber);
    s.input.Click({0, 0});
    // The literal is split because "\xFF2" would be read as one longer hex escape. The byte FF
    // cannot occur in UTF-8 and is dropped, as is the "x", which leaves "-42".
    s.input.TypeText(
        "-4\xFF"
        "2x");
    s.input.Click({0, 10});  // the same field again: still editing
    EXPECT_TRUE(amount.IsEditing());
    // The press alone ends the editing, before any release.
    s.input.Press({0, 500});
    EXPECT_FALSE(amount.IsEditing());
    s.input.Release({0, 500});

    s.input.Click({0, 0});
    // Hiding the focused field ends its editing too. That adds a second "amount=-42" to the ends
    // although the text did not change in between, and no entry to the changes.
    amount.Owner().SetActive(false);
    EXPECT_EQ(s.input.Focused(), nullptr);
    s.input.TypeText("7");
    EXPECT_EQ(amount.GetText(), "-42");
    EXPECT_EQ(s.ends, (std::vector<std::string>{"amount=-42", "amount=-42"}));

    amount.Owner().SetActive(true);
    // Changing the type filters the text already there and reports it, hence "amount=42" before
    // the empty text.
    amount.SetContentType(engine::ContentType::Alphanumeric);  // the "-" goes
    amount.SetText("");
    EXPECT_TRUE(amount.Placeholder()->ActiveSelf());
    EXPECT_EQ(s.changes, (std::vector<std::string>{"amount=-42", "amount=42", "amount="}));
}
