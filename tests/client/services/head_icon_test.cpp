/*
 * Drives HeadIcon against a local HTTP server and checks which avatar requests are answered, in
 * what order and frame, and from the network or the cache. A test queues addresses with Ask, then
 * steps the world until the handlers have recorded enough answers. Server request counts tell
 * downloads from cache hits, and the world's log shows failures, since a failed request calls no
 * handler. Pictures that are broken, too large or slow each have their own route.
 */
#include "client/services/head_icon.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/http/http_client.h"
#include "engine/ui/image_decode.h"
#include "support/http_test_server.h"
#include "support/picture_bytes.h"
#include "support/slow_body.h"
#include "support/world_fixture.h"

namespace {

// A file that cannot be opened gives an empty string, not an error, so SetUp checks the main
// picture before serving it.
std::string ImageFixture(const std::string& name) {
    std::ifstream in(std::string(IDLETOWER_TEST_FIXTURES) + "/images/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One handler call. frame is the world's frame count at that moment, which lets tests tell answers
// in the same frame from answers in successive ones.
struct Answer {
    std::string url;
    engine::TextureSprite sprite;
    std::uint64_t frame;
};

// Pictures on 127.0.0.1: "/jpeg96" is a 4x3 JPEG, a few paths fail, and every other path
// ending in "96" is the 2x1 PNG. "/slow96" trickles out that PNG followed by zeros, three
// megabytes in all: a picture that decodes, but over the avatar cap and under the transport's.
struct HeadIconTest : ::testing::Test {
    // Declared before the server because the "/slow96" handler uses it: members are destroyed in
    // reverse order, so the server goes first.
    test::SlowBody slow{ImageFixture("red_blue_2x1.png"), 3 * 1024 * 1024};
    // The server outlives the world, whose HTTP client then closes its kept-alive connections
    // before the server stops.
    test::HttpTestServer server;
    test::WorldFixture world;
    HeadIcon* icons = nullptr;
    std::vector<Answer> answers;
    // Highest number of requests in flight seen after a frame; StepUntil updates it.
    int maxInFlight = 0;

    void SetUp() override {
        const std::string png = ImageFixture("red_blue_2x1.png");
        ASSERT_FALSE(png.empty());
        server.Routes().Get("/missing96", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
        });
        server.Routes().Get("/text96", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>not a picture</html>", "text/html");
        });
        const std::string jpeg = ImageFixture("green_4x3.jpg");
        server.Routes().Get("/jpeg96", [jpeg](const httplib::Request&, httplib::Response& res) {
            res.set_content(jpeg, "image/jpeg");
        });
        const std::string cut = ImageFixture("truncated.png");
        server.Routes().Get("/cut96", [cut](const httplib::Request&, httplib::Response& res) {
            res.set_content(cut, "image/png");
        });
        server.Routes().Get("/slow96", [this](const httplib::Request&, httplib::Response& res) {
            slow.Serve(res);
        });
        // At four bytes a pixel, 20000x20000 would decode to 1.6 billion bytes, so an attempt to
        // decode it would show clearly in the memory measurement.
        const std::string bomb = test::BlackPng(20000, 20000);
        server.Routes().Get("/bomb96", [bomb](const httplib::Request&, httplib::Response& res) {
            res.set_content(bomb, "image/png");
        });
        const std::string hugeJpeg = test::JpegHeaderOnly(20000, 20000);
        server.Routes().Get("/hugejpeg96",
                            [hugeJpeg](const httplib::Request&, httplib::Response& res) {
                                res.set_content(hugeJpeg, "image/jpeg");
                            });
        // Has to be registered last: the server takes the first route that matches, and this
        // pattern would also match "/missing96" and the other special paths.
        server.Routes().Get(R"(/.*96)", [png](const httplib::Request&, httplib::Response& res) {
            res.set_content(png, "image/png");
        });
        server.Start();
        icons = &world->CreateObject("icons").AddComponent<HeadIcon>();
        world.Step();
    }

    // The handler captures the fixture, so it may run in a later frame, after Ask has returned.
    HeadIcon::Handler Recorder() {
        return [this](const std::string& url, const engine::TextureSprite& sprite) {
            answers.push_back({url, sprite, world->GetTime().FrameCount()});
        };
    }

    // The path goes in without the "96" that HeadIcon appends: Ask("/a") requests "/a96", and the
    // answer carries that longer address.
    void Ask(const std::string& path) { icons->GetIcon(server.Url(path), Recorder()); }

    // Frames until `done`; the wall-clock limit only keeps a broken transport from hanging.
    void StepUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << "gave up waiting";
            world.Step();
            // Sampled once after each frame, so overlapping downloads show up as a value above
            // one.
            maxInFlight = std::max(maxInFlight, world->Http().InFlightCount());
            // A short pause gives the server and transport threads time to move between frames.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    // Stops at the first frame with enough answers. A test that must rule out further ones has to
    // keep stepping, as the empty address test does.
    void StepUntilAnswers(std::size_t count) {
        StepUntil([&] { return answers.size() >= count; });
    }

    std::vector<std::string> AnsweredUrls() const {
        std::vector<std::string> urls;
        for (const auto& answer : answers) {
            urls.push_back(answer.url);
        }
        return urls;
    }
};

}  // namespace

