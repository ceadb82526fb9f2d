#include "engine/animation/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/reflect.h"
#include "engine/core/time.h"

namespace engine {

namespace {

// Bad scene data (a huge count, a tiny duration) must not stall a frame or exhaust memory.
constexpr std::size_t kMaxParticles = 4096;
// 2^53: particle indexes stay exact as doubles below it; a looping play never gets there.
constexpr double kEndlessIndex = 9007199254740992.0;

}  // namespace

void ParticleSystem::Reflect(FieldVisitor& fields) {
    fields.Field("Duration", Duration);
    fields.Field("EmissionCount", EmissionCount);
    fields.Field("Lifetime", Lifetime);
    fields.Field("Speed", Speed);
    fields.Field("Angle", Angle);
    fields.Field("Spread", Spread);
    fields.Field("Gravity", Gravity);
    fields.Field("Loop", Loop);
    fields.Method("Play", [this] { Play(); });
    fields.Method("Stop", [this] { Stop(); });
    // The burst marker of clips: a clip's "Emit" event starts the effect on its object.
    fields.Method("Emit", [this] { Play(); });
}

void ParticleSystem::Play() {
    Stop();
    _playing = true;
    Advance(0);
}

void ParticleSystem::Stop() {
    _playing = false;
    _time = 0;
    _nextParticle = 0;
    _births.clear();
    _particles.clear();
}

void ParticleSystem::Update() {
    if (_playing) {
        Advance(GetTime().DeltaTime());
    }
}

void ParticleSystem::Advance(double seconds) {
    _time += seconds;
    Emit();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _births.size(); ++i) {
        const double age = _time - _births[i].time;
        if (age >= Lifetime) {
            continue;
        }
        const auto t = static_cast<float>(age);
        const Vector3 v0 = _births[i].velocity;
        _births[kept] = _births[i];
        _particles[kept] = {v0 * t + Gravity * (0.5f * t * t), v0 + Gravity * t, Lifetime - t};
        ++kept;
    }
    _births.resize(kept);
    _particles.resize(kept);
    const bool endless = Loop && Duration > 0 && EmissionCount > 0;
    if (!endless && _nextParticle >= EmissionCount && _births.empty()) {
        _playing = false;
    }
}

void ParticleSystem::Emit() {
    const std::int64_t count = EmissionCount;
    if (count <= 0) {
        return;
    }
    // Particle k of the play is born at k * step, across cycles alike.
    const double step =
        Duration > 0 ? static_cast<double>(Duration) / static_cast<double>(count) : 0;
    const double end = Loop && step > 0 ? kEndlessIndex : static_cast<double>(count);
    const auto firstBornAfter = [&](double time) {
        return std::min(step > 0 ? std::floor(time / step) + 1 : end, end);
    };
    if (_time > Lifetime) {
        // Births whose life is over by now are skipped unseen, so that one long frame costs no
        // more than the particles it leaves alive.
        const double firstAlive = firstBornAfter(_time - Lifetime);
        _nextParticle = std::max(_nextParticle, static_cast<std::int64_t>(firstAlive));
    }
    while (static_cast<double>(_nextParticle) < end) {
        const double birth = static_cast<double>(_nextParticle) * step;
        if (birth > _time) {
            break;
        }
        if (_births.size() >= kMaxParticles) {
            _nextParticle = static_cast<std::int64_t>(firstBornAfter(_time));
            break;
        }
        _births.push_back({birth, Direction(_nextParticle % count, count) * Speed});
        _particles.emplace_back();
        ++_nextParticle;
    }
}

Vector3 ParticleSystem::Direction(std::int64_t index, std::int64_t count) const {
    const double share = (static_cast<double>(index) + 0.5) / static_cast<double>(count);
    const double degrees = Angle - Spread / 2.0 + Spread * share;
    const double radians = degrees * std::numbers::pi / 180.0;
    return {static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians)), 0};
}

}  // namespace engine
