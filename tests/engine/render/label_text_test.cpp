// Labels as players' data makes them: long names, emoji, rare characters, fading outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/render/outline_ex.h"
#include "engine/render/renderer.h"
#include "engine/text/clusters.h"
#include "engine/text/utf8.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "render_support.h"

using engine::TextOverflow;
using test::Picture;
using test::Rgba;

namespace {

// 32 characters each.
const std::string kLatinName = "ChristopherMontgomeryWellington3";
const std::string kChineseName =
    "欧阳青云踏雪寻梅听风观海揽月摘星醉卧沙场笑看红尘浪迹天涯四海为家万里独行";
// This is the colour MakeCanvas gives the background, 0.15, 0.2 and 0.4 times 255. FadeOf measures
// distances from it, so the two must change together.
const Rgba kBackground{38, 51, 102, 255};

// Stops at the first font that is not there and names it for the skip message; missing is left
// alone when all are installed.
bool FontsInstalled(std::string& missing) {
    for (const std::string& path : engine::DefaultFontChain()) {
        if (!std::filesystem::exists(path)) {
            missing = path;
            return false;
        }
    }
    return true;
}

// A world of labels on a plain background, drawn at 720 x 1280: one pixel per unit, the
// screen's centre at pixel (360, 640).
struct LabelTextTest : ::testing::Test {
    std::unique_ptr<engine::TestWorld> world;
    std::unique_ptr<engine::Renderer> renderer;
    engine::World::HookId hook = 0;
    engine::GameObject* canvas = nullptr;

    // The component types are registered before any test adds one, and the renderer is created
    // with the world's log, so font warnings can be counted there. The hook comes last, as it
    // needs both world and renderer. A skip leaves world null and hook 0.
    void SetUp() override {
        if (std::string missing; !FontsInstalled(missing)) {
            GTEST_SKIP() << "font not installed: " << missing;
        }
        world = std::make_unique<engine::TestWorld>(test::RenderAssets());
        engine::RegisterRenderComponents((*world)->Types());
        engine::RendererSettings settings;
        settings.offscreen = true;
        std::string error;
        renderer = engine::Renderer::Create(settings, (*world)->GetLog(), error);
        ASSERT_TRUE(renderer) << error;
        hook = engine::InstallRenderer(world->GetWorld(), *renderer);
    }
    // The renderer is declared after the world and so is destroyed first; the hook has to be gone
    // by then, or the world would still hold one made for a renderer that no longer exists. A hook
    // of 0 means none was installed.
    void TearDown() override {
        if (world && hook) {
            (*world)->RemoveFrameHook(hook);
        }
    }

    // The background is made before any label, so the labels are drawn over it. It fills the whole
    // canvas, which gives every shot one known colour behind the text.
    void MakeCanvas() {
        canvas = &(*world)->CreateObject("canvas");
        canvas->Transform().size = {720, 1280};
        canvas->AddComponent<engine::Canvas>();
        auto& background = canvas->CreateChild("background");
        background.Transform().size = {720, 1280};
        background.AddComponent<engine::Image>().SetColor({0.15f, 0.2f, 0.4f, 1});
    }

    // Makes a white label on a single line, centred across the canvas, with size 28 and a least
    // size of 12; tests change what they need before the next Step. Positive y moves it up: y =
    // 200 puts its middle at pixel row 640 - 200 = 440. The canvas is made on the first call, so
    // tests that load a scene do without it.
    engine::Text& Label(const std::string& name, const std::string& value, float width,
                        float height, float y = 0) {
        if (!canvas) {
            MakeCanvas();
        }
        auto& object = canvas->CreateChild(name);
        object.Transform().localPosition = {0, y, 0};
        object.Transform().size = {width, height};
        auto& label = object.AddComponent<engine::Text>();
        label.SetValue(value);
        label.SetFontSize(28);
        label.SetMinFontSize(12);
        label.SetWrap(false);
        label.SetColor({1, 1, 1, 1});
        return label;
    }

