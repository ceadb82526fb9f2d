// The settings through the game's template: the sound switch (its looks, its click, the stored
// value and its life across runs) and the player's id.
#include "client/views/account/setting_view.h"

#include <gtest/gtest.h>

#include "engine/store/key_value_store.h"
#include "tests/client/views/account/side_screen_session.h"

namespace {

constexpr const char* kSound = "canvas/ui_setting/frame/content/sound";

struct SettingViewTest : ::testing::Test, side_test::SideSession {
    void SetUp() override { game.LogIn(); }

    SettingView& Settings() { return View<SettingView>("ui_setting"); }
    void Open() {
        Manager().Show<SettingView>();
        game.Step();
    }
    /// Which looks show: on-selected, on-normal, off-selected, off-normal.
    std::string Looks() {
        std::string looks;
        for (const char* look : {"/on/selected", "/on/normal", "/off/selected", "/off/normal"}) {
            looks += Active(std::string(kSound) + look) ? "1" : "0";
        }
        return looks;
    }
    engine::KeyValueStore& Store() { return game.Engine().Store(); }
    /// Taps a switch button; the sounds it started are counted before they can end.
    int TapCountingSounds(const char* button) {
        game.Pass(1.0);  // earlier sounds end
        EXPECT_TRUE(World().Click(std::string(kSound) + button)) << button;
        const int sounding = Sounding();
        game.Step();
        return sounding;
    }
};

TEST_F(SettingViewTest, TheSwitchShowsTheStoredStateAndTheId) {
    Open();
    EXPECT_TRUE(Settings().SoundOn());
    EXPECT_EQ(Looks(), "1001");
    EXPECT_EQ(Label("canvas/ui_setting/frame/content/id/value"), GetPlayer().PlayerId());
    EXPECT_FALSE(GetPlayer().PlayerId().empty());
    game.Pass(0.5);
    game.Screenshot("ui_setting");
    EXPECT_EQ(MissingKeys(), 0);
}

TEST_F(SettingViewTest, OnWhileOnChangesNothingAndMakesNoSound) {
    Open();
    EXPECT_EQ(TapCountingSounds("/on"), 0) << "not even a button click";
    EXPECT_EQ(Looks(), "1001");
    EXPECT_FALSE(Store().HasKey(AudioManager::kSoundKey)) << "nothing stored";
    EXPECT_EQ(AudioManager::Instance()->GetSoundInfo(), 0);
    // The other buttons keep the view manager's click.
    game.Pass(1.0);
    ASSERT_TRUE(World().Click("canvas/ui_setting/frame/close"));
    EXPECT_EQ(Sounding(), 1);
}

TEST_F(SettingViewTest, OffClicksOnceThenMutesAndStoresOne) {
    Open();
    EXPECT_EQ(TapCountingSounds("/off"), 1) << "one click, before the mute";
    EXPECT_FALSE(Settings().SoundOn());
    EXPECT_EQ(Looks(), "0110");
    EXPECT_EQ(Store().GetInt(AudioManager::kSoundKey, -1), 1);
    EXPECT_EQ(AudioManager::Instance()->GetSoundInfo(), 1);

    // Muted: neither a second Off nor any other sound plays.
    EXPECT_EQ(TapCountingSounds("/off"), 0);
    AudioManager::Instance()->PlayAudio("collect");
    EXPECT_EQ(Sounding(), 0);

    // On again, silently; the store holds 0.
    EXPECT_EQ(TapCountingSounds("/on"), 0);
    EXPECT_EQ(Looks(), "1001");
    EXPECT_EQ(Store().GetInt(AudioManager::kSoundKey, -1), 0);
    game.Pass(1.0);
    AudioManager::Instance()->PlayAudio("collect");
    EXPECT_EQ(Sounding(), 1);
}

TEST_F(SettingViewTest, TheSwitchOffLastsIntoTheNextRun) {
    Open();
    game.Tap(std::string(kSound) + "/off");
    game.Tap("canvas/ui_setting/frame/close");
    EXPECT_FALSE(Manager().ShowingUI());

    game.Restart();
    EXPECT_EQ(game.Scene(), "main");
    EXPECT_EQ(AudioManager::Instance()->GetSoundInfo(), 1);
    Open();
    EXPECT_FALSE(Settings().SoundOn());
    EXPECT_EQ(Looks(), "0110");
    AudioManager::Instance()->PlayAudio("click");
    EXPECT_EQ(Sounding(), 0);
}

}  // namespace
