/*
 * Simulates playback with timestamps: Play records a start time, and whether a voice still plays
 * is worked out from the current game time.
 */
#include "engine/audio/null_audio_backend.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/core/time.h"

namespace engine {

AudioVoice NullAudioBackend::Play(const AudioClipData& clip, float volume, bool loop) {
    (void)volume;
    // Ended voices are forgotten here, so the table holds no more than what plays at once.
    std::erase_if(_voices, [this](const auto& entry) { return !Playing(entry.second); });
    // Numbers are not reused, so an old handle can't answer for a newer voice.
    const AudioVoice voice = _nextVoice++;
    _voices[voice] = {_time.GameTime(), clip.length, loop};
    return voice;
}

void NullAudioBackend::Stop(AudioVoice voice) {
    _voices.erase(voice);
}

bool NullAudioBackend::IsPlaying(AudioVoice voice) const {
    const auto found = _voices.find(voice);
    return found != _voices.end() && Playing(found->second);
}

std::size_t NullAudioBackend::PlayingCount() const {
    return static_cast<std::size_t>(
        std::count_if(_voices.begin(), _voices.end(),
                      [this](const auto& entry) { return Playing(entry.second); }));
}

bool NullAudioBackend::Playing(const Voice& voice) const {
    // Tested before the loop flag, so an empty looping clip isn't playing either.
    if (voice.length <= 0) {
        return false;
    }
    // A 2-second clip started at 10 still plays at 11.9 and has ended at 12.
    return voice.loop || _time.GameTime() < voice.start + voice.length;
}

}  // namespace engine
