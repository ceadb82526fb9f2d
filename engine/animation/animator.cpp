/*
 * Turns a trigger name into a clip name and hands it to the Animation on the same object, keeping
 * only a flag that limits the missing-Animation warning to one per Animator.
 */
#include "engine/animation/animator.h"

#include <algorithm>

#include "engine/animation/animation.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"

namespace engine {

void AnimatorTrigger::Reflect(FieldVisitor& fields) {
    fields.Field("Name", Name);
    fields.Field("Clip", Clip);
}

void Animator::Reflect(FieldVisitor& fields) {
    fields.Field("Triggers", Triggers);
}

void Animator::SetTrigger(std::string_view name) {
    const auto trigger = std::find_if(Triggers.begin(), Triggers.end(),
                                      [&](const AnimatorTrigger& t) { return t.Name == name; });
    if (trigger == Triggers.end()) {
        return;
    }
    // Looked up on each call, so an Animation added later is found.
    auto* animation = Owner().GetComponent<Animation>();
    if (!animation) {
        if (!_reportedNoAnimation) {
            _reportedNoAnimation = true;
            GetLog().Warning("animator on '" + Owner().Name() + "' has no Animation to play '" +
                             trigger->Clip + "'");
        }
        return;
    }
    // Restarts the clip if it is already running; an unknown clip name stops whatever was playing.
    animation->Play(trigger->Clip);
}

}  // namespace engine
