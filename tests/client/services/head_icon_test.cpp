#include "client/services/head_icon.h"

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
#include "support/http_test_server.h"
#include "support/world_fixture.h"

namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(IDLETOWER_TEST_FIXTURES) + "/images/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Answer {
    std::string url;
    engine::TextureSprite sprite;
    std::uint64_t frame;
};

// Pictures on 127.0.0.1: "/jpeg96" is a 4x3 JPEG, a few paths fail, and every other path
// ending in "96" is the 2x1 PNG.
struct HeadIconTest : ::testing::Test {
    // The server outlives the world, whose HTTP client then closes its kept-alive connections
    // before the server stops.
    test::HttpTestServer server;
    test::WorldFixture world;
    HeadIcon* icons = nullptr;
    std::vector<Answer> answers;
    int maxInFlight = 0;

    void SetUp() override {
        const std::string png = Fixture("red_blue_2x1.png");
        ASSERT_FALSE(png.empty());
        server.Routes().Get("/missing96", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
        });
        server.Routes().Get("/text96", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>not a picture</html>", "text/html");
        });
        const std::string jpeg = Fixture("green_4x3.jpg");
        server.Routes().Get("/jpeg96", [jpeg](const httplib::Request&, httplib::Response& res) {
            res.set_content(jpeg, "image/jpeg");
        });
        const std::string cut = Fixture("truncated.png");
        server.Routes().Get("/cut96", [cut](const httplib::Request&, httplib::Response& res) {
            res.set_content(cut, "image/png");
        });
        server.Routes().Get(R"(/.*96)", [png](const httplib::Request&, httplib::Response& res) {
            res.set_content(png, "image/png");
        });
        server.Start();
        icons = &world->CreateObject("icons").AddComponent<HeadIcon>();
        world.Step();
    }

    HeadIcon::Handler Recorder() {
        return [this](const std::string& url, const engine::TextureSprite& sprite) {
            answers.push_back({url, sprite, world->GetTime().FrameCount()});
        };
    }

    void Ask(const std::string& path) { icons->GetIcon(server.Url(path), Recorder()); }

    // Frames until `done`; the wall-clock limit only keeps a broken transport from hanging.
    void StepUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << "gave up waiting";
            world.Step();
            maxInFlight = std::max(maxInFlight, world->Http().InFlightCount());
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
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
    EXPECT_EQ(sprite.texture->pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
    EXPECT_EQ(sprite.rect, (engine::Rect{0, 0, 2, 1}));
    EXPECT_EQ(sprite.pivot, (engine::Vector2{0, 0}));

    Ask("/jpeg");
    StepUntilAnswers(2);
    const engine::TextureSprite& photo = answers[1].sprite;
    ASSERT_TRUE(photo.texture);
    EXPECT_EQ(photo.rect, (engine::Rect{0, 0, 4, 3}));
    ASSERT_EQ(photo.texture->pixels.size(), 4u * 3u * 4u);
    // Lossy, so near the colour it was saved with: (40, 200, 80), opaque.
    const auto* pixel = photo.texture->pixels.data();
    EXPECT_NEAR(pixel[0], 40, 8);
    EXPECT_NEAR(pixel[1], 200, 8);
    EXPECT_NEAR(pixel[2], 80, 8);
    EXPECT_EQ(pixel[3], 255);
}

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

TEST_F(HeadIconTest, AFailedDownloadLogsCallsNothingAndLetsTheNextOneRun) {
    const test::RefusingPort refusing;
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
    world.Steps(3);
    EXPECT_EQ(AnsweredUrls(), std::vector<std::string>{server.Url("/a96")});
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Warning, "avatar address is empty"), 1);
}
