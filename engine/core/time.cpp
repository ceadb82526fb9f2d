/*
 * Advances scaled and unscaled time once per frame; a clock reading that has not grown counts as
 * zero elapsed seconds.
 */
#include "engine/core/time.h"

namespace engine {

void Time::BeginFrame() {
    const double now = _clock.MonotonicSeconds();
    const double elapsed = now > _lastMonotonic ? now - _lastMonotonic : 0;
    _lastMonotonic = now;
    _unscaledDeltaTime = static_cast<float>(elapsed);
    _deltaTime = static_cast<float>(elapsed * _timeScale);
    _unscaledTime += elapsed;
    _gameTime += elapsed * _timeScale;
    ++_frameCount;
}

}  // namespace engine
