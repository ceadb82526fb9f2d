/*
 * Measures and draws text through engine::FontChain and tells from the pixels, the separate colour
 * surface, the widths and the logged warnings which kind of font served each character. The
 * fixture gives each test a new log and chain over the default fonts, and skips when one is not
 * installed. Two tests outside the fixture build their own chains, one with a font path that does
 * not exist and one compared with SDL_ttf's own drawing.
 */
#include "engine/render/font_chain.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "engine/log/log.h"

namespace {

// The names below depend on the order of the default list: entry 0 is the first font, 1 the colour
// emoji font and 3 HanaMinA. Reordering that list changes what they mean without any compile
// error.
const std::vector<std::string> kChain = engine::DefaultFontChain();
const std::string& kFirst = kChain[0];
const std::string& kColourEmoji = kChain[1];
const std::string& kHanaMinA = kChain[3];

struct Ink {
    int pixels = 0;    // covered at all
    int coloured = 0;  // clearly not grey
};

// Converting to RGBA32 puts the bytes in the order R, G, B, A on every machine, so p[3] is alpha.
// Rows are stepped by pitch because they may be padded. A null surface counts as no ink.
Ink InkOf(const SDL_Surface* surface) {
    Ink ink;
    if (!surface) {
        return ink;
    }
    SDL_Surface* rgba =
        SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(surface), SDL_PIXELFORMAT_RGBA32, 0);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const std::uint8_t* p = row + x * 4;
            ink.pixels += p[3] > 64 ? 1 : 0;
            // A grey has equal channels and so a spread of 0, while (200, 180, 90) has 110 and
            // counts as coloured. The alpha bar is higher than for plain ink, so faint edge pixels
            // do not count as colour.
            const int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            ink.coloured += p[3] > 128 && spread > 40 ? 1 : 0;
        }
    }
    SDL_FreeSurface(rgba);
    return ink;
}

class FontChainTest : public ::testing::Test {
  protected:
    // A skip in SetUp keeps the test body from running, so the tests may rely on the whole chain
    // being there.
    void SetUp() override {
        for (const std::string& path : kChain) {
            if (!std::filesystem::exists(path)) {
                GTEST_SKIP() << "font not installed: " << path;
            }
        }
    }

    int NoFontWarnings() {
        return capture.CountContaining(engine::LogLevel::Warning, "no font has the character");
    }

    // The log must stay declared before capture, which is initialised from it; members are
    // initialised in the order of declaration.
    engine::Log log;
    engine::CaptureLogSink& capture = log.AddSink<engine::CaptureLogSink>();
    engine::FontChain chain{kChain};
};

TEST_F(FontChainTest, AnEmojiComesFromTheColourFontInItsColours) {
    std::string error;
    const engine::DrawnText drawn = chain.Draw(log, "小明🐉", 32, TTF_WRAPPED_ALIGN_LEFT, error);
    ASSERT_TRUE(drawn.glyphs) << error;
    ASSERT_TRUE(drawn.colour) << "the emoji drawn in its own colours";
    EXPECT_TRUE(chain.IsColourFont(kColourEmoji));
    const Ink colour = InkOf(drawn.colour.get());
    EXPECT_GT(colour.coloured, 200);
    // Scaled to the line: the block is one line of the first font, the emoji about an em wide.
    TTF_Font* first = TTF_OpenFont(kFirst.c_str(), 32);
    ASSERT_TRUE(first);
    EXPECT_EQ(drawn.glyphs->h, TTF_FontHeight(first));
    int chinese = 0;
    TTF_SizeUTF8(first, "小明", &chinese, nullptr);
    TTF_CloseFont(first);
    EXPECT_EQ(drawn.glyphs->w, chain.Width(log, "小明🐉", 32));
    // What is left after the two Chinese characters is the emoji's width: 28 to 48 at size 32 is
    // about 0.9 to 1.5 em.
    EXPECT_GE(drawn.glyphs->w - chinese, 28);
    EXPECT_LE(drawn.glyphs->w - chinese, 48);
    // The Chinese glyphs are monochrome, to be tinted; the emoji is not among them.
    const Ink glyphs = InkOf(drawn.glyphs.get());
    EXPECT_GT(glyphs.pixels, 100);
    EXPECT_EQ(NoFontWarnings(), 0);
}

TEST_F(FontChainTest, ARareCharacterComesFromALaterFont) {
    std::string error;
    const engine::DrawnText drawn = chain.Draw(log, "𠮷野家", 32, TTF_WRAPPED_ALIGN_LEFT, error);
    ASSERT_TRUE(drawn.glyphs) << error;
    // No colour surface comes back when no character was drawn from a colour font.
    EXPECT_FALSE(drawn.colour);
    EXPECT_TRUE(chain.IsInUse(kHanaMinA));
    EXPECT_FALSE(chain.IsColourFont(kHanaMinA));
    // 𠮷 alone: the ink of a character, not of a box.
    const engine::DrawnText alone = chain.Draw(log, "𠮷", 32, TTF_WRAPPED_ALIGN_LEFT, error);
    ASSERT_TRUE(alone.glyphs) << error;
    EXPECT_GT(InkOf(alone.glyphs.get()).pixels, 150);
    EXPECT_EQ(NoFontWarnings(), 0);
}

