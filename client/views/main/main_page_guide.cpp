// The hints of the main page, recomputed every frame from the player and the building: collect
// or level up, one bonus hint by priority, and withdraw.

#include "client/model/model.h"
#include "client/views/main/main_page.h"

void MainPage::UpdateGuide() {
    const auto& model = Model::Instance();
    const Player* player = GetPlayer();
    const Building* building = model ? model->GetBuilding() : nullptr;
    if (!player || !building) {
        return;
    }

    // A full store comes first: the production step makes the store exactly equal to its limit.
    // An empty store of a building that holds nothing is not full: there is nothing to collect.
    if (building->Gold() == building->Limit() && building->Gold() > 0) {
        SetActive(BuildingGuide, true);
        SetActive(LevelupGuide, false);
    } else if (model->LevelUpCheck() && _canLevelup) {
        SetActive(BuildingGuide, false);
        SetActive(LevelupGuide, true);
    } else {
        SetActive(BuildingGuide, false);
        SetActive(LevelupGuide, false);
    }

    const bool pocketReady = player->LvUpRedPocketStatus().nextPocketStatus == wire::kPocketReady;
    const bool rainReady = player->RedRainCount() >= 1 && player->RedRainCd() <= 0;
    const bool onlineReady = !player->OnLineAwardOver() && player->OnLineAwardCd() <= 0;
    const bool shake = !pocketReady && !rainReady && !onlineReady && !player->TodayShakeIsOver();
    SetActive(LevelPocketGuide, pocketReady);
    SetActive(RainGuide, !pocketReady && rainReady);
    SetActive(OnlineGuide, !pocketReady && !rainReady && onlineReady);
    SetActive(ShakeGuide, shake);

    SetActive(WithdrawGuide, player->CanWithDraw());
}
