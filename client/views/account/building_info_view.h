// "ui_building_info": the building catalogue. One entry per level slot (Buildings[i] holds level
// i + 1), made once when the view manager starts and refreshed at each entry for the player's
// level: reached levels in colour, higher ones grey behind a lock, red-pocket levels marked. A
// tap on a reached level opens the detail panel with that level's storage limit, income per
// cycle and cycle length, and the bonus-building progress that "getBonusBuildingSchedule"
// answered last (asked at each entry; 0 until the first answer, so a tap before this visit's
// answer shows the previous visit's value). Strategy opens the guide rules.
//
// The catalogue and the detail panel show copies of each level's building template as pictures.
// The level and income patterns of the TextFillers come from the string table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/model/building_config.h"
#include "client/ui/bar_filler.h"
#include "client/ui/text_filler.h"
#include "client/ui/views/ui_base.h"
#include "engine/animation/animation.h"
#include "engine/core/ref.h"
#include "engine/scene/prefab_asset.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "wire/account_records.h"

class BuildingItem;

namespace engine {
class GameObject;
}

class BuildingInfoView : public UIBase {
  public:
    static constexpr std::string_view kViewName = "ui_building_info";

    engine::Ref<engine::Button> Back;
    /// The content that holds the level slots.
    engine::Ref<engine::GameObject> Content;
    /// One catalogue entry; its root carries a BuildingItem.
    engine::PrefabAsset Prefab;
    engine::Ref<TextFiller> CurrentLevel;
    /// One slot per level shown.
    std::vector<engine::Ref<engine::GameObject>> Buildings;
    engine::Ref<engine::GameObject> Detail;
    engine::Ref<engine::Animation> Pop;
    engine::Ref<TextFiller> Level;
    engine::Ref<TextFiller> Name;
    engine::Ref<TextFiller> Limit;
    engine::Ref<TextFiller> Income;
    engine::Ref<engine::GameObject> BuildingRoot;
    engine::Ref<BarFiller> Process;
    engine::Ref<engine::Button> Close;
    engine::Ref<engine::Button> OK;
    engine::Ref<engine::Button> Strategy;
    engine::Ref<engine::Text> Procress;

    void Init() override;
    void OnEnter(const engine::ValueList& parms) override;
    /// The answer handler of "getBonusBuildingSchedule".
    void ReadProgressInfo(const wire::BonusBuildingScheduleResp& answer);
    /// Opens the detail panel for a level.
    void OnBuilding(const BuildingConfig::BuildingItem& item);

    float Progress() const { return _progress; }
    const std::vector<engine::Ref<BuildingItem>>& Items() const { return _items; }

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    void FillInfo(engine::GameObject& root, std::int32_t level);
    void GetProcressInfo();
    void OnCloseDetail();
    void OpenGuide();

    float _progress = 0;
    engine::Ref<engine::GameObject> _building;
    std::vector<engine::Ref<BuildingItem>> _items;
};