TEST_F(FontChainTest, SelectorsAndJoinersStayWithTheirCharacterAndDrawNoBox) {
    // HanaMinA has a visible glyph for U+FE0F, so a selector on its own would draw it.
    for (const char* base : {"🐉", "小明", "A"}) {
        SCOPED_TRACE(base);
        const std::string with = std::string(base) + "\uFE0F";
        // Equal widths show that the selector adds no advance, and the equal ink below that it
        // adds no visible glyph.
        EXPECT_EQ(chain.Width(log, with, 32), chain.Width(log, base, 32));
        std::string error;
        const auto plain = chain.Draw(log, base, 32, TTF_WRAPPED_ALIGN_LEFT, error);
        const auto selected = chain.Draw(log, with, 32, TTF_WRAPPED_ALIGN_LEFT, error);
        ASSERT_TRUE(plain.glyphs && selected.glyphs);
        EXPECT_EQ(InkOf(selected.glyphs.get()).pixels, InkOf(plain.glyphs.get()).pixels);
    }
    EXPECT_GT(chain.Width(log, "👨\u200D👩\u200D👧", 32), 0);
    // Three separate people take three widths; the joined sequence has to be narrower than that.
    EXPECT_LT(chain.Width(log, "👨\u200D👩\u200D👧", 32), chain.Width(log, "👨👩👧", 32))
        << "joined into one";
    EXPECT_EQ(NoFontWarnings(), 0);
}

TEST_F(FontChainTest, ACharacterNoFontHasIsABoxLoggedOnce) {
    // U+E000 lies in the private use area, where Unicode assigns no character. The escape takes
    // exactly four hex digits, so the B after it is a letter of its own.
    const std::string text = "A\uE000B";
    EXPECT_EQ(
        chain.Width(log, text, 32),
        chain.Width(log, "A", 32) + chain.Width(log, "\uE000", 32) + chain.Width(log, "B", 32));
    EXPECT_GT(chain.Width(log, "\uE000", 32), 20);
    std::string error;
    const auto box = chain.Draw(log, "\uE000", 32, TTF_WRAPPED_ALIGN_LEFT, error);
    ASSERT_TRUE(box.glyphs) << error;
    const Ink ink = InkOf(box.glyphs.get());
    EXPECT_GT(ink.pixels, 60) << "an outline";
    EXPECT_LT(ink.pixels, box.glyphs->w * box.glyphs->h / 2) << "not a filled block";
    // Sizes 24, 25 and 26 are new to the chain after 32, so a warning given once per size or per
    // draw would push the count above 1.
    for (int i = 0; i < 3; ++i) {
        chain.Draw(log, text, 24 + i, TTF_WRAPPED_ALIGN_CENTER, error);
    }
    EXPECT_EQ(NoFontWarnings(), 1);
    EXPECT_EQ(capture.CountContaining(engine::LogLevel::Warning, "U+E000"), 1);
}

TEST(FontChainFallback, AMissingFontIsOneLineAndTheChainGoesOn) {
    if (!std::filesystem::exists(kFirst) || !std::filesystem::exists(kHanaMinA)) {
        GTEST_SKIP() << "fonts not installed";
    }
    engine::Log log;
    auto& capture = log.AddSink<engine::CaptureLogSink>();
    // The middle path cannot be opened, so 𠮷 is found only if the chain carries on to the font
    // after it.
    engine::FontChain chain({kFirst, "/nonexistent/emoji.ttf", kHanaMinA});
    // Three different sizes, 32 to 34, so a warning repeated for each size would be counted three
    // times.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(chain.Width(log, "𠮷", 32 + i), 20);
    }
    EXPECT_EQ(capture.CountContaining(engine::LogLevel::Warning, "/nonexistent/emoji.ttf"), 1);
    EXPECT_EQ(capture.CountAtLevel(engine::LogLevel::Error), 0);
    EXPECT_EQ(capture.CountContaining(engine::LogLevel::Warning, "no font has"), 0);
}

TEST(FontChainFallback, TextOfTheFirstFontAloneIsDrawnAsSdlTtfDrawsIt) {
    if (!std::filesystem::exists(kFirst)) {
        GTEST_SKIP() << "font not installed: " << kFirst;
    }
    engine::Log log;
    engine::FontChain chain(engine::DefaultFontChain());
    std::string error;
    const auto drawn = chain.Draw(log, "金币 12\n领取", 28, TTF_WRAPPED_ALIGN_CENTER, error);
    ASSERT_TRUE(drawn.glyphs) << error;
    TTF_Font* font = TTF_OpenFont(kFirst.c_str(), 28);
    ASSERT_TRUE(font);
    TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
    // A wrap length of 0 breaks only at newlines, so this reference has the same two lines as the
    // chain's text.
    SDL_Surface* direct =
        TTF_RenderUTF8_Blended_Wrapped(font, "金币 12\n领取", SDL_Color{255, 255, 255, 255}, 0);
    ASSERT_TRUE(direct);
    EXPECT_EQ(drawn.glyphs->w, direct->w);
    EXPECT_EQ(drawn.glyphs->h, direct->h);
    EXPECT_EQ(InkOf(drawn.glyphs.get()).pixels, InkOf(direct).pixels);
    SDL_FreeSurface(direct);
    TTF_CloseFont(font);
    // A mixed text keeps the first font's lines.
    const auto mixed = chain.Draw(log, "金币🐉\n领取𠮷", 28, TTF_WRAPPED_ALIGN_CENTER, error);
    ASSERT_TRUE(mixed.glyphs) << error;
    // The height is that of two lines at size 28 even though the dragon and 𠮷 come from other
    // fonts, and the width is that of the longer line.
    EXPECT_EQ(mixed.glyphs->h, chain.BlockHeight(log, 2, 28));
    EXPECT_EQ(mixed.glyphs->w,
              std::max(chain.Width(log, "金币🐉", 28), chain.Width(log, "领取𠮷", 28)));
}

}  // namespace
