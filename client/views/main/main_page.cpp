/*
 * Wires up the main screen's buttons, keeps its labels current and runs the ordered steps of each
 * frame. Awake connects handlers and resets state, Start does the one-time fill that needs a
 * player, and Update repeats the refresh from the model. A queued network error or an expired
 * reload time leads to Reload, which sets _reloading; Update checks that flag and does no more
 * work once it is set. Most steps look up the model or a service afresh and skip their work when
 * it is absent.
 */
#include "client/views/main/main_page.h"

#include <utility>

#include "client/app/scene_loader.h"
#include "client/model/model.h"
#include "client/net/network.h"
#include "client/services/audio_manager.h"
#include "client/services/format_utils.h"
#include "client/services/head_icon.h"
#include "client/ui/fly_reward.h"
#include "client/ui/tips_view.h"
#include "client/ui/view_text.h"
#include "client/ui/views/ui_manager.h"
#include "client/views/account/building_info_view.h"
#include "client/views/account/rank_view.h"
#include "client/views/account/rule_type.h"
#include "client/views/account/rule_view.h"
#include "client/views/account/share_view.h"
#include "client/views/account/user_center_view.h"
#include "client/views/dialogs/red_pocket_detail_view.h"
#include "client/views/main/main_page_text.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

// The scene data binds fields by these strings, so they must match it exactly as spelled here;
// changing one alone would leave its field unbound.
void MainPage::Reflect(engine::FieldVisitor& fields) {
    fields.Field("PlayerGold", PlayerGold);
    fields.Field("Level", Level);
    fields.Field("NextLevel", NextLevel);
    fields.Field("BuildingGold", BuildingGold);
    fields.Field("BuildingLimit", BuildingLimit);
    fields.Field("BuildingProcess", BuildingProcess);
    fields.Field("GoldProcess", GoldProcess);
    fields.Field("Collect", Collect);
    fields.Field("LevelUp", LevelUp);
    fields.Field("GetGold", GetGold);
    fields.Field("RedPokectDeatil", RedPokectDeatil);
    fields.Field("RankBtn", RankBtn);
    fields.Field("BuildingInfo", BuildingInfo);
    fields.Field("Strategy", Strategy);
    fields.Field("UserCenter", UserCenter);
    fields.Field("RedRain", RedRain);
    fields.Field("GetRedPocket", GetRedPocket);
    fields.Field("ShakeShake", ShakeShake);
    fields.Field("InviteFriend", InviteFriend);
    fields.Field("GoldShadow", GoldShadow);
    fields.Field("PopAnimations", PopAnimations);
    fields.Field("Coins", Coins);
    fields.Field("AllCoins", AllCoins);
    fields.Field("Star", Star);
    fields.Field("FallAnimations", FallAnimations);
    fields.Field("BuildingGuide", BuildingGuide);
    fields.Field("LevelupGuide", LevelupGuide);
    fields.Field("WithdrawGuide", WithdrawGuide);
    fields.Field("ShakeGuide", ShakeGuide);
    fields.Field("RainGuide", RainGuide);
    fields.Field("LevelPocketGuide", LevelPocketGuide);
    fields.Field("OnlineGuide", OnlineGuide);
    fields.Field("BuildingRoot", BuildingRoot);
    fields.Field("ClickGold", ClickGold);
    fields.Field("GoldPartial", GoldPartial);
    fields.Field("TodayPerMoney", TodayPerMoney);
    fields.Field("CountDownTime", CountDownTime);
    fields.Field("OnLineCountDownTime", OnLineCountDownTime);
    fields.Field("OnLineBtn", OnLineBtn);
    fields.Field("OnLineEffect", OnLineEffect);
    fields.Field("OnLineSp", OnLineSp);
    fields.Field("OnLineImage", OnLineImage);
    fields.Field("RedPocketLimitLv", RedPocketLimitLv);
    fields.Field("CurrentMoney", CurrentMoney);
    fields.Field("GetGoldText", GetGoldText);
    fields.Field("GetGoldBg", GetGoldBg);
    fields.Field("Mask", Mask);
    fields.Field("Photo", Photo);
    fields.Field("FlyMoney", FlyMoney);
    fields.Field("FlyRmb", FlyRmb);
    fields.Field("ClickGoldLimit", ClickGoldLimit);
}

