// One entry of the building catalogue: a picture of a level's building (a copy of its template,
// never filled or played, so its caption stays hidden), its name and level, a lock over levels
// above the player's, grey pictures for those levels, and a red-pocket marker on levels that
// carry one. A tap on a reached level calls the catalogue's handler; a locked one does nothing.
//
// The images to grey are collected once, when the picture is made, hidden ones included, so the
// look never depends on whether the catalogue was on screen when its entries were made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/model/building_config.h"
#include "client/ui/text_filler.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/material_asset.h"

namespace engine {
class GameObject;
struct PrefabAsset;
class World;
}  // namespace engine

class BuildingItem : public engine::Component {
  public:
    using Action = std::function<void(const BuildingConfig::BuildingItem&)>;

    engine::Ref<engine::Button> Click;
    /// Parent of the entry's picture.
    engine::Ref<engine::GameObject> Building;
    engine::Ref<TextFiller> Name;
    engine::Ref<TextFiller> Level;
    engine::Ref<engine::GameObject> Pocket;
    engine::Ref<engine::GameObject> Lock;
    engine::MaterialAsset GrayMaterial;

    /// Shows the level `item`; `action` is called with it on a tap while the level is reached.
    void Fill(const BuildingConfig::BuildingItem& item, Action action);
    /// Lock, colour and red-pocket marker for the player's level.
    void Fresh(std::int32_t playerlevel);
    void ChangeColor(bool enable);
    void ChangeMaterial(engine::Image& image, bool enable);
    void OnClick();

    bool Enabled() const { return _enable; }
    std::int32_t ShownLevel() const { return _item.Level; }
    const std::vector<engine::Ref<engine::Image>>& Images() const { return _images; }

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    BuildingConfig::BuildingItem _item;
    Action _action;
    std::vector<engine::Ref<engine::Image>> _images;
    bool _enable = false;
    engine::ScopedListener _click;
};

/// A picture copy of a building template under `parent`; null, with one error line, when the
/// template cannot be read.
engine::GameObject* CopyBuildingPicture(engine::World& world, const engine::PrefabAsset& prefab,
                                        engine::GameObject& parent);
