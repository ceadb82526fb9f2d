// Sound through SDL2_mixer on the audio device. A clip's WAV file is loaded on its first play
// and kept for the backend's lifetime (a file that cannot be loaded is logged once and plays
// nothing). Each voice plays on a mixer channel of its own; more channels are allocated when
// all are busy. A voice is playing while its channel plays it and no later voice took the
// channel. The backend owns SDL's audio subsystem and the device while it lives.
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

class Log;
class World;

class SdlMixerBackend final : public AudioBackend {
  public:
    /// The backend on the default audio device, or null (with the reason in the log) when no
    /// device opens.
    static std::unique_ptr<SdlMixerBackend> Open(Log& log);
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    AudioVoice Play(const AudioClipData& clip, float volume, bool loop) override;
    void Stop(AudioVoice voice) override;
    bool IsPlaying(AudioVoice voice) const override;

  private:
    explicit SdlMixerBackend(Log& log) : _log(log) {}

    Mix_Chunk* Chunk(const AudioClipData& clip);
    int FreeChannel();

    Log& _log;
    std::map<std::string, Mix_Chunk*> _chunks;  // null for files that failed to load
    std::vector<AudioVoice> _channelVoices;     // the last voice started on each channel
    std::map<AudioVoice, int> _voiceChannels;
    AudioVoice _nextVoice = 1;
};

/// Gives the world the mixer backend when a device opens; a headless run, or one without a
/// device, keeps the world's silent backend. True when sound is on.
bool InstallDeviceAudio(World& world, bool headless);

}  // namespace engine
