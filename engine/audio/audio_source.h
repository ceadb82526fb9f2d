// AudioSource: plays its Clip at its Volume, once or looping, through an audio backend. Play
// restarts the clip from its beginning; a source without a loaded clip plays nothing and is free
// at once. Destroying the source ends its voice.
//
// The backend is the World's, unless UseBackend names another.
#pragma once

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource final : public Component {
  public:
    AudioClipAsset Clip;
    /// 0 to 1; values outside are clamped when playing.
    float Volume = 1;
    bool Loop = false;

    void Play();
    void Stop();
    bool IsPlaying() const;

    /// Plays through `backend` from now on, which must outlive the source; a voice playing on
    /// the old backend is stopped.
    void UseBackend(AudioBackend& backend);

    void Reflect(FieldVisitor& fields) override;

  protected:
    void OnDestroy() override { Stop(); }

  private:
    AudioBackend& Backend() const;

    AudioBackend* _backend = nullptr;
    AudioVoice _voice = kNoVoice;
};

}  // namespace engine