// Reads neither the model nor the player; whatever depends on them waits for Start.
void MainPage::Awake() {
    Listen(Collect, [this] { OnCollect(); });
    Listen(LevelUp, [this] { OnLevelUp(); });
    Listen(GetGold, [this] { OnGold(); });
    Listen(RedPokectDeatil, [this] { OnClickRedPocketDetail(); });
    Listen(RankBtn, [this] { OnClickRankBtn(); });
    Listen(BuildingInfo, [this] { OnBuildingInfo(); });
    Listen(Strategy, [this] { OnClickStrategy(); });
    Listen(UserCenter, [this] { OnClickUserCenter(); });
    Listen(RedRain, [this] { OnClickRedRain(); });
    Listen(GetRedPocket, [this] { OnClickGetRedPocket(); });
    Listen(OnLineBtn, [this] { OnClickOnLine(); });
    Listen(ShakeShake, [this] { OnClickShake(); });
    Listen(InviteFriend, [this] { OnClickInviteFriend(); });
    Listen(FlyMoney, [this] { OnClickFlyMoney(); });
    Listen(FlyRmb, [this] { OnClickFlyRmb(); });
    _coinCount = 0;
    _clickCount = 0;
    // Gives buttons bound above a second listener, so one tap both runs the action and plays the
    // click.
    BindSound();
    _canLevelup = true;
    _reward = RewardType::None;
    SetShown(BuildingGuide, false);
    SetShown(LevelupGuide, false);
    SetShown(GetGoldBg, false);
    SetMaskStates(false);
}

void MainPage::Start() {
    Player* player = GetPlayer();
    if (!player) {
        return;
    }
    FillInfo();
    if (GoldProcess) {
        GoldProcess->Fill(0);
    }
    // Sets the level that later frames compare against. Left at its initial 0, the player's
    // existing level would look like a change.
    _currentLevel = player->Level();
    MakeBuilding();
    if (player->TodayGetGoldisOver()) {
        SetShown(ClickGold, false);
    }
    BindTodayPerMoney();
    SetPocketStatus(player->LvUpRedPocketStatus());
    LoadPhoto();
}

void MainPage::Update() {
    // Once the way back to the start screen is taken, the page only waits to be destroyed.
    if (_reloading || !GetPlayer()) {
        return;
    }
    const float deltaTime = GetTime().DeltaTime();
    FillInfo();
    UpdateBuilding();
    UpdateReward();
    UpdateAnimation();
    UpdateGuide();
    UpdateNetworkError();
    UpdateReload();
    // Either of the two steps before may have started the reload, in which case the timed bonuses
    // are not advanced in this frame.
    if (_reloading) {
        return;
    }
    SetRedPorketTime(deltaTime);
    UpdateOnLineAward(deltaTime);
    SetPocketStatus(GetPlayer()->LvUpRedPocketStatus());
    CheckFlyStates(deltaTime);
}

void MainPage::OnDestroy() {
    StopSequence(kGoldCDSequence);
}

void MainPage::Listen(const engine::Ref<engine::Button>& button, std::function<void()> handler) {
    if (button) {
        // The handlers capture the page, so their connections are kept in _clicks, which goes when
        // the page does.
        _clicks.push_back(button->onClick.Connect(std::move(handler)));
    }
}

void MainPage::BindSound() {
    UIManager::Traverse(Owner(), [this](engine::GameObject& node) {
        auto* button = node.GetComponent<engine::Button>();
        // Reaches buttons in the page's object tree whether or not a field is bound to them.
        // Collect and GetGold are left out, so tapping them does not play the common click.
        if (!button || button == Collect.Get() || button == GetGold.Get()) {
            return;
        }
        Listen(engine::Ref<engine::Button>(button), [this] { PlayClick(); });
    });
}

void MainPage::PlayClick() {
    if (const auto& audio = AudioManager::Instance()) {
        audio->Click();
    }
}

void MainPage::PlaySound(std::string_view name) {
    if (const auto& audio = AudioManager::Instance()) {
        audio->PlayAudio(name);
    }
}

void MainPage::FillInfo() {
    const auto& model = Model::Instance();
    const Player* player = GetPlayer();
    const Building* building = model ? model->GetBuilding() : nullptr;
    // Player and building are both required: if either is missing, all labels keep their last text
    // instead of being partly rewritten.
    if (!player || !building) {
        return;
    }
    if (PlayerGold) {
        PlayerGold->Fill({FormatUtils::Money(player->Money())});
    }
    if (Level) {
        Level->Fill({player->Level()});
    }
    if (NextLevel) {
        NextLevel->Fill({FormatUtils::Money(building->LevelUp())});
    }
    if (BuildingGold) {
        BuildingGold->Fill({building->Gold()});
    }
    if (BuildingLimit) {
        BuildingLimit->Fill({building->Limit()});
    }
    if (BuildingProcess) {
        BuildingProcess->Fill(building->Process());
    }
    if (CurrentMoney) {
        CurrentMoney->SetValue(LocalizedFormat("money_rule", {FormatUtils::Rmb(player->Rmb())}));
    }
}