    // The layout is made while a frame runs, so call Step after changing a label and read the
    // result before the next one. A label without a layout fails the test but yields an empty
    // FittedText, which lets the caller go on without a null pointer.
    const engine::FittedText& LaidOut(const engine::Text& label) {
        const engine::FittedText* laid = renderer->LaidOutLabel(label);
        EXPECT_TRUE(laid);
        static const engine::FittedText none;
        return laid ? *laid : none;
    }

    // Measures with the renderer's own font chain, so the widths can be compared with what the
    // layout worked from. Pass the laid-out pixel size, not the label's font size.
    int Width(const std::string& line, int pixelSize) {
        return renderer->Texts().Fonts().Width((*world)->GetLog(), line, pixelSize);
    }

    // The picture is loaded from the PNG before KeepOrRemove, which may delete the file. It shows
    // the last frame drawn, so a change needs a Step first.
    Picture Shot(const std::string& name) {
        const auto path = test::TemporaryPng(name);
        std::string error;
        EXPECT_TRUE(renderer->SaveScreenshot(path, &error)) << error;
        Picture picture(path);
        test::KeepOrRemove(path);
        return picture;
    }
};

// The text without its ending "…", which must be where a cluster of `whole` ends.
void ExpectCutBetweenClusters(const std::string& laid, const std::string& whole) {
    ASSERT_TRUE(engine::IsValidUtf8(laid));
    ASSERT_TRUE(laid.ends_with(engine::kEllipsis)) << laid;
    // The check above that the text ends in the ellipsis also keeps this subtraction from going
    // below zero.
    const std::string kept = laid.substr(0, laid.size() - engine::kEllipsis.size());
    ASSERT_TRUE(whole.starts_with(kept)) << laid;
    // Walks the whole text cluster by cluster until it reaches or passes the kept length. A cut
    // inside a cluster overshoots: 🐉 with its selector takes 4 + 3 = 7 bytes, so a text cut after
    // 4 steps from 0 to 7 and fails.
    std::size_t at = 0;
    while (at < kept.size()) {
        at = engine::ClusterEnd(whole, at);
    }
    EXPECT_EQ(at, kept.size()) << laid;
}

// Of the pixels `match` picks in the opaque shot, how many there are, and how far, on average,
// the faded shot has them from the background (1 as opaque, 0 not drawn at all).
struct Fade {
    int pixels = 0;
    double fraction = 0;
};

// Both shots must show the same layout, as pixels are compared by position. A pixel 300 away from
// the background in the opaque shot and 150 away in the faded one adds 0.5 to the sum.
Fade FadeOf(const Picture& opaque, const Picture& faded, int x, int y, int w, int h,
            const std::function<bool(Rgba)>& match) {
    Fade fade;
    double sum = 0;
    const auto distance = [](Rgba p) {
        return std::abs(p.r - kBackground.r) + std::abs(p.g - kBackground.g) +
               std::abs(p.b - kBackground.b);
    };
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            const Rgba p = opaque.At(column, row);
            // Pixels close to the background are left out: a small distance would make the ratio
            // mostly rounding, and a distance of 0 would divide by zero.
            if (!match(p) || distance(p) <= 60) {
                continue;
            }
            sum += static_cast<double>(distance(faded.At(column, row))) / distance(p);
            ++fade.pixels;
        }
    }
    // With no matching pixel the fraction is 0, the same as a label not drawn at all, so callers
    // also check the pixel count.
    fade.fraction = fade.pixels > 0 ? sum / fade.pixels : 0;
    return fade;
}

