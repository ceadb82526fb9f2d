// A progress bar shown by the width of its own rectangle: Min wide when empty, Max wide when
// full, in proportion between; the height is left as it is.
#pragma once

#include "engine/core/component.h"

class BarFiller : public engine::Component {
  public:
    /// Width of the full bar, bound in the scene data.
    float Max = 0;
    /// Width of the empty bar, bound in the scene data.
    float Min = 0;

    /// Sets the width for `ratio`, clamped to 0..1 (not-a-number counts as 0).
    void Fill(float ratio);

    void Reflect(engine::FieldVisitor& fields) override;
};
