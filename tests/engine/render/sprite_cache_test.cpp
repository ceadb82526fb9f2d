/*
 * Checks how SVG art becomes textures and how the rasterized pixels are kept in a folder for later
 * runs. A run is imitated by constructing a new SpriteCache on the same folder: nothing is left in
 * memory, so a Rasterized() count of 0 means that the pixels came from disk. The fixture supplies
 * two small SVG files, a log whose lines can be counted and a renderer whose target can be read
 * back. The tests then change the art, damage or block the cache files, look at their permissions
 * and compare the drawn pixels with SDL's own stretching.
 */
#include "engine/render/sprite_cache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_folder.h"
#include "engine/log/log.h"
#include "tests/support/fifo.h"
#include "tests/support/scratch_folder.h"

namespace {

// The fill colour occurs once, so a test can swap it for another of the same length.
constexpr char kSquare[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                           R"(<rect width="10" height="10" fill="#c03020"/></svg>)";

// A disc with soft edges over a see-through square: drawn at another aspect it is stretched.
constexpr char kDisc[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
    R"(<circle cx="5" cy="5" r="4.5" fill="#30a0e0" fill-opacity="0.8"/></svg>)";

// Makes missing parent folders first and replaces a file that is already there. The temporary
// stream closes at the end of the statement, so the text is on file when this returns.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A software renderer on a surface of its own, as the offscreen game draws.
class SpriteCacheTest : public ::testing::Test {
  protected:
    SpriteCacheTest() {
        Write(_scratch.Path() / "assets" / "square.svg", kSquare);
        Write(_scratch.Path() / "assets" / "disc.svg", kDisc);
        // At 64 pixels of 4 bytes a row is 256 bytes; Drawn relies on rows following each other
        // without padding.
        _target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        _renderer = SDL_CreateSoftwareRenderer(_target);
    }
    // The renderer draws into the surface, so it goes first. The caches in these tests are locals
    // and have ended by now, before the renderer they refer to.
    ~SpriteCacheTest() override {
        SDL_DestroyRenderer(_renderer);
        SDL_FreeSurface(_target);
    }

    /// What a new run's cache makes of `path` at `size` pixels square.
    std::int64_t RasterizedInANewRun(const std::filesystem::path& folder, int size = 20) {
        // Lives only for this call, so the next call can find the picture nowhere but in the
        // folder.
        engine::SpriteCache cache(*_renderer, folder);
        EXPECT_NE(cache.Get(_assets, _log, "square.svg", size, size, false), nullptr);
        return cache.Rasterized();
    }

    /// The target's pixels after `texture` is copied (blended) over a grey background at
    /// `place`, stretched to it when the sizes differ.
    std::vector<std::uint32_t> Drawn(SDL_Texture* texture, SDL_Rect place) {
        SDL_SetRenderDrawColor(_renderer, 90, 90, 90, 255);
        SDL_RenderClear(_renderer);
        SDL_RenderCopy(_renderer, texture, nullptr, &place);
        // SDL may queue draw commands; presenting carries them out, so the surface holds the
        // result before it is read.
        SDL_RenderPresent(_renderer);
        const auto* pixels = static_cast<const std::uint32_t*>(_target->pixels);
        // A copy, because the next call draws over the same surface.
        return {pixels, pixels + _target->w * _target->h};
    }

    // The order of these members matters: _lines and _assets are initialized from _scratch and
    // _log, which must exist before them.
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
    // The new colour has as many characters as the old, so the file keeps its name and length and
    // only its content tells that the art changed.
    Write(_scratch.Path() / "assets" / "square.svg",
          std::string(kSquare).replace(std::string(kSquare).find("c03020"), 6, "2030c0"));
    EXPECT_EQ(RasterizedInANewRun(folder), 1) << "changed art is rasterized again";
    EXPECT_EQ(RasterizedInANewRun({}), 1) << "no folder, no cache";
}

TEST_F(SpriteCacheTest, DamagedOrUnwritableCacheFilesOnlyCostTheRasterizing) {
    const auto folder = _scratch.Path() / "cache";
    ASSERT_EQ(RasterizedInANewRun(folder), 1);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Cuts the end off while the beginning stays as it was written, like a write that stopped
        // halfway.
        std::filesystem::resize_file(entry.path(), std::filesystem::file_size(entry.path()) / 2);
    }
    EXPECT_EQ(RasterizedInANewRun(folder), 1) << "a short file is not read";
    EXPECT_EQ(RasterizedInANewRun(folder), 0) << "and was written whole again";

    // A file where the folder should be: every run rasterizes, one warning per run.
    const auto blocked = _scratch.Path() / "blocked";
    // With a regular file at this path the folder cannot be created, so nothing is kept and the
    // second run has to rasterize too.
    Write(blocked, "not a folder");
    EXPECT_EQ(RasterizedInANewRun(blocked), 1);
    EXPECT_EQ(RasterizedInANewRun(blocked), 1);
    EXPECT_EQ(_lines.CountContaining(engine::LogLevel::Warning, "cannot keep"), 2);
    EXPECT_EQ(_lines.CountContaining(engine::LogLevel::Error, ""), 0);
}

TEST_F(SpriteCacheTest, SomethingElseInPlaceOfACacheFileIsDroppedAndTheFileMadeAgain) {
    char name[64];
    // Builds the file name the cache uses: the hash of the SVG text as 16 hex digits, then the
    // size, here the default 20 of RasterizedInANewRun. If the cache's naming changes, this must
    // follow, or the obstacle lies where the cache never looks.
    std::snprintf(name, sizeof name, "%016llx-20x20.rgba",
                  static_cast<unsigned long long>(engine::RasterCache::HashOf(kSquare)));
    struct Case {
        const char* label;
        bool fifo;  // else an empty folder
    } cases[] = {{"a FIFO", true}, {"a folder", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A folder for each case, so the file made again in the first cannot serve the second.
        const auto folder = _scratch.Path() / (std::string("cache ") + c.label);
        std::filesystem::create_directories(folder);
        const auto file = folder / name;
        if (c.fifo) {
            ASSERT_TRUE(test::MakeFifo(file));
        } else {
            std::filesystem::create_directories(file);
        }
        // Drops the lines of the previous case, so that exactly one entry can be expected below.
        _lines.Clear();
        std::int64_t rasterized = -1;
        // Opening a FIFO that has no writer can block for good, so the run gets a time limit
        // instead of hanging the whole test program.
        ASSERT_TRUE(test::EndsWithin([&] { rasterized = RasterizedInANewRun(folder); }, file));
        EXPECT_EQ(rasterized, 1);
        EXPECT_EQ(_lines.Entries().size(), 1u);
        EXPECT_EQ(_lines.CountContaining(engine::LogLevel::Warning, file.string()), 1);
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "made again";
        EXPECT_EQ(RasterizedInANewRun(folder), 0) << "and read by the next run";
    }
}

TEST_F(SpriteCacheTest, CacheFilesAreOwnerOnlyWhateverTheUmask) {
    // With a umask of 0 the system takes no permission bits away, so the modes seen below are
    // those the cache itself asked for. The umask belongs to the whole process; the check before
    // its restoration is an EXPECT, which does not return early and leave it changed.
    const mode_t previous = ::umask(0);
    // Two levels that do not exist yet, so that the parent the cache creates on the way is checked
    // as well.
    const auto folder = _scratch.Path() / "cache" / "pictures";
    EXPECT_EQ(RasterizedInANewRun(folder), 1);
    ::umask(previous);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat info {};
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << entry.path();
        ++files;
    }
    // Shows that the loop above looked at something, and that no second file was left beside the
    // picture.
    EXPECT_EQ(files, 1);
    for (const auto& made : {folder, folder.parent_path()}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
}

TEST_F(SpriteCacheTest, APictureDrawnAtAnotherAspectIsStretchedOnceAsSdlWouldOnEveryCopy) {
    // Far wider than the square art: the rasterizer gives 20x20, which has to be stretched to
    // 48x20.
    const SDL_Rect place{5, 7, 48, 20};
    // What SDL does with the rasterizer's picture, which keeps the aspect: a stretch per copy.
    SDL_RWops* file = SDL_RWFromFile((_scratch.Path() / "assets" / "disc.svg").c_str(), "rb");
    ASSERT_TRUE(file);
    SDL_Surface* raw = IMG_LoadSizedSVG_RW(file, place.w, place.h);
    SDL_RWclose(file);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->w, 20) << "the rasterizer kept the aspect";
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    SDL_Texture* stretchedEachTime = SDL_CreateTextureFromSurface(_renderer, rgba);
    SDL_FreeSurface(rgba);
    SDL_SetTextureBlendMode(stretchedEachTime, SDL_BLENDMODE_BLEND);
    const std::vector<std::uint32_t> expected = Drawn(stretchedEachTime, place);
    // Without blending the copy replaces the background, alpha included, so this second drawing
    // shows the stretched texels themselves.
    SDL_SetTextureBlendMode(stretchedEachTime, SDL_BLENDMODE_NONE);
    const std::vector<std::uint32_t> texels = Drawn(stretchedEachTime, place);
    SDL_DestroyTexture(stretchedEachTime);

    const auto folder = _scratch.Path() / "cache";
    // The order matters: the first pass fills the folder and the second, with a new cache, reads
    // from it. Both must give the same picture.
    for (const int rasterized : {1, 0}) {
        SCOPED_TRACE(rasterized ? "rasterized" : "read from the disk cache");
        engine::SpriteCache cache(*_renderer, folder);
        SDL_Texture* texture = cache.Get(_assets, _log, "disc.svg", place.w, place.h, false);
        ASSERT_TRUE(texture);
        EXPECT_EQ(cache.Rasterized(), rasterized);
        int w = 0, h = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, place.w);
        EXPECT_EQ(h, place.h);
        const std::vector<std::uint32_t> drawn = Drawn(texture, place);
        // Blended, SDL's unstretched copy may round a channel differently by a step or two.
        int worst = 0;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            // Compares the four bytes of a pixel one at a time, so a difference in one channel
            // cannot carry into another.
            for (int shift = 0; shift < 32; shift += 8) {
                worst = std::max(worst, std::abs(static_cast<int>((drawn[i] >> shift) & 0xff) -
                                                 static_cast<int>((expected[i] >> shift) & 0xff)));
            }
        }
        EXPECT_LE(worst, 2);
        // Nothing is computed when a copy is not blended, so here the pixels must be equal, with
        // no allowance for rounding.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        EXPECT_EQ(Drawn(texture, place), texels) << "the very texels";
    }
}

}  // namespace
