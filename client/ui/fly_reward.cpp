/*
 * Moves its object in straight steps of frame time times Speed. ShowFly places the object and sets
 * the first target, Update advances it and swaps targets, and Hide ends the flight. HasPath guards
 * both places that read Points.
 */
#include "client/ui/fly_reward.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/log/log.h"

namespace {

// Compared with a squared length, so points closer than 0.00001 count as the same.
constexpr float kSameSquaredDistance = 1e-10f;

}  // namespace

void flyReward::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Points", Points);
    fields.Field("Speed", Speed);
}

bool flyReward::HasPath() {
    const bool complete = Points.size() >= 3 && Points[0] && Points[1] && Points[2];
    if (!complete && !_reportedPath) {
        _reportedPath = true;
        GetLog().Error("flyReward on '" + Owner().Name() + "' needs three points to fly");
    }
    return complete;
}

engine::Vector3 flyReward::PointAt(std::size_t index) const {
    return Points[index]->WorldPosition();
}

void flyReward::ShowFly() {
    Owner().SetActive(true);
    if (!HasPath()) {
        _currentType = state::end;
        return;
    }
    Owner().SetWorldPosition(PointAt(0));
    _currentType = state::start;
    _nextPos = PointAt(1);
}

void flyReward::Hide() {
    Owner().SetActive(false);
    _currentType = state::end;
}

void flyReward::Update() {
    if (_currentType == state::end || !HasPath()) {
        return;
    }
    const engine::Vector3 here = Owner().WorldPosition();
    const engine::Vector3 toTarget = _nextPos - here;
    const float step = GetTime().DeltaTime() * Speed;
    const float distance = toTarget.Length();
    if (step <= distance) {
        // A zero distance gets here only when the step is zero or less, as in a frame without game
        // time; dividing by it would not give a usable position.
        if (distance > 0) {
            Owner().SetWorldPosition(here + toTarget * (step / distance));
        }
        return;
    }
    // _nextPos is a position taken earlier, while Points[1] is read afresh; if that point has
    // moved since, the test fails and the box heads for its new place.
    const bool atFirstEnd = (_nextPos - PointAt(1)).SquaredLength() < kSameSquaredDistance;
    _nextPos = atFirstEnd ? PointAt(2) : PointAt(1);
}
