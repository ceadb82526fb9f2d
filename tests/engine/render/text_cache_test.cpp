/*
 * Checks which textures the text cache makes for a string, which of them share a layout, and when
 * they are let go. Get gives the white text and GetTinted a copy with the colour baked in;
 * TexturesMade counts layouts, CopiesMade the textures made from a kept layout, and TextureCount
 * those alive now. Time passes only through EndFrame, so a loop of 130 calls ages whatever is not
 * asked for in it.
 */
#include "engine/render/text_cache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/log/log.h"

namespace {

// A software renderer on a surface of its own, as the offscreen game draws.
class TextCacheTest : public ::testing::Test {
  protected:
    TextCacheTest() {
        _target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        _renderer = SDL_CreateSoftwareRenderer(_target);
        _cache = std::make_unique<engine::TextCache>(*_renderer, engine::DefaultFontChain());
    }
    // The cache is emptied by hand because members are destroyed only after this body, when the
    // renderer its textures belong to would be gone.
    ~TextCacheTest() override {
        _cache.reset();
        SDL_DestroyRenderer(_renderer);
        SDL_FreeSurface(_target);
    }

    // Same string, size and anchor as White(), so the two differ in nothing but the colour.
    const engine::TextCache::TextImage* Tinted(SDL_Color colour) {
        return _cache->GetTinted(_log, "金币 12", 20, 0, engine::TextAnchor::MiddleCenter, colour);
    }
    const engine::TextCache::TextImage* White() {
        return _cache->Get(_log, "金币 12", 20, 0, engine::TextAnchor::MiddleCenter);
    }

    engine::Log _log;
    SDL_Surface* _target = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<engine::TextCache> _cache;
};

TEST_F(TextCacheTest, BakedColoursShareTheLayoutAndAreLetGoLikeTheRest) {
    const auto* white = White();
    ASSERT_TRUE(white);
    const auto* red = Tinted({255, 40, 40, 255});
    ASSERT_TRUE(red);
    EXPECT_NE(red->texture, white->texture);
    EXPECT_EQ(red->width, white->width);
    EXPECT_EQ(red->height, white->height);
    EXPECT_EQ(Tinted({255, 40, 40, 255}), red) << "kept";
    EXPECT_EQ(_cache->TexturesMade(), 1) << "laid out once";
    EXPECT_EQ(_cache->CopiesMade(), 1);

    // A slow colour animation that holds each step: the layout keeps only a few colours.
    for (int step = 0; step < 20; ++step) {
        // Green runs from 0 to 190 in steps of 10: twenty different colours, each asked for in a
        // single frame.
        ASSERT_TRUE(Tinted({255, static_cast<Uint8>(step * 10), 0, 255}));
        _cache->EndFrame();
    }
    EXPECT_LE(_cache->TextureCount(), 5u);
    EXPECT_EQ(_cache->TexturesMade(), 1);

    // Drawn baked only, the white texture goes; it comes back from the kept layout.
    for (int frame = 0; frame < 130; ++frame) {
        // Asking for one colour in every frame keeps that copy in use, while the white texture and
        // the older colours go unused for 130 frames.
        ASSERT_TRUE(Tinted({10, 200, 10, 255}));
        _cache->EndFrame();
    }
    EXPECT_EQ(_cache->TextureCount(), 1u);
    // The count so far depends on the loops above, so only the one copy added by White() is
    // checked.
    const std::int64_t copies = _cache->CopiesMade();
    ASSERT_TRUE(White());
    EXPECT_EQ(_cache->TexturesMade(), 1);
    EXPECT_EQ(_cache->CopiesMade(), copies + 1);

    // Not drawn at all, everything goes.
    for (int frame = 0; frame < 130; ++frame) {
        _cache->EndFrame();
    }
    EXPECT_EQ(_cache->Size(), 0u);
    EXPECT_EQ(_cache->TextureCount(), 0u);
}

TEST_F(TextCacheTest, ColourGlyphsComeAsASecondTextureKeptAndLetGoWithTheLayout) {
    // Where the second font of the chain is missing, the test is skipped and does not fail.
    if (!std::filesystem::exists(engine::DefaultFontChain()[1])) {
        GTEST_SKIP() << "font not installed: " << engine::DefaultFontChain()[1];
    }
    const std::string name = "小明🐉";
    const auto* white = _cache->Get(_log, name, 20, 0, engine::TextAnchor::MiddleCenter);
    ASSERT_TRUE(white);
    ASSERT_TRUE(white->colour) << "the emoji, not to be tinted";
    // Remembered by itself, to be compared with what the tinted text carries later.
    SDL_Texture* colour = white->colour;
    int w = 0, h = 0;
    SDL_QueryTexture(colour, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, white->width);
    EXPECT_EQ(h, white->height);
    const auto* red =
        _cache->GetTinted(_log, name, 20, 0, engine::TextAnchor::MiddleCenter, {255, 0, 0, 255});
    ASSERT_TRUE(red);
    EXPECT_EQ(red->colour, colour) << "one colour texture for every tint";
    // The white text, the red copy and the colour glyphs they share.
    EXPECT_EQ(_cache->TextureCount(), 3u);
    EXPECT_EQ(_cache->TexturesMade(), 1);
    EXPECT_FALSE(White()->colour) << "text without colour glyphs has none";
    // Outlined, the emoji is baked in with the rest.
    const engine::OutlineLook look{{255, 255, 255, 255}, {0, 0, 0, 255}, 2};
    const auto* outlined = _cache->Get(_log, name, 20, 0, engine::TextAnchor::MiddleCenter, &look);
    ASSERT_TRUE(outlined);
    EXPECT_FALSE(outlined->colour);

    for (int frame = 0; frame < 130; ++frame) {
        // Only the red text is asked for from here on, so the white texture, the other string and
        // the outlined text all age out.
        ASSERT_TRUE(_cache->GetTinted(_log, name, 20, 0, engine::TextAnchor::MiddleCenter,
                                      {255, 0, 0, 255}));
        _cache->EndFrame();
    }
    EXPECT_EQ(_cache->TextureCount(), 2u) << "the red copy and the colour glyphs stay";
    for (int frame = 0; frame < 130; ++frame) {
        _cache->EndFrame();
    }
    EXPECT_EQ(_cache->Size(), 0u);
    EXPECT_EQ(_cache->TextureCount(), 0u);
    // Made again from nothing, it is laid out again.
    ASSERT_TRUE(_cache->Get(_log, name, 20, 0, engine::TextAnchor::MiddleCenter)->colour);
}

}  // namespace