TEST_F(LabelTextTest, LongNamesFitByTheirOverflowMode) {
    const float kWidth = 300;  // a name's place in a list row
    for (const std::string& name : {kLatinName, kChineseName}) {
        for (const TextOverflow overflow :
             {TextOverflow::Visible, TextOverflow::Ellipsis, TextOverflow::Shrink}) {
            SCOPED_TRACE(name + " in mode " + std::to_string(static_cast<int>(overflow)));
            auto& label = Label("name", name, kWidth, 40);
            label.SetOverflow(overflow);
            world->Step();
            const engine::FittedText& laid = LaidOut(label);
            // The width is measured again here, so the checks do not depend on what the layout
            // says of itself.
            const int width = Width(laid.text, laid.pixelSize);
            switch (overflow) {
                case TextOverflow::Visible:
                    EXPECT_EQ(laid.text, name);
                    EXPECT_EQ(laid.fontSize, 28);
                    EXPECT_GT(width, kWidth) << "too long to fit unchanged";
                    break;
                case TextOverflow::Ellipsis:
                    ExpectCutBetweenClusters(laid.text, name);
                    EXPECT_EQ(laid.fontSize, 28);
                    EXPECT_LE(width, kWidth);
                    // Between 240 and 300 pixels: a cut far too early would also fit, and would
                    // otherwise pass.
                    EXPECT_GT(width, kWidth * 0.8f) << "as much kept as fits";
                    break;
                case TextOverflow::Shrink:
                    EXPECT_GE(laid.fontSize, 12);
                    EXPECT_LT(laid.fontSize, 28);
                    EXPECT_LE(width, kWidth);
                    // Shrinking may end in two ways: the text is still too wide at size 12 and is
                    // cut there, or it is whole at some size from 12 to 27.
                    if (laid.cut) {
                        EXPECT_EQ(laid.fontSize, 12) << "cut only at the least size";
                        ExpectCutBetweenClusters(laid.text, name);
                    } else {
                        EXPECT_EQ(laid.text, name);
                        // One pixel size larger must overflow, which shows that the layout did not
                        // shrink further than it had to.
                        EXPECT_GT(Width(name, laid.pixelSize + 1), kWidth)
                            << "the largest size that fits";
                    }
                    break;
            }
            (*world)->Destroy(label.Owner());
            world->Step();
        }
    }
    // The Latin name fits once shrunk; the Chinese one, twice as wide, is cut at the least size.
    auto& latin = Label("latin", kLatinName, kWidth, 40);
    latin.SetOverflow(TextOverflow::Shrink);
    auto& chinese = Label("chinese", kChineseName, kWidth, 40, 100);
    chinese.SetOverflow(TextOverflow::Shrink);
    world->Step();
    EXPECT_FALSE(LaidOut(latin).cut);
    EXPECT_TRUE(LaidOut(chinese).cut);
}

TEST_F(LabelTextTest, WrappedTextIsCutOnTheLastLineThatFitsOrShrunkToFit) {
    // Two lines of 28 pixels fit the height, three do not.
    auto& cut = Label("cut", kChineseName, 300, 80);
    cut.SetWrap(true);
    cut.SetOverflow(TextOverflow::Ellipsis);
    auto& shrunk = Label("shrunk", kChineseName, 300, 80, 200);
    shrunk.SetWrap(true);
    shrunk.SetOverflow(TextOverflow::Shrink);
    world->Step();
    const engine::FittedText& cutLaid = LaidOut(cut);
    // Exactly one newline means two lines, so the single erase below removes every break the
    // layout put in.
    ASSERT_EQ(std::count(cutLaid.text.begin(), cutLaid.text.end(), '\n'), 1) << cutLaid.text;
    const std::string second = cutLaid.text.substr(cutLaid.text.find('\n') + 1);
    EXPECT_TRUE(second.ends_with(engine::kEllipsis)) << cutLaid.text;
    EXPECT_LE(Width(second, cutLaid.pixelSize), 300);
    // The name itself has no newline, so the break is taken out before the text is compared with
    // it cluster by cluster.
    std::string joined = cutLaid.text;
    joined.erase(joined.find('\n'), 1);
    ExpectCutBetweenClusters(joined, kChineseName);

    const engine::FittedText& shrunkLaid = LaidOut(shrunk);
    EXPECT_FALSE(shrunkLaid.cut);
    EXPECT_LT(shrunkLaid.fontSize, 28);
    // Without its breaks the shrunk text must be the complete name: shrinking loses nothing here.
    std::string whole = shrunkLaid.text;
    std::erase(whole, '\n');
    EXPECT_EQ(whole, kChineseName);
    int lines = 0;
    // Counts the lines and measures each one. For "ab\ncd" start goes 0, 3, npos and lines ends at
    // 2. On the last line end is npos, and substr stops at the end of the text.
    for (std::size_t start = 0; start != std::string::npos; ++lines) {
        const std::size_t end = shrunkLaid.text.find('\n', start);
        EXPECT_LE(Width(shrunkLaid.text.substr(start, end - start), shrunkLaid.pixelSize), 300);
        start = end == std::string::npos ? end : end + 1;
    }
    EXPECT_GT(lines, 1);
    // The lines counted above, at the shrunk size, must fit the label's height of 80.
    EXPECT_LE(
        renderer->Texts().Fonts().BlockHeight((*world)->GetLog(), lines, shrunkLaid.pixelSize), 80);
}

