// Animator: named triggers that play a clip on the Animation of the same object. Scene data maps
// each trigger name to a clip name, so one clip can serve several triggers and two objects can
// answer the same trigger ("emit") with clips of their own. An unknown trigger does nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace engine {

struct AnimatorTrigger {
    std::string Name;
    /// The name of a clip held by the object's Animation.
    std::string Clip;

    void Reflect(FieldVisitor& fields);
};

class Animator final : public Component {
  public:
    std::vector<AnimatorTrigger> Triggers;

    /// Plays the clip of the first trigger of that name.
    void SetTrigger(std::string_view name);

    void Reflect(FieldVisitor& fields) override;

  private:
    bool _reportedNoAnimation = false;
};

}  // namespace engine
