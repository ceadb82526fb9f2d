// The silent backend: it makes no sound but keeps time like a real one, so that code asking
// "is it still playing?" behaves as it would with sound. A voice started at game time t plays
// until game time t + the clip's length (a looping voice until stopped; an empty clip not at
// all). Supports everything in AudioBackend; volume is accepted and ignored.
#pragma once

#include <cstddef>
#include <map>

#include "engine/audio/audio_backend.h"

namespace engine {

class Time;

class NullAudioBackend final : public AudioBackend {
  public:
    explicit NullAudioBackend(const Time& time) : _time(time) {}

    AudioVoice Play(const AudioClipData& clip, float volume, bool loop) override;
    void Stop(AudioVoice voice) override;
    bool IsPlaying(AudioVoice voice) const override;

    /// Voices playing now.
    std::size_t PlayingCount() const;

  private:
    struct Voice {
        double start;
        double length;
        bool loop;
    };

    bool Playing(const Voice& voice) const;

    const Time& _time;
    std::map<AudioVoice, Voice> _voices;
    AudioVoice _nextVoice = 1;
};

}  // namespace engine