TEST_F(LabelTextTest, AShortTextIsTheSameInEveryMode) {
    int i = 0;
    for (const std::string& text :
         {std::string("小明"), std::string("🐉小明🐲"), std::string("Amy")}) {
        for (const TextOverflow overflow :
             {TextOverflow::Visible, TextOverflow::Ellipsis, TextOverflow::Shrink}) {
            for (const bool wrap : {false, true}) {
                // The rectangle is only 20 high, less than the font size of 28, yet in no mode may
                // the text be shrunk or cut for that.
                auto& label = Label("short" + std::to_string(i++), text, 300, 20);
                label.SetOverflow(overflow);
                label.SetWrap(wrap);
                world->Step();
                const engine::FittedText& laid = LaidOut(label);
                EXPECT_EQ(laid.text, text);
                EXPECT_EQ(laid.fontSize, 28);
                EXPECT_FALSE(laid.cut);
            }
        }
    }
}

TEST_F(LabelTextTest, ACutKeepsEachEmojiWithItsSelector) {
    std::string name;
    for (int i = 0; i < 8; ++i) {
        name += "🐉\uFE0F小明🐲\uFE0F";
    }
    // Several widths make the cut fall at different places in the repeated pattern of dragon,
    // selector and Chinese characters.
    for (const float width : {100.0f, 151.0f, 203.0f, 250.0f}) {
        auto& label = Label("emoji", name, width, 40);
        label.SetOverflow(TextOverflow::Ellipsis);
        world->Step();
        const engine::FittedText& laid = LaidOut(label);
        ExpectCutBetweenClusters(laid.text, name);
        EXPECT_LE(Width(laid.text, laid.pixelSize), width);
        (*world)->Destroy(label.Owner());
        world->Step();
    }
    EXPECT_EQ(world->Log().CountContaining(engine::LogLevel::Warning, "no font has"), 0);
}

TEST_F(LabelTextTest, AnEllipsisKeepsTheInkInsideTheRectangle) {
    auto& label = Label("name", kLatinName, 240, 40);
    const auto inkOutside = [&](const Picture& shot) {
        // The rectangle spans pixels 240 to 480; rows around the label's middle.
        const auto bright = [](Rgba p) { return p.r > 150 && p.g > 150 && p.b > 150; };
        // Counts bright pixels left of column 236 and right of column 484, which leaves 4 pixels
        // at each edge of the rectangle for soft glyph edges.
        return shot.Count(0, 620, 236, 40, bright) + shot.Count(484, 620, 236, 40, bright);
    };
    world->Step();
    // The long name has to spill first; otherwise the zero after switching to the ellipsis would
    // prove nothing.
    EXPECT_GT(inkOutside(Shot("visible")), 50) << "visible text spills past the rectangle";
    label.SetOverflow(TextOverflow::Ellipsis);
    world->Step();
    const Picture cut = Shot("ellipsis");
    EXPECT_EQ(inkOutside(cut), 0);
    // Ink inside the rectangle shows that the zero outside does not come from an empty label.
    EXPECT_GT(cut.Count(240, 620, 240, 40, [](Rgba p) { return p.r > 150; }), 200);
}

