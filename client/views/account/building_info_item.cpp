/*
 * Fills one building entry: Fill puts in the picture, texts and click action of a config item,
 * then Fresh compares the item's level with the player's to set the lock, the material, the pocket
 * and whether a click counts. Fresh reads what Fill stored, so Fill comes first, and Fresh must
 * run again for a new player level to take effect.
 */
#include "client/views/account/building_info_item.h"

#include <string>
#include <utility>

#include "client/model/config.h"
#include "client/ui/view_text.h"
#include "engine/assets/asset_folder.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/scene/prefab_asset.h"
#include "engine/scene/scene_file.h"

engine::GameObject* CopyBuildingPicture(engine::World& world, const engine::PrefabAsset& prefab,
                                        engine::GameObject& parent) {
    // The argument is const, so a local copy is loaded. The caller's asset stays unloaded, and a
    // later call with it loads again.
    engine::PrefabAsset loaded = prefab;
    std::string error;
    if (!loaded.data && !loaded.Load(world.Assets(), error)) {
        world.GetLog().Error("building picture " + prefab.path + ": " + error);
        return nullptr;
    }
    if (!loaded.data) {
        world.GetLog().Error("building picture: the level has no template");
        return nullptr;
    }
    return engine::Instantiate(world, loaded, &parent);
}

void BuildingItem::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Click", Click);
    fields.Field("Building", Building);
    fields.Field("Name", Name);
    fields.Field("Level", Level);
    fields.Field("Pocket", Pocket);
    fields.Field("Lock", Lock);
    fields.Field("GrayMaterial", GrayMaterial);
}

void BuildingItem::Awake() {
    if (Click) {
        _click = Click->onClick.Connect([this] { OnClick(); });
    }
}

void BuildingItem::OnDestroy() {
    _images.clear();
    _action = nullptr;
}

void BuildingItem::Fill(const BuildingConfig::BuildingItem& item, Action action) {
    _item = item;
    _action = std::move(action);
    if (Building) {
        CopyBuildingPicture(GetWorld(), item.Prefab, *Building);
    }
    if (Level) {
        Level->Key = LocalizedText("building_info_level");
        Level->Fill({item.Level});
    }
    if (Name) {
        Name->Fill({item.Name});
    }
    // Collected after the picture is placed, so that the picture's own images change with the
    // rest.
    _images.clear();
    if (Building) {
        for (engine::Image* image :
             Building->GetComponentsInChildren<engine::Image>(/*includeInactive=*/true)) {
            _images.emplace_back(image);
        }
    }
}

void BuildingItem::Fresh(std::int32_t playerlevel) {
    // For an item of level 5, a player at level 4 finds it locked and clicks do nothing; at 5 it
    // opens.
    _enable = _item.Level <= playerlevel;
    if (Lock) {
        Lock->SetActive(playerlevel < _item.Level);
    }
    ChangeColor(_enable);
    if (Pocket) {
        const auto& config = Config::Instance();
        // The pocket goes by the item's level, not the player's, and is hidden when the config or
        // its entry is missing.
        const Config::BuildingInfo* info = config ? config->GetBuildingInfo(_item.Level) : nullptr;
        Pocket->SetActive(info && info->hasRodPocket);
    }
}

void BuildingItem::ChangeColor(bool enable) {
    for (const engine::Ref<engine::Image>& image : _images) {
        if (image) {
            ChangeMaterial(*image, enable);
        }
    }
}

void BuildingItem::ChangeMaterial(engine::Image& image, bool enable) {
    // An enabled image gets an empty MaterialAsset; the material it had before is not remembered.
    image.SetMaterial(enable ? engine::MaterialAsset{} : GrayMaterial);
}

void BuildingItem::OnClick() {
    if (_enable && _action) {
        _action(_item);
    }
}
