// A component with one field of every kind that scene files can set, for loader tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/asset_folder.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/scene/prefab_asset.h"

namespace test {

enum class Mood { Calm, Cheerful };

struct Reward {
    float Gold = 0;
    std::string Label;

    // Reward has no base class, so this overrides nothing. It hands over its own two names, which
    // stand apart from those of the component that holds it.
    void Reflect(engine::FieldVisitor& fields) {
        fields.Field("Gold", Gold);
        fields.Field("Label", Label);
    }
};

class Probe : public engine::Component {
  public:
    // The plain values start at zero, false or Calm, so a test can tell a loaded value from an
    // untouched one only if the scene sets something else, such as Cheerful.
    std::int32_t Count = 0;
    float Speed = 0;
    bool Enabled = false;
    std::string Title;
    Mood Feeling = Mood::Calm;
    engine::Vector3 Offset;
    engine::Color Tint;
    engine::Ref<engine::GameObject> Target;
    engine::Ref<Probe> Partner;
    std::vector<std::int32_t> Steps;
    std::vector<engine::Ref<engine::GameObject>> Points;
    Reward Prize;
    engine::TextAsset Notes;
    engine::PrefabAsset Row;

    // What Awake saw, to show that references are bound before it runs.
    bool targetBoundAtAwake = false;

    // Each string is the name the visitor gets for that member. A new field stays unknown to it
    // until it is listed here; targetBoundAtAwake is left out because Awake computes it.
    void Reflect(engine::FieldVisitor& fields) override {
        fields.Field("Count", Count);
        fields.Field("Speed", Speed);
        fields.Field("Enabled", Enabled);
        fields.Field("Title", Title);
        fields.Field("Feeling", Feeling);
        fields.Field("Offset", Offset);
        fields.Field("Tint", Tint);
        fields.Field("Target", Target);
        fields.Field("Partner", Partner);
        fields.Field("Steps", Steps);
        fields.Field("Points", Points);
        fields.Field("Prize", Prize);
        fields.Field("Notes", Notes);
        fields.Field("Row", Row);
    }

  protected:
    // Keeps the state of Target at this moment: a reference bound later leaves the flag false.
    // Partner and Points are not checked.
    void Awake() override { targetBoundAtAwake = static_cast<bool>(Target); }
};

}  // namespace test