TEST_F(LabelTextTest, EmojiKeepColoursAndRareCharactersGetInk) {
    auto& emoji = Label("emoji", "🐉", 120, 60, 200);
    emoji.SetFontSize(48);
    emoji.SetColor({0, 0, 1, 1});  // a blue label: the emoji is not tinted
    auto& rare = Label("rare", "𠮷", 120, 60, -200);
    rare.SetFontSize(48);
    auto& mixed = Label("mixed", "🐉小明🐲", 400, 60);
    mixed.SetFontSize(48);
    mixed.SetColor({1, 0, 0, 1});
    // A tinted dragon would come out red like the Chinese characters, so the green count tells
    // whether the emoji kept its own colours.
    const auto red = [](Rgba p) { return p.r > 200 && p.g < 60 && p.b < 60; };
    const auto green = [](Rgba p) { return p.g > 120 && p.g > p.r + 30; };
    const auto colourful = [](Rgba p) {
        return (p.r > 120 || p.g > 120) &&
               std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 60;
    };
    for (int frame = 0; frame < 5; ++frame) {  // tinted first, baked once the colour holds
        world->Step();
        SCOPED_TRACE(frame);
        const Picture shot = Shot("fallback");
        // The label at y = 200 is 120 by 60, so it covers columns 300 to 420 and rows 410 to 470;
        // the rare character at y = -200 covers rows 810 to 870, and the mixed line rows 610 to
        // 670.
        EXPECT_GT(shot.Count(300, 410, 120, 60, colourful), 150) << "the dragon in colour";
        EXPECT_GT(shot.Count(300, 810, 120, 60, [](Rgba p) { return p.r > 200 && p.b > 200; }), 100)
            << "𠮷 in white";
        // One line: the Chinese tinted red, the dragons green, all on it.
        EXPECT_GT(shot.Count(160, 610, 400, 60, red), 200);
        EXPECT_GT(shot.Count(160, 610, 400, 60, green), 200);
        // The strips just above and below the line hold no green, so neither dragon was moved to a
        // line of its own or drawn out of place.
        EXPECT_EQ(shot.Count(160, 560, 400, 48, green) + shot.Count(160, 672, 400, 48, green), 0);
    }
    // Half faded, the emoji takes the label's alpha.
    const Picture opaque = Shot("fallback-opaque");
    // Only the alpha changes from the opaque shot, so each dragon pixel should come out about
    // halfway to the background.
    emoji.SetColor({0, 0, 1, 0.5f});
    world->Step();
    const Fade fade = FadeOf(opaque, Shot("fallback-faded"), 300, 410, 120, 60, colourful);
    EXPECT_GT(fade.pixels, 150);
    EXPECT_NEAR(fade.fraction, 0.5, 0.1);
    EXPECT_EQ(world->Log().CountContaining(engine::LogLevel::Warning, "no font has"), 0);
}

TEST_F(LabelTextTest, ACharacterNoFontHasIsABoxLoggedOnceAcrossFrames) {
    auto& label = Label("odd", "A\uE000", 200, 60);
    label.SetFontSize(48);
    world->Step();
    const Picture shot = Shot("box");
    // A box beside the A: ink right of the A's place.
    EXPECT_GT(shot.Count(362, 615, 60, 50, [](Rgba p) { return p.r > 200; }), 60);
    for (int frame = 0; frame < 5; ++frame) {
        world->Step();
    }
    // A new text around the same character needs a new layout, and the long empty stretch lets the
    // old ones go. When "A" returns it is laid out afresh, so the record of characters already
    // warned about has to outlive the layouts.
    label.SetValue("B\uE000");
    world->Step();
    label.SetValue("");
    for (int frame = 0; frame < 130; ++frame) {  // the layouts are let go
        world->Step();
    }
    label.SetValue("A\uE000");
    world->Step();
    EXPECT_EQ(world->Log().CountContaining(engine::LogLevel::Warning, "U+E000"), 1);
    // Together with the count above, this shows that the one warning is for U+E000 and that no
    // other character was reported.
    EXPECT_EQ(world->Log().CountContaining(engine::LogLevel::Warning, "no font has"), 1);
}

