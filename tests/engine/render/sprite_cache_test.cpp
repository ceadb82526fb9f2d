#include "engine/render/sprite_cache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/assets/asset_folder.h"
#include "engine/log/log.h"
#include "tests/support/scratch_folder.h"

namespace {

constexpr char kSquare[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                           R"(<rect width="10" height="10" fill="#c03020"/></svg>)";

void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A software renderer on a surface of its own, as the offscreen game draws.
class SpriteCacheTest : public ::testing::Test {
  protected:
    SpriteCacheTest() {
        Write(_scratch.Path() / "assets" / "square.svg", kSquare);
        _target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        _renderer = SDL_CreateSoftwareRenderer(_target);
    }
    ~SpriteCacheTest() override {
        SDL_DestroyRenderer(_renderer);
        SDL_FreeSurface(_target);
    }

    /// What a new run's cache makes of `path` at `size` pixels square.
    std::int64_t RasterizedInANewRun(const std::filesystem::path& folder, int size = 20) {
        engine::SpriteCache cache(*_renderer, folder);
        EXPECT_NE(cache.Get(_assets, _log, "square.svg", size, size, false), nullptr);
        return cache.Rasterized();
    }

    test::ScratchFolder _scratch;
    engine::Log _log;
    engine::CaptureLogSink& _lines = _log.AddSink<engine::CaptureLogSink>();
    engine::AssetFolder _assets{_scratch.Path() / "assets", _log};
    SDL_Surface* _target = nullptr;
    SDL_Renderer* _renderer = nullptr;
};

TEST_F(SpriteCacheTest, ALaterRunReadsThePixelsKeptOnDiskUnlessTheArtChanged) {
    const auto folder = _scratch.Path() / "cache";
    EXPECT_EQ(RasterizedInANewRun(folder), 1);
    EXPECT_EQ(RasterizedInANewRun(folder), 0);
    EXPECT_EQ(RasterizedInANewRun(folder, 30), 1) << "another size is another picture";
    Write(_scratch.Path() / "assets" / "square.svg",
          std::string(kSquare).replace(std::string(kSquare).find("c03020"), 6, "2030c0"));
    EXPECT_EQ(RasterizedInANewRun(folder), 1) << "changed art is rasterized again";
    EXPECT_EQ(RasterizedInANewRun({}), 1) << "no folder, no cache";
}

TEST_F(SpriteCacheTest, DamagedOrUnwritableCacheFilesOnlyCostTheRasterizing) {
    const auto folder = _scratch.Path() / "cache";
    ASSERT_EQ(RasterizedInANewRun(folder), 1);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::filesystem::resize_file(entry.path(), std::filesystem::file_size(entry.path()) / 2);
    }
    EXPECT_EQ(RasterizedInANewRun(folder), 1) << "a short file is not read";
    EXPECT_EQ(RasterizedInANewRun(folder), 0) << "and was written whole again";

    // A file where the folder should be: every run rasterizes, one warning per run.
    const auto blocked = _scratch.Path() / "blocked";
    Write(blocked, "not a folder");
    EXPECT_EQ(RasterizedInANewRun(blocked), 1);
    EXPECT_EQ(RasterizedInANewRun(blocked), 1);
    EXPECT_EQ(_lines.CountContaining(engine::LogLevel::Warning, "cannot keep"), 2);
    EXPECT_EQ(_lines.CountContaining(engine::LogLevel::Error, ""), 0);
}

}  // namespace
