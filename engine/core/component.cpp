/*
 * Forwards a component's requests to the World reached through its owner, passing the component
 * itself with each sequence call. The owner is null until GameObject::Attach sets it, so none of
 * these may be called from a component's constructor.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

World& Component::GetWorld() const {
    return _owner->GetWorld();
}

Log& Component::GetLog() const {
    return GetWorld().GetLog();
}

const Time& Component::GetTime() const {
    return GetWorld().GetTime();
}

void Component::StartSequence(std::string name, Sequence sequence) {
    GetWorld().Sequences().Start(*this, std::move(name), std::move(sequence));
}

void Component::StopSequence(std::string_view name) {
    GetWorld().Sequences().Stop(*this, name);
}

void Component::StopAllSequences() {
    GetWorld().Sequences().StopAll(*this);
}

bool Component::IsSequenceRunning(std::string_view name) const {
    return GetWorld().Sequences().IsRunning(*this, name);
}

}  // namespace engine
