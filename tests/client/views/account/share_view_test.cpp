// Sharing through the game's template and the scripted host: the view closes before the host is
// asked, the host gets the share type with the player's id, then the channel report.
#include "client/views/account/share_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/client/views/account/side_screen_session.h"

namespace {

using ::testing::ElementsAre;

constexpr const char* kContent = "canvas/ui_share/frame/content";

struct ShareViewTest : ::testing::Test, side_test::SideSession {
    void SetUp() override { game.LogIn(); }

    /// Opens the share view over the feed-ad view, whose re-entry shows in the host calls.
    void OpenOverFeedView() {
        Manager().ShowUI("ui_feed");
        Manager().Show<ShareView>();
        game.Step();
        game.Host().Clear();
    }
    std::vector<host::HostCall> Calls() { return game.Host().Calls(); }
    std::string Json() { return R"({"playerId":")" + GetPlayer().PlayerId() + R"("})"; }
};

TEST_F(ShareViewTest, TheTimelineShareClosesTheViewThenSharesTypeTwoThenReports) {
    OpenOverFeedView();
    game.Pass(0.5);
    game.Screenshot("ui_share");
    game.Tap(std::string(kContent) + "/pyq");
    EXPECT_FALSE(Active("canvas/ui_share"));
    EXPECT_TRUE(Active("canvas/ui_feed"));
    EXPECT_THAT(Calls(), ElementsAre(host::HostCall{"showFeedAd", {}},
                                     host::HostCall{"share", {std::int32_t{2}, Json()}},
                                     host::HostCall{"upShare", {std::string("TimeLine")}}));
    EXPECT_EQ(MissingKeys(), 0);
}

TEST_F(ShareViewTest, TheFriendShareSharesTypeOneAndReportsWx) {
    OpenOverFeedView();
    game.Tap(std::string(kContent) + "/wx");
    EXPECT_THAT(Calls(), ElementsAre(host::HostCall{"showFeedAd", {}},
                                     host::HostCall{"share", {std::int32_t{1}, Json()}},
                                     host::HostCall{"upShare", {std::string("Wx")}}));
}

TEST_F(ShareViewTest, CloseAndTheShadeCloseWithoutSharing) {
    for (const char* path : {"canvas/ui_share/frame/close", "canvas/ui_share"}) {
        Manager().Show<ShareView>();
        game.Step();
        game.Host().Clear();
        // The shade is tapped beside the dialog, the close button in its place.
        if (std::string(path) == "canvas/ui_share") {
            World().Pointer().Click({0, -560});
            game.Step();
        } else {
            game.Tap(path);
        }
        EXPECT_FALSE(Manager().ShowingUI()) << path;
        EXPECT_TRUE(Calls().empty()) << path;
    }
}

TEST_F(ShareViewTest, ATapOnTheDialogItselfKeepsItOpen) {
    Manager().Show<ShareView>();
    game.Step();
    game.Host().Clear();
    for (const char* part : {"/slogan", "/pocket", "/desc"}) {
        const engine::Vector3 at = Object(std::string(kContent) + part).WorldPosition();
        World().Pointer().Click({at.x, at.y});
        game.Step();
        EXPECT_TRUE(Active("canvas/ui_share")) << part;
    }
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
