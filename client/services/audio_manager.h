// Sound effects by clip name, and the player's sound switch. The switch is read from the store
// once, at creation, and every change is written through at once. A sound plays on the first
// idle player of the pool (an AudioSource on a child object of the service); the pool grows by
// one only when every player is busy and never shrinks. With sound off nothing happens at all: no
// lookup, no log, no player.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/app/singleton_behaviour.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"

class AudioManager : public SingletonBehaviour<AudioManager> {
  public:
    /// The store key of the switch: 0 sound on (also when absent), 1 sound off.
    static constexpr std::string_view kSoundKey = "sound";

    /// Every clip the game can play, bound in the scene data; callers name them by clip name.
    std::vector<engine::AudioClipAsset> AudioClipList;

    /// Plays the named clip once at full volume, unless sound is off.
    void PlayAudio(std::string_view audioName);
    void Click() { PlayAudio("click"); }
    /// The clip of that name, or null with one error line.
    const engine::AudioClipAsset* GetClip(std::string_view clipName);
    void ChangeSoundStates(bool isOn);
    /// 0 when sound is on, 1 when it is off.
    std::int32_t GetSoundInfo() const { return _soundIsOn; }

    /// The players made so far, in creation order.
    std::size_t PlayerCount() const { return _audioSourceList.size(); }
    const engine::AudioSource* Player(std::size_t index) const {
        return _audioSourceList.at(index).Get();
    }

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    engine::AudioSource& FreePlayer();

    std::vector<engine::Ref<engine::AudioSource>> _audioSourceList;
    std::map<std::string, engine::AudioClipAsset, std::less<>> _dic;
    std::int32_t _soundIsOn = 0;
};
