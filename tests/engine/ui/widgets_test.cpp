/*
 * Checks the UI components through their public setters, through field data fed to Reflect, and
 * through their effect on one another. Most tests build a fresh WorldFixture, attach components to
 * objects and read the result back directly; world.Step() is called where the result appears only
 * after a frame, as with layout and destruction. Warnings are counted in the fixture's log, which
 * adds up over a whole test. The asset test needs no world and loads from a scratch folder
 * instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/assets/asset_folder.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/material_asset.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite_asset.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/vertical_layout_group.h"
#include "support/field_visitors.h"
#include "support/scratch_folder.h"
#include "support/world_fixture.h"

namespace {

// An input and the value that must be read back, shared by the image and slider tests because both
// keep their amount within 0..1.
struct ClampCase {
    float given;
    float expected;
};

// NaN needs its own row: it compares false against both bounds, so a clamp made of plain
// comparisons would let it through. It has to come out as 0, while infinity is simply too large
// and becomes 1.
const ClampCase kClampCases[] = {
    {-0.5f, 0},
    {0, 0},
    {0.25f, 0.25f},
    {1, 1},
    {2, 1},
    {std::numeric_limits<float>::quiet_NaN(), 0},
    {std::numeric_limits<float>::infinity(), 1},
};

// Appends a marker vertex, so the order in which modifiers ran shows in the result.
class Marker : public engine::TextMeshModifier {
  public:
    // The mark travels as the x position of the added vertex, which is where Marks reads it back.
    explicit Marker(float mark) : _mark(mark) {}
    void ModifyMesh(std::vector<engine::TextVertex>& vertices) override {
        vertices.push_back({{_mark, 0, 0}, {}, {}, {}, {}});
    }

  private:
    float _mark;
};

// Returns the x of each vertex in order, so the result lists the modifiers in the order they ran.
std::vector<float> Marks(const std::vector<engine::TextVertex>& vertices) {
    std::vector<float> marks;
    for (const auto& vertex : vertices) {
        marks.push_back(vertex.position.x);
    }
    return marks;
}

}  // namespace

TEST(UiImage, FillAmountIsClampedBySetterAndByData) {
    test::WorldFixture world;
    auto& image = world->CreateObject("bar").AddComponent<engine::Image>();
    for (const auto& c : kClampCases) {
        SCOPED_TRACE(c.given);
        // Starts from a value in mid range, so a setter that ignored the bad input would leave 0.5
        // and fail the check.
        image.SetFillAmount(0.5f);
        image.SetFillAmount(c.given);
        EXPECT_EQ(image.FillAmount(), c.expected);

        // The same input again, this time by way of the field visitor, which must end in the same
        // range as the setter.
        test::WriteFields data;
        data.floats["FillAmount"] = c.given;
        image.Reflect(data);
        EXPECT_EQ(image.FillAmount(), c.expected);
    }
}

TEST(UiImage, EnumOutsideItsRangeFromDataFallsBackWithOneLogLine) {
    test::WorldFixture world;
    auto& object = world->CreateObject("label");
    auto& image = object.AddComponent<engine::Image>();
    auto& text = object.AddComponent<engine::Text>();
    test::WriteFields data;
    // One data set serves both components, as each takes only the field names it knows. 7 and -1
    // lie outside their enums, so the fill method falls back to None and the alignment to
    // MiddleCenter, with one warning each and two in total.
    data.ints = {{"FillMethod", 7}, {"Alignment", -1}};
    image.Reflect(data);
    text.Reflect(data);
    EXPECT_EQ(image.GetFillMethod(), engine::FillMethod::None);
    EXPECT_EQ(text.Alignment(), engine::TextAnchor::MiddleCenter);
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Warning), 2);

    // Numbers inside the range are taken as they are: 3 is Radial and 8 is LowerRight.
    data.ints = {{"FillMethod", 3}, {"Alignment", 8}};
    image.Reflect(data);
    text.Reflect(data);
    EXPECT_EQ(image.GetFillMethod(), engine::FillMethod::Radial);
    EXPECT_EQ(text.Alignment(), engine::TextAnchor::LowerRight);
}

TEST(UiSlider, ValueIsClampedAndTheFillFollows) {
    test::WorldFixture world;
    auto& root = world->CreateObject("slider");
    auto& fill = root.CreateChild("fill").AddComponent<engine::Image>();
    auto& slider = root.AddComponent<engine::Slider>();
    for (const auto& c : kClampCases) {
        SCOPED_TRACE(c.given);
        slider.SetValue(c.given);
        EXPECT_EQ(slider.Value(), c.expected);
        // The slider changes only a fill it was given. Being the parent of an image is not enough,
        // so the image keeps its full default amount.
        EXPECT_EQ(fill.FillAmount(), 1.0f);  // no fill bound yet
    }
    slider.SetValue(0.3f);
    // Binding passes on the current value at once, without waiting for the next SetValue or a
    // frame.
    slider.SetFill(fill);
    EXPECT_EQ(fill.FillAmount(), 0.3f);
    slider.SetValue(1.5f);
    EXPECT_EQ(fill.FillAmount(), 1.0f);
}

TEST(UiSlider, LoadedValueReachesTheFillWhenAwake) {
    test::WorldFixture world;
    engine::Image* fill = nullptr;
    {
        // While the batch is open the new components are not yet awake. The inner block ends it,
        // and only then does the slider hand its loaded value to the fill: 1 inside the block,
        // 0.75 after it.
        engine::World::CreationBatch batch(*world);  // as a scene file is built
        auto& root = world->CreateObject("slider");
        fill = &root.CreateChild("fill").AddComponent<engine::Image>();
        auto& slider = root.AddComponent<engine::Slider>();
        test::WriteFields data;
        data.floats["Value"] = 0.75f;
        data.objects["Fill"] = &fill->Owner();
        slider.Reflect(data);
        // The reference is already resolved here, so the untouched amount below comes from the
        // delayed wake-up and not from a missing fill.
        ASSERT_EQ(slider.Fill(), fill);
        EXPECT_EQ(fill->FillAmount(), 1.0f);
    }
    EXPECT_EQ(fill->FillAmount(), 0.75f);
}

TEST(UiText, ChangesToWhatItShowsMarkTheGeometryDirty) {
    test::WorldFixture world;
    auto& text = world->CreateObject("label").AddComponent<engine::Text>();
    EXPECT_TRUE(text.VerticesDirty());  // never built
    // The flag stays set until it is cleared, so it has to be reset before each group of changes
    // for the checks to mean anything.
    text.ClearVerticesDirty();

    text.SetValue("");
    text.SetColor(text.GetColor());
    text.SetFontSize(text.FontSize());
    // Neither the raycast flag nor the tint shapes the vertices, so changing them must not cause a
    // rebuild.
    text.SetRaycastTarget(true);
    text.SetTint(engine::Selectable::kDisabledTint);
    EXPECT_FALSE(text.VerticesDirty()) << "nothing that shapes the geometry changed";

    const std::vector<std::function<void()>> changes = {
        [&] { text.SetValue("金币"); },
        [&] { text.SetFontSize(30); },
        [&] { text.SetColor({1, 0, 0, 1}); },
        [&] { text.SetAlignment(engine::TextAnchor::UpperLeft); },
        [&] { text.SetWrap(false); },
    };
    // Each change starts from a cleared flag; otherwise the first one would hide a later setter
    // that forgets to mark the text dirty.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        text.ClearVerticesDirty();
        changes[i]();
        EXPECT_TRUE(text.VerticesDirty());
    }
    // The font size has a lower limit of 1, so zero is raised to it.
    text.SetFontSize(0);
    EXPECT_EQ(text.FontSize(), 1);
}

TEST(UiText, InvalidUtf8IsShownReplacedWithOneLogLine) {
    test::WorldFixture world;
    auto& text = world->CreateObject("label").AddComponent<engine::Text>();
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one. The byte FF can't occur in UTF-8, so it's replaced by U+FFFD, whose encoding is EF BF
    // BD, while the letters around it stay.
    text.SetValue(
        "a\xFF"
        "b");
    EXPECT_EQ(text.Value(),
              "a\xEF\xBF\xBD"
              "b");
    test::WriteFields data;
    // A lone C0 byte is invalid too. Loading it from data makes the same replacement and logs the
    // second of the two warnings counted below.
    data.strings["Value"] = "\xC0";
    text.Reflect(data);
    EXPECT_EQ(text.Value(), "\xEF\xBF\xBD");
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Warning), 2);
}

TEST(UiText, MeshModifiersRunInOrderWhileAlive) {
    test::WorldFixture world;
    auto& object = world->CreateObject("label");
    auto& text = object.AddComponent<engine::Text>();
    auto& first = object.AddComponent<Marker>(1.0f);
    auto& second = object.AddComponent<Marker>(2.0f);
    auto& third = object.AddComponent<Marker>(3.0f);
    // Added in the order second, first, so that the run order can be told apart from the order in
    // which the components were created. The repeated add neither runs second twice nor moves it,
    // which gives the marks 2, 1.
    text.AddMeshModifier(second);
    text.AddMeshModifier(first);
    text.AddMeshModifier(second);  // once is enough
    text.AddMeshModifier(third);
    // Cleared so that the flag checked below can come only from the removal.
    text.ClearVerticesDirty();
    text.RemoveMeshModifier(third);
    EXPECT_TRUE(text.VerticesDirty());

    std::vector<engine::TextVertex> vertices;
    text.ApplyMeshModifiers(vertices);
    EXPECT_EQ(Marks(vertices), (std::vector<float>{2, 1}));

    // Destruction takes effect with the step. After it the text must have dropped its pointer to
    // the modifier, or the next call would reach a dead component.
    world->Destroy(second);
    world.Step();
    vertices.clear();
    text.ApplyMeshModifiers(vertices);
    EXPECT_EQ(Marks(vertices), (std::vector<float>{1}));
    EXPECT_EQ(text.MeshModifiers(), (std::vector<engine::TextMeshModifier*>{&first}));
}

TEST(UiButton, NotInteractableDimsItsTargetWithoutTouchingItsColour) {
    test::WorldFixture world;
    auto& object = world->CreateObject("button");
    auto& image = object.AddComponent<engine::Image>();
    image.SetColor({1, 0.5f, 0, 1});
    auto& button = object.AddComponent<engine::Button>();
    button.SetTarget(image);
    button.SetInteractable(false);
    // The dimming lives in the tint, apart from the image's own colour, and the two are multiplied
    // for drawing: green 0.5 times 0.78 gives 0.39. Enabling the button again therefore only has
    // to reset the tint.
    EXPECT_EQ(image.Tint(), engine::Selectable::kDisabledTint);
    EXPECT_EQ(image.GetColor(), (engine::Color{1, 0.5f, 0, 1}));
    EXPECT_FLOAT_EQ(image.DrawColor().g, 0.5f * 0.78f);
    button.SetInteractable(true);
    EXPECT_EQ(image.Tint(), engine::Color{});
}

TEST(UiToggle, SetIsOnNotifiesChangesAndShowsTheCheckmark) {
    test::WorldFixture world;
    auto& object = world->CreateObject("toggle");
    auto& check = object.CreateChild("check");
    auto& toggle = object.AddComponent<engine::Toggle>();
    std::vector<bool> seen;
    toggle.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    // Attaching the checkmark applies the current state straight away, so it is hidden while the
    // toggle is off.
    toggle.SetCheckmark(check);
    EXPECT_FALSE(check.ActiveSelf());
    toggle.SetIsOn(true);
    toggle.SetIsOn(true);
    EXPECT_TRUE(check.ActiveSelf());
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_FALSE(check.ActiveSelf());
    toggle.SetIsOn(true);
    // Of the four calls only the first and last notify: the second changes nothing and the third
    // is silent. The silent one still turns the toggle off, which makes the last call a real
    // change.
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

TEST(UiLayout, PlacesActiveChildrenTopDownAndStopsWhenDisabled) {
    test::WorldFixture world;
    auto& list = world->CreateObject("list");
    // The top edge less the padding of 10 puts the first child's top at 140. Each later child
    // starts below the previous one by that child's scaled height plus the spacing of 5.
    list.Transform().size = {200, 300};  // top edge at y 150
    auto& group = list.AddComponent<engine::VerticalLayoutGroup>();
    group.SetPadding(10);
    group.SetSpacing(5);
    auto& a = list.CreateChild("a");
    a.Transform().size = {100, 50};
    a.Transform().localPosition = {7, 0, 0};
    auto& hidden = list.CreateChild("hidden");
    hidden.SetActive(false);
    hidden.Transform().localPosition = {0, 99, 0};
    auto& b = list.CreateChild("b");
    b.Transform().size = {100, 20};
    b.Transform().localScale = {1, 1.5f, 1};  // 30 high
    b.Transform().pivot = {0.5f, 1};          // placed by its top edge
    auto& gone = list.CreateChild("gone");
    // The layout must already skip it, or c would be pushed down by at least one more spacing.
    world->Destroy(gone);  // still there until the end of the frame
    auto& c = list.CreateChild("c");
    c.Transform().size = {100, 40};

    world.Step();
    // Worked out from the top: a spans 140 to 90 with its middle at 115, b starts at 85 and is
    // placed by that edge, and c spans 50 to 10 with its middle at 30. The x of 7 shows that only
    // the height is set, and hidden keeps its 99.
    EXPECT_EQ(a.Transform().localPosition, (engine::Vector3{7, 115, 0}));
    EXPECT_EQ(hidden.Transform().localPosition.y, 99);
    EXPECT_EQ(b.Transform().localPosition.y, 85);
    EXPECT_EQ(c.Transform().localPosition.y, 30);

    group.SetEnabled(false);
    // Index -1 moves a to the end. With the group disabled the new order has no effect yet, and a
    // stays at 115.
    a.SetSiblingIndex(-1);
    world.Step();
    EXPECT_EQ(a.Transform().localPosition.y, 115);
    group.SetEnabled(true);
    world.Step();
    // The order is now b, c, a: b starts at 140, c spans 105 to 65 with its middle at 85, and a
    // spans 60 to 10 with its middle at 35.
    EXPECT_EQ(b.Transform().localPosition.y, 140);
    EXPECT_EQ(c.Transform().localPosition.y, 85);
    EXPECT_EQ(a.Transform().localPosition.y, 35);
}

TEST(UiCanvas, ShaderChannelsAreOnlyAddedAndTheNearestCanvasHoldsALabel) {
    test::WorldFixture world;
    auto& root = world->CreateObject("root");
    auto& outer = root.AddComponent<engine::Canvas>();
    auto& panel = root.CreateChild("panel");
    auto& inner = panel.AddComponent<engine::Canvas>();
    auto& label = panel.CreateChild("label");
    // The search starts at the object itself and goes up through its parents, so the panel's
    // canvas wins over the root's, and an object with none above it gives null.
    EXPECT_EQ(engine::Canvas::Of(label), &inner);
    EXPECT_EQ(engine::Canvas::Of(root), &outer);
    EXPECT_EQ(engine::Canvas::Of(world->CreateObject("loose")), nullptr);

    using engine::ShaderChannel;
    inner.SetAdditionalShaderChannels(ShaderChannel::Normal);
    inner.AddShaderChannels(ShaderChannel::TexCoord1 | ShaderChannel::TexCoord2);
    EXPECT_TRUE(inner.HasShaderChannels(ShaderChannel::TexCoord1 | ShaderChannel::TexCoord2));
    EXPECT_TRUE(inner.HasShaderChannels(ShaderChannel::Normal));
    // All the channels asked for must be present; TexCoord1 alone does not make up for the missing
    // Tangent.
    EXPECT_FALSE(inner.HasShaderChannels(ShaderChannel::TexCoord1 | ShaderChannel::Tangent));
    EXPECT_EQ(engine::Canvas::kScreenSize, (engine::Vector2{720, 1280}));
}

TEST(UiAssets, LoadingChecksTheFileIsThere) {
    test::ScratchFolder folder;
    std::filesystem::create_directories(folder / "sprites");
    test::WriteFile(folder / "sprites" / "coin.svg", "<svg/>");
    engine::Log log;
    const engine::AssetFolder assets(folder.Path(), log);

    struct Case {
        std::string path;
        bool loads;
    };
    // A folder does not count as a file, so "sprites" fails although it exists.
    const Case cases[] = {
        {"sprites/coin.svg", true}, {"", true}, {"sprites/none.svg", false}, {"sprites", false},
        {"../coin.svg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(engine::SpriteAsset{c.path}.Load(assets, error), c.loads);
        // The error text is filled exactly when loading fails, and it names the path so that the
        // log reader can find the asset.
        EXPECT_EQ(error.empty(), c.loads);
        if (!c.loads) {
            EXPECT_NE(error.find(c.path), std::string::npos) << error;
        }
        // Drops the sprite's message, so the prefix check below sees only what the material wrote.
        error.clear();
        EXPECT_EQ(engine::MaterialAsset{c.path}.Load(assets, error), c.loads);
        EXPECT_EQ(error.starts_with("material"), !c.loads) << error;
    }
}
