// The building of the main page: a new visual at each level change, the level-up button, and
// the reward dialog that follows a level-up or a break.

#include "client/model/config.h"
#include "client/model/model.h"
#include "client/ui/views/ui_manager.h"
#include "client/views/dialogs/fail_reward_view.h"
#include "client/views/dialogs/level_up_reward_view.h"
#include "client/views/dialogs/no_money_view.h"
#include "client/views/main/main_page.h"
#include "engine/core/world.h"
#include "engine/scene/scene_file.h"

void MainPage::MakeBuilding() {
    _building.Reset();
    const auto& config = Config::Instance();
    const BuildingConfig::BuildingItem* item =
        config ? config->GetBuildingConfig(_currentLevel) : nullptr;
    if (!item) {
        GetLog().Error("no building template for level " + std::to_string(_currentLevel));
        return;
    }
    engine::GameObject* copy = engine::Instantiate(GetWorld(), item->Prefab, BuildingRoot.Get());
    if (!copy) {
        GetLog().Error("building template of level " + std::to_string(_currentLevel) +
                       " did not load: " + item->Prefab.path);
        return;
    }
    auto* controller = copy->GetComponent<BuildingController>();
    if (!controller) {
        GetLog().Error("building template " + item->Prefab.path + " has no BuildingController");
        return;
    }
    _building = engine::Ref<BuildingController>(controller);
    _building->Fill(item->Level, item->Name);
}

void MainPage::UpdateBuilding() {
    const Player* player = GetPlayer();
    if (!player || player->Level() == _currentLevel) {
        return;
    }
    // A level the server reported when asked where the player stands is shown as it is, at any
    // distance and in either direction, without the reward of a level-up.
    const auto& current = Model::Instance();
    const bool resynced = current && current->ConsumeLevelResynced();
    const bool levelup = _currentLevel < player->Level() && !resynced;
    if (_building) {
        GetWorld().Destroy(_building->Owner());
    }
    _coinCount = 0;
    _currentLevel = player->Level();
    MakeBuilding();

    // The handler belongs to this building: one replaced before its clip ended must not act on
    // its successor.
    const engine::Ref<MainPage> self(this);
    const engine::Ref<BuildingController> shown = _building;
    auto shownDone = [self, shown, levelup] {
        if (!self || self->_building != shown) {
            return;
        }
        const auto& model = Model::Instance();
        if (model && model->NeedBreak()) {
            auto broken = [self, shown] {
                if (self && self->_building == shown) {
                    self->_reward = RewardType::Break;
                }
            };
            if (shown) {
                shown->Break(broken);
            } else {
                broken();
            }
            return;
        }
        self->_canLevelup = true;
        if (levelup) {
            self->_reward = RewardType::Levelup;
        }
    };
    // Without a visual there is no clip to wait for; the page goes on at once rather than
    // leaving the level-up button dead.
    if (shown) {
        shown->Show(shownDone);
    } else {
        shownDone();
    }
}

void MainPage::UpdateReward() {
    const auto& ui = UIManager::Instance();
    if (!ui || ui->ShowingUI() || _reward == RewardType::None) {
        return;
    }
    const auto& config = Config::Instance();
    const Config::BuildingInfo* from =
        config ? config->GetBuildingInfo(_currentLevel - 1) : nullptr;
    if (!from) {
        GetLog().Error("no level " + std::to_string(_currentLevel - 1) +
                       " in the configuration; the reward dialog offers 0");
    }
    const float reward = from ? from->reward : 0.0f;
    if (_reward == RewardType::Break) {
        ui->Show<FailRewardView>(reward);
    } else {
        ui->Show<LevelUpRewardView>(reward);
    }
    _reward = RewardType::None;
}

void MainPage::OnLevelUp() {
    // The server owes one level-up's reward at a time: the next level-up would replace the one
    // whose dialog has not opened yet, and that dialog would offer a reward already gone.
    if (!_canLevelup || _reward != RewardType::None) {
        return;
    }
    const auto& model = Model::Instance();
    if (!model) {
        return;
    }
    if (model->LevelUpCheck()) {
        _canLevelup = false;
        // A call that fails (or gold spent meanwhile) brings the same building back and lets
        // the button work again, instead of leaving it dead until the next login.
        auto recover = [page = engine::Ref<MainPage>(this)] {
            if (!page) {
                return;
            }
            const auto ready = [page] {
                if (page) {
                    page->_canLevelup = true;
                }
            };
            if (page->_building) {
                page->_building->Show(ready);
            } else {
                ready();
            }
        };
        auto send = [recover] {
            const auto& current = Model::Instance();
            if (!current || !current->LevelUp(recover)) {
                recover();
            }
        };
        if (_building) {
            _building->Hide(send);
        } else {
            send();
        }
        return;
    }
    const auto& config = Config::Instance();
    const Config::BuildingInfo* info = config ? config->GetBuildingInfo(_currentLevel) : nullptr;
    ShowView<NoMoneyView>(info ? info->noMoneyReward : 0.0f);
}