TEST_F(HeadIconTest, AnswersInRequestOrderOneDownloadAtATimeWithTheSuffixedAddress) {
    Ask("/a");
    Ask("/b");
    Ask("/c");
    EXPECT_TRUE(answers.empty()) << "never answered inside GetIcon";
    StepUntilAnswers(3);
    EXPECT_EQ(AnsweredUrls(), (std::vector<std::string>{server.Url("/a96"), server.Url("/b96"),
                                                        server.Url("/c96")}));
    // Three requests were queued together, so a peak of one shows that each waited for the one
    // before.
    EXPECT_EQ(maxInFlight, 1);
    EXPECT_EQ(server.RequestCount(), 3);
}

TEST_F(HeadIconTest, MakesWholeTextureSpritesFromPngAndJpegWithThePivotAtTheBottomLeft) {
    Ask("/me");
    StepUntilAnswers(1);
    const engine::TextureSprite& sprite = answers[0].sprite;
    ASSERT_TRUE(sprite.texture);
    EXPECT_EQ(sprite.texture->width, 2);
    EXPECT_EQ(sprite.texture->height, 1);
    // RGBA bytes, left pixel first: opaque red, then blue with alpha 128, so partial transparency
    // survives decoding.
    EXPECT_EQ(sprite.texture->pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
    EXPECT_EQ(sprite.rect, (engine::Rect{0, 0, 2, 1}));
    EXPECT_EQ(sprite.pivot, (engine::Vector2{0, 0}));

    Ask("/jpeg");
    StepUntilAnswers(2);
    const engine::TextureSprite& photo = answers[1].sprite;
    ASSERT_TRUE(photo.texture);
    EXPECT_EQ(photo.rect, (engine::Rect{0, 0, 4, 3}));
    // Asserted before the pixel reads below, which need at least four bytes; a 4x3 picture has 48.
    ASSERT_EQ(photo.texture->pixels.size(), 4u * 3u * 4u);
    // Lossy, so near the colour it was saved with: (40, 200, 80), opaque.
    const auto* pixel = photo.texture->pixels.data();
    EXPECT_NEAR(pixel[0], 40, 8);
    EXPECT_NEAR(pixel[1], 200, 8);
    EXPECT_NEAR(pixel[2], 80, 8);
    EXPECT_EQ(pixel[3], 255);
}

// Both requests are queued before the picture exists. The first downloads it and the second finds
// it in the cache when its turn comes, still in the same frame. Once the picture is cached, two
// more requests take two frames.
TEST_F(HeadIconTest, TheSameAddressDownloadsOnceAndCacheAnswersComeOnePerLaterFrame) {
    Ask("/same");
    Ask("/same");
    StepUntilAnswers(2);
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(answers[1].frame, answers[0].frame) << "the next request starts as one ends";
    EXPECT_EQ(answers[1].sprite.texture, answers[0].sprite.texture);

    answers.clear();
    Ask("/same");
    Ask("/same");
    EXPECT_TRUE(answers.empty()) << "a cached picture is still answered in a later frame";
    world.Step();
    ASSERT_EQ(answers.size(), 1u);
    world.Step();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].frame, answers[0].frame + 1);
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(icons->CachedCount(), 1u);
}

