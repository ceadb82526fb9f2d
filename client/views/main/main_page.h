// The controller of the main screen. Each frame it rewrites the HUD from the economy model,
// brings in a new building whenever the player's level changed (show clip, then the break clip
// after a failed level-up), opens the level-up or failure reward dialog once no view is open,
// pops one coin for every frame in which production cycles completed, recomputes the hints,
// takes at most one queued request failure (action 1: a toast of its message, action 2: back to
// the start screen, anything else dropped), returns to the start screen when the reload time is
// over, and refreshes the bonus labels and the flying boxes once per accumulated second of game
// time. Buttons start collecting, levelling up (not while the last level-up's reward dialog is
// still to open: the server owes one such reward at a time), the gold clicks (every eighth tap
// asks the server for gold; a cool-down shade may follow), the five timed bonuses and the side
// screens.
//
// The scene data binds the fields below by name. Every element is optional in the sense that an
// unbound one is skipped without a crash, but the screen is only complete with all of them. The
// page expects the model to be initialised (a logged-in player) before it is created; without a
// player it shows nothing and logs once.
//
// Bonus requests show Mask until their answer or failure; the rain also releases it when the
// host answers the rain video with "Fail", as no request follows then. A flying box is held back
// only while its claim is out; until then, and after a claim that failed, it is due as its
// timer says.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/net/server_call.h"
#include "client/ui/bar_filler.h"
#include "client/ui/building_controller.h"
#include "client/ui/play_once.h"
#include "client/ui/text_filler.h"
#include "client/ui/views/ui_manager.h"
#include "engine/animation/particle_system.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/sequence.h"
#include "engine/text/value.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite_asset.h"
#include "engine/ui/text.h"
#include "wire/building_records.h"
#include "wire/reward_records.h"
#include "wire/status_records.h"

class Player;
class flyReward;

class MainPage : public engine::Component {
  public:
    enum class RewardType : std::int32_t { Levelup = 0, Break = 1, None = 2 };

    /// Names of the two timed sequences, for stopping them by name.
    static constexpr char kGoldCDSequence[] = "GoldCD";
    static constexpr char kGoldTextSequence[] = "PlayGoldText";
    /// Start and end height of the floating gold text.
    static constexpr float kGoldTextFrom = 100;
    static constexpr float kGoldTextTo = 180;

    // HUD.
    engine::Ref<TextFiller> PlayerGold;
    engine::Ref<TextFiller> Level;
    engine::Ref<TextFiller> NextLevel;
    engine::Ref<TextFiller> BuildingGold;
    engine::Ref<TextFiller> BuildingLimit;
    engine::Ref<BarFiller> BuildingProcess;
    engine::Ref<BarFiller> GoldProcess;
    engine::Ref<engine::Text> CurrentMoney;
    /// One label per digit of yesterday's income of one building.
    std::vector<engine::Ref<engine::Text>> TodayPerMoney;
    engine::Ref<engine::Image> Photo;

    // Buttons.
    engine::Ref<engine::Button> Collect;
    engine::Ref<engine::Button> LevelUp;
    engine::Ref<engine::Button> GetGold;
    engine::Ref<engine::Button> RedPokectDeatil;
    engine::Ref<engine::Button> RankBtn;
    engine::Ref<engine::Button> BuildingInfo;
    engine::Ref<engine::Button> Strategy;
    engine::Ref<engine::Button> UserCenter;
    engine::Ref<engine::Button> RedRain;
    engine::Ref<engine::Button> GetRedPocket;
    engine::Ref<engine::Button> ShakeShake;
    engine::Ref<engine::Button> InviteFriend;
    engine::Ref<engine::Button> OnLineBtn;
    /// The flying boxes; each object also carries a flyReward.
    engine::Ref<engine::Button> FlyMoney;
    engine::Ref<engine::Button> FlyRmb;

    // Coins and the building.
    /// One pop animation per coin slot (at least as many as Coins).
    std::vector<engine::Ref<PlayOnce>> PopAnimations;
    std::vector<engine::Ref<engine::GameObject>> Coins;
    /// Played whenever a coin joins the slots.
    engine::Ref<PlayOnce> AllCoins;
    /// Shown while every coin slot is filled.
    engine::Ref<engine::GameObject> Star;
    /// Falling coins of a collect; one is picked at random.
    std::vector<engine::Ref<PlayOnce>> FallAnimations;
    /// Parent of the building visual.
    engine::Ref<engine::GameObject> BuildingRoot;

    // Hints.
    engine::Ref<engine::GameObject> BuildingGuide;
    engine::Ref<engine::GameObject> LevelupGuide;
    engine::Ref<engine::GameObject> WithdrawGuide;
    engine::Ref<engine::GameObject> ShakeGuide;
    engine::Ref<engine::GameObject> RainGuide;
    engine::Ref<engine::GameObject> LevelPocketGuide;
    engine::Ref<engine::GameObject> OnlineGuide;

    // Gold clicks.
    /// The whole gold-click area; hidden for the day once its allowance is used up.
    engine::Ref<engine::GameObject> ClickGold;
    /// The cool-down shade over the gold button (a filled image).
    engine::Ref<engine::Image> GoldShadow;
    engine::Ref<engine::ParticleSystem> GoldPartial;
    /// Floating "+" text of a gold gift.
    engine::Ref<engine::Text> GetGoldText;
    /// Background shown during a tap streak.
    engine::Ref<engine::GameObject> GetGoldBg;
    /// Taps per gold request.
    std::int32_t ClickGoldLimit = 8;

