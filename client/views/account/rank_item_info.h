// One entry of the ranking: rank, nickname, avatar, building level ("Lv.{0}") and the name of
// the building of that level. Ranks 1 to 3 show their medal (RankSPs, in that order) instead of
// the number; every other rank, 0 and below included, shows as a number.
//
// The avatar arrives later from HeadIcon. An entry keeps only the picture of the address it
// shows now: an answer for an address it showed before (the widget was refilled for another
// page meanwhile) is dropped, and a new address puts the default picture back until its own
// arrives, so a slow or failed download never leaves a stranger's face.
#pragma once

#include <string>
#include <vector>

#include "client/model/building_config.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite_asset.h"
#include "engine/ui/text.h"
#include "wire/account_records.h"

class RankItemInfo : public engine::Component {
  public:
    using RankItem = wire::RankItem;

    engine::Ref<engine::Image> HpImage;
    engine::Ref<engine::Image> RankSp;
    engine::Ref<engine::Text> Name;
    engine::Ref<engine::Text> Level;
    engine::Ref<engine::Text> Build;
    engine::Ref<engine::Text> RankNum;
    /// The medals of ranks 1, 2 and 3.
    std::vector<engine::SpriteAsset> RankSPs;

    void InitInfo(const RankItem& info);

    void Reflect(engine::FieldVisitor& fields) override;

  private:
    void ShowRank(std::int32_t rank);

    const BuildingConfig::BuildingItem* _buildInfo = nullptr;
    // The avatar address (with its size suffix) of the entry shown now.
    std::string _photoUrl;
};

/// The "Lv.{0}" text of a level.
std::string RankLevelText(std::int32_t level);
/// The client's building name of a level; empty for a level the table lacks.
std::string RankBuildingName(std::int32_t level);
