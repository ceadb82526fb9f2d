/*
 * Checks how AvatarCache chooses what to drop when its limits in count and bytes are reached.
 * Pictures are inserted under short keys in a known order, and the tests then ask which keys
 * remain and what they add up to. Age is counted from the last insert or Find, and the oldest goes
 * first. Sizes are tiny so that the sums can be done by hand.
 */
#include "client/services/avatar_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Four bytes a pixel: 1x1 takes 4 bytes, 2x1 takes 8, 3x3 takes 36 and 4x4 takes 64.
engine::TextureSprite Picture(int width, int height) {
    auto texture = std::make_shared<engine::Texture>();
    texture->width = width;
    texture->height = height;
    texture->pixels.assign(static_cast<std::size_t>(width * height * 4), 0);
    return engine::TextureSprite::Whole(std::move(texture), {0, 0});
}

// Asks Contains and not Find, because finding a picture renews its age and would change what is
// evicted next.
std::vector<std::string> Kept(const AvatarCache& cache, const std::vector<std::string>& urls) {
    std::vector<std::string> kept;
    for (const std::string& url : urls) {
        if (cache.Contains(url)) {
            kept.push_back(url);
        }
    }
    return kept;
}

}  // namespace

TEST(AvatarCacheTest, FindingAPictureMakesItTheLastToGo) {
    AvatarCache cache({.maxCount = 3, .maxBytes = 1000});
    cache.Insert("a", Picture(1, 1));
    cache.Insert("b", Picture(1, 1));
    cache.Insert("c", Picture(1, 1));
    // Leaves "b" as the oldest, so inserting "d" over the limit of 3 drops "b" and not "a". Three
    // pictures of 4 bytes make the 12 below.
    ASSERT_TRUE(cache.Find("a"));
    cache.Insert("d", Picture(1, 1));
    EXPECT_EQ(Kept(cache, {"a", "b", "c", "d"}), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_FALSE(cache.Find("b"));
    EXPECT_EQ(cache.Bytes(), 12u);
}

TEST(AvatarCacheTest, LimitsInCountAndBytesBothHold) {
    // The pictures take 4, 8 and 4 bytes. With a limit of 12 the first two fit exactly, and the
    // last makes 16, so "first" goes and 12 remain. With 8, "wide" fits only alone and then has to
    // go for "last", which leaves 4.
    const struct {
        const char* name;
        AvatarCache::Limits limits;
        std::vector<std::string> kept;
        std::size_t bytes;
    } cases[] = {
        {"count", {.maxCount = 2, .maxBytes = 1000}, {"wide", "last"}, 12},
        {"bytes", {.maxCount = 10, .maxBytes = 12}, {"wide", "last"}, 12},
        {"bytes, the newest alone", {.maxCount = 10, .maxBytes = 8}, {"last"}, 4},
        {"nothing", {.maxCount = 0, .maxBytes = 1000}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AvatarCache cache(c.limits);
        cache.Insert("first", Picture(1, 1));
        cache.Insert("wide", Picture(2, 1));
        cache.Insert("last", Picture(1, 1));
        EXPECT_EQ(Kept(cache, {"first", "wide", "last"}), c.kept);
        EXPECT_EQ(cache.Count(), c.kept.size());
        EXPECT_EQ(cache.Bytes(), c.bytes);
    }
}

TEST(AvatarCacheTest, ReplacingAnAddressCountsOnlyItsNewPicture) {
    AvatarCache cache({.maxCount = 5, .maxBytes = 1000});
    cache.Insert("a", Picture(4, 4));
    cache.Insert("a", Picture(1, 1));
    EXPECT_EQ(cache.Count(), 1u);
    // The 64 bytes of the replaced picture are taken off again; otherwise the sum would be 68.
    EXPECT_EQ(cache.Bytes(), 4u);
    EXPECT_EQ(cache.Find("a")->texture->width, 1);
}

TEST(AvatarCacheTest, APictureOverTheByteLimitAloneIsNotKeptAndPushesNothingOut) {
    AvatarCache cache({.maxCount = 5, .maxBytes = 16});
    cache.Insert("small", Picture(1, 1));
    // Takes 36 bytes against a limit of 16, so evicting others could not make room, and "small"
    // has to stay.
    cache.Insert("big", Picture(3, 3));
    EXPECT_EQ(Kept(cache, {"small", "big"}), std::vector<std::string>{"small"});
}

TEST(AvatarCacheTest, SmallerLimitsEvictAtOnceOldestFirst) {
    AvatarCache cache({.maxCount = 5, .maxBytes = 1000});
    for (const char* url : {"a", "b", "c", "d"}) {
        cache.Insert(url, Picture(1, 1));
    }
    // Room for 8 / 4 = 2 pictures, so the two oldest go without waiting for an insert. The next
    // call keeps the bytes and lets the count of 1 decide.
    cache.SetLimits({.maxCount = 5, .maxBytes = 8});
    EXPECT_EQ(Kept(cache, {"a", "b", "c", "d"}), (std::vector<std::string>{"c", "d"}));
    cache.SetLimits({.maxCount = 1, .maxBytes = 8});
    EXPECT_EQ(Kept(cache, {"a", "b", "c", "d"}), std::vector<std::string>{"d"});
}