// Each failing address is followed by a good one. The queue runs in order, so once "/after" is
// answered the failure has been dealt with, and a single recorded answer shows that its handler
// was not called.
TEST_F(HeadIconTest, AFailedDownloadLogsCallsNothingAndLetsTheNextOneRun) {
    const test::RefusingPort refusing;
    // An empty logLine means the wording is not fixed here; the case then just expects one error
    // containing "error:".
    const struct {
        std::string url;
        std::string logLine;
    } cases[] = {
        {server.Url("/missing"), "error:HTTP status 404"},
        {server.Url("/text"), "error:not a PNG or JPEG image"},
        {server.Url("/cut"), ""},  // the decoder's own reason
        {refusing.Url("/gone"), ""},
    };
    for (const auto& failing : cases) {
        SCOPED_TRACE(failing.url);
        answers.clear();
        // Cleared for each case so that the count of one covers this failure alone.
        world.log->Clear();
        icons->GetIcon(failing.url, Recorder());
        Ask("/after");
        StepUntilAnswers(1);
        EXPECT_EQ(AnsweredUrls(), std::vector<std::string>{server.Url("/after96")});
        if (failing.logLine.empty()) {
            EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Error, "error:"), 1);
        } else {
            EXPECT_EQ(world.log->Count(engine::LogLevel::Error, failing.logLine), 1);
        }
    }
    // Failed addresses are not remembered: asking again downloads again.
    const int before = server.RequestCount();
    answers.clear();
    Ask("/missing");
    Ask("/after");
    StepUntilAnswers(1);
    EXPECT_EQ(server.RequestCount(), before + 1) << "only /missing96; /after96 is cached";
}

TEST_F(HeadIconTest, AnEmptyAddressRequestsNothing) {
    icons->GetIcon("", Recorder());
    Ask("/a");
    StepUntilAnswers(1);
    // Extra frames give an unwanted late answer or request time to appear before the counts are
    // checked.
    world.Steps(3);
    EXPECT_EQ(AnsweredUrls(), std::vector<std::string>{server.Url("/a96")});
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Warning, "avatar address is empty"), 1);
}

// The peak of resident memory does not go down, so it is read before and after, and the growth is
// compared. Decoding either picture would take far more than the 64 MiB allowed, so staying below
// it shows the refusal came from the size in the header.
TEST_F(HeadIconTest, APictureOverThePixelBudgetIsAFailedDownloadRefusedBeforeDecoding) {
    const std::uint64_t peakBefore = test::PeakResidentBytes();
    for (const char* path : {"/bomb", "/hugejpeg"}) {
        SCOPED_TRACE(path);
        answers.clear();
        world.log->Clear();
        Ask(path);
        Ask("/after");
        StepUntilAnswers(1);
        EXPECT_EQ(AnsweredUrls(), std::vector<std::string>{server.Url("/after96")});
        EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Error, "error:"), 1);
        // Together with the total of one above, this shows that the budget message is the sole
        // error.
        EXPECT_EQ(
            world.log->CountContaining(engine::LogLevel::Error,
                                       "error:image of 20000x20000 pixels is over the budget of " +
                                           std::to_string(engine::kMaxImagePixels)),
            1);
    }
    EXPECT_LT(test::PeakResidentBytes() - peakBefore, 64u * 1024 * 1024);
    EXPECT_EQ(icons->CachedCount(), 1u) << "only /after96";
}

TEST_F(HeadIconTest, ABodyOverTheAvatarCapStopsTheDownloadAsItPassesTheCap) {
    // Guards the test itself: with a cap at or above the body's size, the download would end
    // normally and prove nothing.
    ASSERT_LT(HeadIcon::kMaxPictureBytes, slow.Total());
    Ask("/slow");
    Ask("/after");
    StepUntilAnswers(1);
    EXPECT_EQ(AnsweredUrls(), std::vector<std::string>{server.Url("/after96")});
    EXPECT_EQ(world.log->Count(engine::LogLevel::Error,
                               "error:answer body over " +
                                   std::to_string(HeadIcon::kMaxPictureBytes) + " bytes"),
              1);
    // The server notices the closed connection at its next piece or the one after.
    StepUntil([&] { return slow.Ended(); });
    EXPECT_FALSE(slow.Whole());
    // Data already on its way may go past the cap, so the bound is twice the cap rather than the
    // cap itself.
    EXPECT_LT(slow.Served(), 2 * HeadIcon::kMaxPictureBytes) << "the body was read on";
}