void MainPage::BindTodayPerMoney() {
    const Player* player = GetPlayer();
    if (!player) {
        return;
    }
    const std::string digits = IncomeDigits(player->OneBuildingYesterdayIncome());
    // Digits and labels advance together, and an unbound label still uses up its digit so that the
    // later ones keep their places. With digits "1234" and three labels, 1, 2 and 3 are written,
    // then index 3 fails the size test and the error is logged. Labels beyond the last digit keep
    // what they showed.
    std::size_t index = 0;
    for (const char digit : digits) {
        if (index >= TodayPerMoney.size()) {
            // A short list keeps what fits rather than writing past its end.
            GetLog().Error("TodayPerMoney holds " + std::to_string(TodayPerMoney.size()) +
                           " labels, too few for \"" + digits + "\"");
            return;
        }
        if (const auto& label = TodayPerMoney[index]) {
            label->SetValue(std::string(1, digit));
        }
        ++index;
    }
}

void MainPage::LoadPhoto() {
    const Player* player = GetPlayer();
    const auto& icons = HeadIcon::Instance();
    // Without a photo set, no icon is requested and the image keeps the picture it has.
    if (!player || !icons || player->Photo().empty()) {
        return;
    }
    icons->GetIcon(player->Photo(),
                   [photo = Photo](const std::string&, const engine::TextureSprite& sprite) {
                       if (photo) {
                           photo->SetTextureSprite(sprite);
                       }
                   });
}

void MainPage::OnClickRedPocketDetail() {
    ShowView<RedPocketDetailView>();
}

void MainPage::OnClickRankBtn() {
    ShowView<RankView>();
}

void MainPage::OnBuildingInfo() {
    ShowView<BuildingInfoView>();
}

void MainPage::OnClickStrategy() {
    ShowView<RuleView>(RuleType::Guide);
}

void MainPage::OnClickUserCenter() {
    ShowView<UserCenterView>();
}

void MainPage::OnClickInviteFriend() {
    ShowView<ShareView>();
}

void MainPage::SetMaskStates(bool isShow) {
    SetShown(Mask, isShow);
}

void MainPage::UpdateNetworkError() {
    const auto& network = Network::Instance();
    if (!network) {
        return;
    }
    // Consuming removes the error, so it is acted on once; three queued errors take three frames
    // to work through.
    const auto error = network->ConsumeError();
    if (!error) {
        return;
    }
    if (error->action == wire::kActionBackToStart) {
        Reload();
    } else if (error->action == wire::kActionShowMessage) {
        if (const auto& tips = TipsView::Instance()) {
            tips->Show(error->errorMsg);
        }
    }
}

void MainPage::UpdateReload() {
    const auto& model = Model::Instance();
    // Exactly 0 already counts as over.
    if (model && model->ReloadTime() <= 0) {
        Reload();
    }
}

void MainPage::Reload() {
    // A back-to-start error and an expired reload time can fall in the same frame, as UpdateReload
    // runs right after UpdateNetworkError. The second call ends here, so the loader is asked once.
    if (_reloading) {
        return;
    }
    // Set before looking for the loader, so without one the error is logged once and not again
    // every frame.
    _reloading = true;
    if (const auto& loader = SceneLoader::Instance()) {
        loader->Reload();
    } else {
        GetLog().Error("no SceneLoader to return to the start screen with");
    }
}

void MainPage::NoViewManager(std::string_view name) {
    GetLog().Error("no UIManager to open " + std::string(name) + " with");
}

std::size_t MainPage::RandomIndex(std::size_t count) {
    // Both bounds of the distribution are inclusive, hence count - 1: a count of 3 gives 0, 1 or
    // 2. A count of 0 would wrap around to the largest size_t, so callers must rule out an empty
    // list first.
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(_random);
}

Player* MainPage::GetPlayer() {
    const auto& model = Model::Instance();
    Player* player = model ? model->GetPlayer() : nullptr;
    // Update calls this every frame, so the flag limits the error to one line for the life of the
    // page. Callers still have to handle the null.
    if (!player && !_reportedNoPlayer) {
        _reportedNoPlayer = true;
        GetLog().Error("the main page runs without a logged-in player; it shows nothing");
    }
    return player;
}