    // Timed bonuses.
    engine::Ref<engine::Text> CountDownTime;
    engine::Ref<engine::Text> OnLineCountDownTime;
    engine::Ref<engine::GameObject> OnLineEffect;
    /// Online button pictures: 0 waiting or over, 1 ready.
    std::vector<engine::SpriteAsset> OnLineSp;
    engine::Ref<engine::Image> OnLineImage;
    engine::Ref<engine::Text> RedPocketLimitLv;
    /// Full-screen input blocker while a bonus request runs.
    engine::Ref<engine::GameObject> Mask;

    // Click handlers.
    void OnCollect();
    void OnLevelUp();
    void OnGold();
    void OnClickRedPocketDetail();
    void OnClickRankBtn();
    void OnBuildingInfo();
    void OnClickStrategy();
    void OnClickUserCenter();
    void OnClickInviteFriend();
    void OnClickRedRain();
    void OnClickGetRedPocket();
    void OnClickOnLine();
    void OnClickShake();
    void OnClickFlyMoney();
    void OnClickFlyRmb();

    // Answer handlers of the bonuses.
    void ClaimRedRain(const std::string& adId);
    void ReadRainInfo(const wire::RedPocketRainResp& rain);
    void ReadOnlineInfo(const wire::OnlieRewardResp& online);
    void ReadFlyMoneyInfo(const wire::GetFlyMoneyBoxRewardResp& box);
    void ClaimFlyRmb(const std::string& adId);
    void ReadFlyRmbInfo(const wire::GetFlyRedPocketRewardResp& box);

    void SetMaskStates(bool isShow);

    /// "hh:mm:ss" of whole seconds; the hours are not limited to 23.
    static std::string GetCountDownTime(std::int32_t second);

    // What the page is doing, for tests and tools.
    std::int32_t CoinCount() const { return _coinCount; }
    std::int32_t ClickCount() const { return _clickCount; }
    std::int32_t CurrentLevel() const { return _currentLevel; }
    bool CanLevelup() const { return _canLevelup; }
    RewardType PendingReward() const { return _reward; }
    BuildingController* CurrentBuilding() const { return _building.Get(); }
    /// A box's claim is out.
    bool FlyMoneyIsADing() const { return _flymoneyIsADing; }
    bool FlyRmbIsADing() const { return _flyrmbIsADing; }

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    // Core frame steps.
    void FillInfo();
    void BindTodayPerMoney();
    void LoadPhoto();
    void BindSound();
    void PlayClick();
    void UpdateBuilding();
    void UpdateReward();
    void UpdateAnimation();
    void OnCoinAdd();
    void UpdateNetworkError();
    void UpdateReload();
    void UpdateGuide();
    void MakeBuilding();

    // Gold clicks.
    void SendClickGold();
    void OnGoldAnswer(const wire::MainPage::GoldResp& gold);
    engine::Sequence PlayGoldText(float num);
    engine::Sequence GoldCD(float CDTime);

    // Timed bonuses.
    void SetRedPorketTime(float time);
    void UpdateOnLineAward(float time);
    void SetPocketStatus(const wire::LvUpRedPocketStatusInfo& statusInfo);
    void CheckFlyStates(float deltaTime);
    void ShowFlyReward(std::int32_t type);
    void OnShakeAnswer(const wire::ShakeResp& shake);
    void OnLvUpRedPocketAnswer(const wire::GetLvUpRedPocketResp& pocket);
    void SendFlyMoneyClaim();
    /// A box whose claim failed was not claimed: it is due again.
    void OnFlyMoneyClaimFailed();
    void OnFlyRmbClaimFailed();
    /// The player a claim's answer applies to; without one the answer is dropped and the
    /// screen released.
    Player* ClaimingPlayer(std::string_view id);
    /// A bonus claim that could not be sent releases the screen at once.
    void UnmaskUnlessSent(const CallHandle& claim);
    /// The failure handler of the claims that hold the screen: it releases it.
    void OnClaimFailed() { SetMaskStates(false); }

    void Listen(const engine::Ref<engine::Button>& button, std::function<void()> handler);
    void PlaySound(std::string_view name);
    /// Opens the view through the view manager; without one, an error line.
    template <class View, class... Parms>
    void ShowView(Parms&&... parms) {
        if (const auto& ui = UIManager::Instance()) {
            ui->Show<View>(std::forward<Parms>(parms)...);
        } else {
            NoViewManager(View::kViewName);
        }
    }
    void NoViewManager(std::string_view name);
    /// Back to the start screen, once.
    void Reload();
    /// A uniformly chosen index below count (count > 0).
    std::size_t RandomIndex(std::size_t count);
    flyReward* FlyBox(const engine::Ref<engine::Button>& box) const;
    /// The model's player, or null (logged once) before a login.
    Player* GetPlayer();

    bool _flyrmbIsADing = false;
    bool _flymoneyIsADing = false;
    float _flyTime = 0;
    // The two labels start due, so that they are filled in the first frame rather than a
    // second later.
    float _tempTime = 1;
    float _onLineTime = 1;
    std::int32_t _clickCount = 0;
    std::int32_t _coinCount = 0;
    std::int32_t _currentLevel = 0;
    engine::Ref<BuildingController> _building;
    bool _canLevelup = true;
    RewardType _reward = RewardType::None;
    bool _reportedNoPlayer = false;
    bool _reloading = false;
    // Its button handlers; they go with the page.
    std::vector<engine::ScopedListener> _clicks;
    std::minstd_rand _random{std::random_device{}()};
};
