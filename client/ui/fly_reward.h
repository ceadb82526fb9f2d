// Moves a reward box along a fixed path on game time: from the entry point Points[0] towards
// Points[1], then back and forth between Points[1] and Points[2] until hidden. The box never
// snaps onto a point: when its target is less than one step away it stays put for that frame
// and turns to the other end. Points are read as world positions when needed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

// Named as the scene data names it.
class flyReward : public engine::Component {
  public:
    enum class state : std::int32_t { start = 0, loop = 1, end = 2 };

    /// At least three: the entry point and the two ends of the path; bound in the scene data.
    std::vector<engine::Ref<engine::GameObject>> Points;
    /// Distance per second of game time.
    float Speed = 0;

    /// Shows the box at the entry point and starts the flight (again, when flying).
    void ShowFly();
    /// Hides the box and stops it.
    void Hide();

    state CurrentState() const { return _currentType; }
    engine::Vector3 NextPosition() const { return _nextPos; }

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Update() override;

  private:
    bool HasPath();
    engine::Vector3 PointAt(std::size_t index) const;

    engine::Vector3 _nextPos;
    state _currentType = state::end;
    bool _reportedPath = false;
};