TEST_F(LabelTextTest, TheOutlineTakesTheMaterialsColourAndFadesWithTheLabel) {
    ASSERT_TRUE(world->LoadScene("outlines", "scenes/outlines.json"));
    auto* plus = world->Find("canvas/plus")->GetComponent<engine::Text>();
    auto* outline = world->Find("canvas/plus")->GetComponent<engine::OutlineEx>();
    ASSERT_TRUE(plus && outline);
    world->Step();
    // The scene names no colour or width: the material's brown, 4 wide.
    EXPECT_EQ(outline->LabelMaterial().GetColor(engine::OutlineEx::kColorProperty, {}),
              (engine::Color{0.42f, 0.23f, 0.12f, 1}));
    EXPECT_EQ(outline->LabelMaterial().GetFloat(engine::OutlineEx::kWidthProperty, 0), 4);
    // The material's 0.42, 0.23 and 0.12 times 255 round to 107, 59 and 31.
    const Rgba brown{107, 59, 31, 255}, white{255, 255, 255, 255};
    const Picture opaque = Shot("outline-opaque");
    // The label at y = 200 spans rows 410 to 470, the other at y = -200 rows 810 to 870.
    EXPECT_GT(opaque.Count(240, 410, 240, 60, [&](Rgba p) { return test::Near(p, brown, 12); }),
              150);
    EXPECT_EQ(opaque.Count(240, 410, 240, 60, [&](Rgba p) { return test::Near(p, white, 12); }), 0);
    // The other names its colour, white, which wins; its width is still the material's.
    EXPECT_GT(opaque.Count(240, 810, 240, 60, [&](Rgba p) { return test::Near(p, white, 12); }),
              150);
    EXPECT_EQ(opaque.Count(240, 810, 240, 60, [&](Rgba p) { return test::Near(p, brown, 12); }), 0);

    // Read after the first frame, so the pictures made for the opaque label are already counted
    // and the number should stay the same from here on.
    const std::int64_t textures = renderer->Stats().textTexturesMade;
    // Each row halves one alpha and leaves the other at 1, so either way the result is 0.5; an
    // alpha applied twice would give about 0.25.
    const struct {
        const char* what;
        float colourAlpha, groupAlpha;
    } fades[] = {{"the label's colour", 0.5f, 1}, {"a group above it", 1, 0.5f}};
    for (const auto& fade : fades) {
        SCOPED_TRACE(fade.what);
        plus->SetColor({1, 0.88f, 0.42f, fade.colourAlpha});
        engine::GameObject& object = plus->Owner();
        // The group is added on the first pass and found again on the second.
        auto* group = object.GetComponent<engine::CanvasGroup>();
        if (!group) {
            group = &object.AddComponent<engine::CanvasGroup>();
        }
        group->Alpha = fade.groupAlpha;
        world->Step();
        const Picture faded = Shot("outline-faded");
        // The ring takes the brown outline pixels and the second measurement the label's own
        // yellow, about (255, 224, 107). Measured apart, an outline that stayed opaque could not
        // hide behind well-faded glyphs.
        const Fade ring = FadeOf(opaque, faded, 240, 410, 240, 60,
                                 [&](Rgba p) { return test::Near(p, brown, 12); });
        EXPECT_GT(ring.pixels, 150);
        EXPECT_NEAR(ring.fraction, 0.5, 0.1) << "the outline half as opaque";
        const Fade glyphs = FadeOf(opaque, faded, 240, 410, 240, 60,
                                   [](Rgba p) { return p.r > 230 && p.g > 200 && p.b < 140; });
        EXPECT_GT(glyphs.pixels, 100);
        EXPECT_NEAR(glyphs.fraction, 0.5, 0.1) << "and so the glyphs";
        // Set back to 1 so that the fade further down depends on the label's own alpha alone.
        group->Alpha = 1;
    }
    // A fade makes no new pictures of the text.
    for (int step = 0; step < 10; ++step) {
        // The alpha falls from 1 to 0.1 in steps of 0.1, each drawn in its own frame.
        plus->SetColor({1, 0.88f, 0.42f, 1 - 0.1f * static_cast<float>(step)});
        world->Step();
    }
    // The count also spans the two half fades above, so neither kind of alpha may lead to a new
    // text texture.
    EXPECT_EQ(renderer->Stats().textTexturesMade, textures);
    plus->SetColor({1, 0.88f, 0.42f, 0});
    world->Step();
    const Picture gone = Shot("outline-gone");
    // At alpha 0 the label's whole area must be back to the background, give or take 3, so even a
    // faint leftover ring fails.
    EXPECT_EQ(gone.Count(240, 410, 240, 60, [](Rgba p) { return !test::Near(p, kBackground, 3); }),
              0)
        << "a faded label leaves no outline behind";
}

}  // namespace
