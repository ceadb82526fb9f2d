// The hints of the main page, recomputed every frame from the player and the building: collect
// or level up, one bonus hint by priority, and withdraw.

#include "client/model/model.h"
#include "client/ui/view_text.h"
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
        SetShown(BuildingGuide, true);
        SetShown(LevelupGuide, false);
    } else if (model->LevelUpCheck() && _canLevelup) {
        SetShown(BuildingGuide, false);
        SetShown(LevelupGuide, true);
    } else {
        SetShown(BuildingGuide, false);
        SetShown(LevelupGuide, false);
    }

    const bool pocketReady = player->LvUpRedPocketStatus().nextPocketStatus == wire::kPocketReady;
    const bool rainReady = player->RedRainCount() >= 1 && player->RedRainCd() <= 0;
    const bool onlineReady = !player->OnLineAwardOver() && player->OnLineAwardCd() <= 0;
    const bool shake = !pocketReady && !rainReady && !onlineReady && !player->TodayShakeIsOver();
    SetShown(LevelPocketGuide, pocketReady);
    SetShown(RainGuide, !pocketReady && rainReady);
    SetShown(OnlineGuide, !pocketReady && !rainReady && onlineReady);
    SetShown(ShakeGuide, shake);

    SetShown(WithdrawGuide, player->CanWithDraw());
}
