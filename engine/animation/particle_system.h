// ParticleSystem: a small, deterministic emitter for bursts and sprays, advanced on game time.
// One cycle emits EmissionCount particles spread evenly over Duration (all at once when Duration
// is 0), the i-th heading at an even share of the Spread around Angle at Speed, then each falls
// with Gravity until its Lifetime is over. With Loop the cycles repeat until Stop. Positions are
// local to the system's object, in its parent's units, and follow from each particle's age alone,
// so the same play gives the same particles whatever the frame lengths; a renderer draws
// Particles() as they stand.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

struct Particle {
    Vector3 position;
    Vector3 velocity;
    /// Seconds of life left.
    float life = 0;
};

class ParticleSystem final : public Component {
  public:
    float Duration = 1;
    std::int32_t EmissionCount = 10;
    float Lifetime = 1;
    float Speed = 100;
    /// Direction of the middle of the spray, in degrees counter-clockwise from +x.
    float Angle = 90;
    /// Width of the spray in degrees; 360 is a ring.
    float Spread = 360;
    Vector3 Gravity;
    bool Loop = false;

    /// Starts emitting from the beginning, dropping any particles still alive; particles due at
    /// time 0 appear at once.
    void Play();
    /// Stops emitting and removes every particle.
    void Stop();
    /// True while particles are still to come or alive.
    bool IsPlaying() const { return _playing; }
    const std::vector<Particle>& Particles() const { return _particles; }

    void Reflect(FieldVisitor& fields) override;

  protected:
    void Update() override;

  private:
    struct Birth {
        double time;
        Vector3 velocity;
    };

    void Advance(double seconds);
    void Emit();
    Vector3 Direction(std::int64_t index, std::int64_t count) const;

    bool _playing = false;
    double _time = 0;
    std::int64_t _nextParticle = 0;  // counted across cycles
    std::vector<Birth> _births;      // one per live particle, in the same order
    std::vector<Particle> _particles;
};

}  // namespace engine
