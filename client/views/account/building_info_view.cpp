/*
 * Drives the building catalogue and its detail panel. Init makes the entries once and gives each a
 * handler that leads to OnBuilding; OnEnter then refreshes those same entries for the player's
 * level and asks the server for the progress. The answer is only stored in _progress, which
 * OnBuilding reads when a tap opens the panel. _items refers to the entries, and _building to the
 * one picture the panel shows at a time.
 */
#include "client/views/account/building_info_view.h"

#include "client/model/config.h"
#include "client/model/model.h"
#include "client/net/network.h"
#include "client/services/format_utils.h"
#include "client/services/localization_manager.h"
#include "client/ui/view_text.h"
#include "client/ui/views/ui_manager.h"
#include "client/views/account/building_info_item.h"
#include "client/views/account/rule_type.h"
#include "client/views/account/rule_view.h"
#include "engine/animation/animation_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/scene/scene_file.h"
#include "wire/account_records.h"
#include "wire/api_calls.h"

void BuildingInfoView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Back", Back);
    fields.Field("Content", Content);
    fields.Field("Prefab", Prefab);
    fields.Field("CurrentLevel", CurrentLevel);
    fields.Field("Buildings", Buildings);
    fields.Field("Detail", Detail);
    fields.Field("Pop", Pop);
    fields.Field("Level", Level);
    fields.Field("Name", Name);
    fields.Field("Limit", Limit);
    fields.Field("Income", Income);
    fields.Field("BuildingRoot", BuildingRoot);
    fields.Field("Process", Process);
    fields.Field("Close", Close);
    fields.Field("OK", OK);
    fields.Field("Strategy", Strategy);
    fields.Field("Procress", Procress);
}

void BuildingInfoView::Awake() {
    UIBase::Awake();
    if (Detail) {
        Detail->SetActive(false);
    }
    BindClick(Back, [this] { OnClose(); });
    BindClick(Strategy, [this] { OpenGuide(); });
    BindClick(Close, [this] { OnCloseDetail(); });
    BindClick(OK, [this] { OnCloseDetail(); });
}

void BuildingInfoView::Init() {
    UIBase::Init();
    _building.Reset();
    _items.clear();
    // An unbound slot is skipped but still uses up its level: with Buildings[2] empty,
    // Buildings[3] still gets level 4.
    for (std::size_t i = 0; i < Buildings.size(); ++i) {
        if (Buildings[i]) {
            FillInfo(*Buildings[i], static_cast<std::int32_t>(i + 1));
        }
    }
}

// A missing table entry or an unusable template is logged and leaves this slot without an entry,
// while Init goes on with the next slot.
void BuildingInfoView::FillInfo(engine::GameObject& root, std::int32_t level) {
    const auto& config = Config::Instance();
    const BuildingConfig::BuildingItem* entry = config ? config->GetBuildingConfig(level) : nullptr;
    if (!entry) {
        GetLog().Error("ui_building_info: no building of level " + std::to_string(level));
        return;
    }
    engine::GameObject* copy = engine::Instantiate(GetWorld(), Prefab, &root);
    BuildingItem* item = copy ? copy->GetComponent<BuildingItem>() : nullptr;
    if (!item) {
        GetLog().Error("ui_building_info: the entry template has no BuildingItem");
        return;
    }
    // The handler holds this view as a plain pointer, so an entry must not call it after the view
    // is gone.
    item->Fill(*entry, [this](const BuildingConfig::BuildingItem& shown) { OnBuilding(shown); });
    _items.emplace_back(item);
}

void BuildingInfoView::OnEnter(const engine::ValueList& parms) {
    UIBase::OnEnter(parms);
    if (Detail) {
        Detail->SetActive(false);
    }
    const auto& model = Model::Instance();
    // Without a model or a player the level counts as 0, which is below the first slot's level 1,
    // so every entry is treated as not yet reached.
    const std::int32_t level = model && model->GetPlayer() ? model->GetPlayer()->Level() : 0;
    if (CurrentLevel) {
        // The pattern has to be in place before Fill puts the number into it.
        CurrentLevel->Key = LocalizedText("building_info_current_level");
        CurrentLevel->Fill({level});
    }
    if (Content) {
        // Only the world height is reset, so a list left scrolled starts from the same place at
        // each entry; x and z keep their values.
        engine::Vector3 position = Content->WorldPosition();
        position.y = 0;
        Content->SetWorldPosition(position);
    }
    for (const engine::Ref<BuildingItem>& item : _items) {
        if (item) {
            item->Fresh(level);
        }
    }
    GetProcressInfo();
}

void BuildingInfoView::GetProcressInfo() {
    CallServer(*this, wire::api::GetBonusBuildingSchedule{}, &BuildingInfoView::ReadProgressInfo);
}

void BuildingInfoView::ReadProgressInfo(const wire::BonusBuildingScheduleResp& answer) {
    // Nothing is redrawn here: a panel already open keeps the figure it was opened with until the
    // next tap.
    _progress = answer.schedule;
}

void BuildingInfoView::OnBuilding(const BuildingConfig::BuildingItem& item) {
    // The picture of the previous tap goes first, or two buildings would stand under BuildingRoot.
    // The reset also leaves no reference to it when BuildingRoot is unbound.
    if (_building) {
        GetWorld().Destroy(*_building);
        _building.Reset();
    }
    if (BuildingRoot) {
        _building = CopyBuildingPicture(GetWorld(), item.Prefab, *BuildingRoot);
    }
    if (Level) {
        Level->Key = LocalizedText("building_info_level");
        Level->Fill({item.Level});
    }
    if (Name) {
        Name->Fill({item.Name});
    }
    const auto& config = Config::Instance();
    // Limit and income come from the server's table, not from the tapped entry. A level missing
    // there is logged, and the panel still opens.
    if (const Config::BuildingInfo* info = config ? config->GetBuildingInfo(item.Level) : nullptr) {
        if (Limit) {
            Limit->Fill({FormatUtils::Money(info->limit)});
        }
        if (Income) {
            Income->Key = LocalizedText("building_info_income");
            Income->Fill({info->interval, FormatUtils::Money(info->income)});
        }
    } else {
        GetLog().Error("ui_building_info: the server's table has no level " +
                       std::to_string(item.Level));
    }
    if (Process) {
        // The progress is kept in percent and the bar gets a fraction: 45 becomes 0.45.
        Process->Fill(_progress / 100);
    }
    if (Procress) {
        const auto& lang = LocalizationManager::Instance();
        const std::string percent = FormatUtils::Percent(_progress);
        Procress->SetValue(lang ? lang->GetStringFormat("building_info_progress", {percent})
                                : percent + "%");
    }
    if (Detail) {
        Detail->SetActive(true);
    }
    // The first clip is played by its own name; without a clip, or with one whose data is absent,
    // the panel simply appears.
    if (Pop && !Pop->Clips.empty() && Pop->Clips.front().data) {
        Pop->Play(Pop->Clips.front().data->name);
    }
}

void BuildingInfoView::OnCloseDetail() {
    if (Detail) {
        // The picture stays under BuildingRoot while the panel is hidden; the next OnBuilding
        // replaces it.
        Detail->SetActive(false);
    }
}

void BuildingInfoView::OpenGuide() {
    if (const auto& manager = UIManager::Instance()) {
        manager->Show<RuleView>(RuleType::Guide);
    }
}
