/*
 * Shows a toast made of a text line and a background, then follows its position, alpha and active
 * flags through game time. SetUp wires both children, leaves them hidden and runs one frame; a
 * test then calls Show and advances with Quarters. The toast holds for 0.5 s, rises and fades over
 * ShowTime, and finally hides both objects and moves them back. With ShowTime 1 it ends 1.5 s
 * after Show.
 */
#include "client/ui/tips_view.h"

#include <gtest/gtest.h>

#include "support/world_fixture.h"

namespace {

// A toast with ShowTime 1, stepped in quarter seconds so that game time adds up exactly.
struct TipsViewTest : ::testing::Test {
    test::WorldFixture world;
    engine::GameObject& root = world->CreateObject("tips");
    engine::GameObject& line = root.CreateChild("line");
    engine::GameObject& bg = root.CreateChild("bg");
    TipsView* tips = nullptr;

    void SetUp() override {
        {
            // References, ShowTime and the inactive flags are all set before the batch closes, so
            // the view and its children are set up together.
            engine::World::CreationBatch batch(*world);
            tips = &root.AddComponent<TipsView>();
            tips->TipsText = engine::Ref<engine::Text>(line.AddComponent<engine::Text>());
            tips->Bg = engine::Ref<engine::Image>(bg.AddComponent<engine::Image>());
            tips->ShowTime = 1;
            line.SetActive(false);
            bg.SetActive(false);
        }
        Quarters(1);
    }

    void Quarters(int count) { world.Steps(count, 0.25); }
    float LineAlpha() const { return tips->TipsText->GetColor().a; }
    float BgAlpha() const { return tips->Bg->GetColor().a; }
};

}  // namespace

TEST_F(TipsViewTest, HoldsHalfASecondThenRisesAndFadesThenHides) {
    tips->Show("金币不足");
    // A Show during a running toast is ignored, not queued: the text stays the first one, and
    // nothing follows when the toast ends.
    tips->Show("dropped");
    EXPECT_TRUE(line.ActiveSelf());
    EXPECT_TRUE(bg.ActiveSelf());
    EXPECT_EQ(tips->TipsText->Value(), "金币不足");
    EXPECT_EQ(tips->TipsText->GetColor(), (engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(tips->Bg->GetColor(), (engine::Color{1, 1, 1, 1}));

    Quarters(2);  // 0.5 s
    EXPECT_FLOAT_EQ(line.Transform().localPosition.y, 0);
    EXPECT_FLOAT_EQ(LineAlpha(), 1);
    EXPECT_FLOAT_EQ(BgAlpha(), 1);

    Quarters(2);  // 1.0 s
    // Half of the one-second rise has passed after the 0.5 s hold, which gives 60 units up and
    // alpha 0.5.
    EXPECT_FLOAT_EQ(line.Transform().localPosition.y, 60);
    EXPECT_FLOAT_EQ(bg.Transform().localPosition.y, 60);
    EXPECT_FLOAT_EQ(LineAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(BgAlpha(), 0.5f);
    EXPECT_EQ(tips->Bg->GetColor().r, 1) << "colour kept, only alpha fades";
    EXPECT_EQ(tips->TipsText->Value(), "金币不足");

    Quarters(2);  // 1.5 s
    EXPECT_FALSE(line.ActiveSelf());
    EXPECT_FALSE(bg.ActiveSelf());
    EXPECT_EQ(line.Transform().localPosition, (engine::Vector3{}));
    EXPECT_EQ(bg.Transform().localPosition, (engine::Vector3{}));
    EXPECT_FALSE(tips->IsShowing());

    // Once the toast has ended, Show is accepted again.
    tips->Show("again");
    EXPECT_EQ(tips->TipsText->Value(), "again");
    EXPECT_TRUE(line.ActiveSelf());
}

TEST_F(TipsViewTest, StartsFromTheGivenPositionAndColour) {
    bg.Transform().localPosition = {5, 5, 0};
    tips->Show("x", {10, 20, 0}, {1, 0, 0, 1});
    EXPECT_EQ(line.Transform().localPosition, (engine::Vector3{10, 20, 0}));
    EXPECT_EQ(bg.Transform().localPosition, (engine::Vector3{5, 5, 0})) << "only the line moves";
    Quarters(4);
    EXPECT_EQ(line.Transform().localPosition, (engine::Vector3{10, 80, 0}));
    // The background leaves its own place when the rise begins and takes the line's position: the
    // start (10, 20) plus 60 at the halfway point gives (10, 80) for both.
    EXPECT_EQ(bg.Transform().localPosition, (engine::Vector3{10, 80, 0}));
    EXPECT_EQ(tips->TipsText->GetColor(), (engine::Color{1, 0, 0, 0.5f}));
}

TEST_F(TipsViewTest, DestructionStopsTheToast) {
    tips->Show("x");
    EXPECT_TRUE(tips->IsSequenceRunning("ShowTips"));
    EXPECT_EQ(TipsView::Instance().Get(), tips);
    world->Destroy(*tips);
    // Two seconds is past the 1.5 s a toast lasts, so an orphaned sequence would have faded and
    // hidden the line by now.
    Quarters(8);
    EXPECT_FALSE(TipsView::Instance());
    EXPECT_TRUE(line.ActiveSelf()) << "never reached its end";
    EXPECT_FLOAT_EQ(line.GetComponent<engine::Text>()->GetColor().a, 1);
}