TEST_F(HeadIconTest, TheCacheLetsTheLeastRecentlyUsedGoByCountAndByBytes) {
    // Each 2x1 PNG is 8 bytes of texture, the 4x3 JPEG 48.
    const struct {
        const char* name;
        AvatarCache::Limits limits;
    } cases[] = {
        {"by count", {.maxCount = 2, .maxBytes = 1024}},
        {"by bytes", {.maxCount = 10, .maxBytes = 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Limits of zero leave no room for a picture, so what the previous case cached does not
        // count in this one.
        icons->SetCacheLimits({.maxCount = 0, .maxBytes = 0});
        icons->SetCacheLimits(c.limits);
        // Different prefixes keep the addresses of the two cases apart, so neither can hit a
        // picture the other downloaded.
        const std::string prefix = std::string("/") + (c.limits.maxCount == 2 ? "n" : "b");
        // Returns how many server requests the names caused; zero means each was answered from the
        // cache.
        auto downloadsFor = [&](const std::vector<std::string>& names) {
            answers.clear();
            const int before = server.RequestCount();
            for (const std::string& name : names) {
                Ask(prefix + name);
            }
            StepUntilAnswers(names.size());
            return server.RequestCount() - before;
        };
        // With room for two, a, b, c leaves b and c. Asking for b then c makes b the older, so a
        // pushes out b and leaves c and a. Then c is a hit, and b downloads again. Two pictures of
        // 8 bytes fill the 16 byte limit, so both cases take the same path.
        EXPECT_EQ(downloadsFor({"a", "b", "c"}), 3);
        EXPECT_EQ(icons->CachedCount(), 2u);
        EXPECT_EQ(icons->CachedBytes(), 16u);
        EXPECT_EQ(downloadsFor({"b", "c"}), 0) << "the two most recent stay";
        EXPECT_EQ(downloadsFor({"a"}), 1) << "the oldest went and comes again";
        EXPECT_EQ(downloadsFor({"c", "b"}), 1) << "a pushed out b, used before c";
        EXPECT_LE(icons->CachedCount(), 2u);
        EXPECT_LE(icons->CachedBytes(), 16u);
    }
    // A picture bigger than the byte limit alone is answered but not kept.
    answers.clear();
    // The JPEG's 48 bytes exceed the 16 byte limit, so the second request finds nothing cached and
    // downloads again.
    const int before = server.RequestCount();
    Ask("/jpeg");
    Ask("/jpeg");
    StepUntilAnswers(2);
    EXPECT_EQ(server.RequestCount(), before + 2);
    EXPECT_LE(icons->CachedBytes(), 16u);
}

TEST_F(HeadIconTest, TheDefaultCacheHoldsARankingPageAndStaysBounded) {
    EXPECT_GE(HeadIcon::kCacheLimits.maxCount, 52u) << "50 entries, the player, a receiver";
    // Four bytes a pixel: even a picture at the full pixel budget fits in the cache by itself.
    EXPECT_GE(HeadIcon::kCacheLimits.maxBytes, engine::kMaxImagePixels * 4);
    // One more than the cache holds. These pictures take 8 bytes each, so the count limit is what
    // pushes the first one out.
    const int count = static_cast<int>(HeadIcon::kCacheLimits.maxCount) + 1;
    for (int i = 0; i < count; ++i) {
        Ask("/r" + std::to_string(i));
    }
    StepUntilAnswers(static_cast<std::size_t>(count));
    EXPECT_EQ(icons->CachedCount(), HeadIcon::kCacheLimits.maxCount);
    answers.clear();
    const int before = server.RequestCount();
    Ask("/r0");
    StepUntilAnswers(1);
    EXPECT_EQ(server.RequestCount(), before + 1) << "the first went for the last";
}
