/*
 * Resolves clip names through a map filled once in Awake, so a clip added to the list afterwards
 * is not found. PlayAudio takes an idle player, gives it the clip and starts it. The switch is
 * tested in memory; the store is read in Awake and written on a change.
 */
#include "client/services/audio_manager.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "engine/store/key_value_store.h"
#include "engine/text/format.h"

void AudioManager::Reflect(engine::FieldVisitor& fields) {
    fields.Field("AudioClipList", AudioClipList);
}

void AudioManager::Awake() {
    SingletonBehaviour<AudioManager>::Awake();
    _soundIsOn = GetWorld().Store().GetInt(kSoundKey, 0);
    // Only 0 (on) and 1 (off) are ever written; anything else is a damaged store.
    if (_soundIsOn != 0 && _soundIsOn != 1) {
        GetLog().Warning("stored sound switch ignored: neither on nor off");
        // Corrects the value in memory; the store keeps the damaged one until the next
        // ChangeSoundStates.
        _soundIsOn = 0;
    }
    for (const auto& clip : AudioClipList) {
        // A clip that failed to load has no name to be asked for.
        if (clip.data) {
            // emplace keeps the first clip when two share a name.
            _dic.emplace(clip.data->name, clip);
        }
    }
}

void AudioManager::PlayAudio(std::string_view audioName) {
    if (_soundIsOn == 1) {
        return;
    }
    engine::AudioSource& player = FreePlayer();
    const engine::AudioClipAsset* clip = GetClip(audioName);
    // An unknown name clears the clip, so a reused player does not repeat its previous sound.
    player.Clip = clip ? *clip : engine::AudioClipAsset{};
    player.Volume = 1.0f;
    player.Loop = false;
    player.Play();
}

engine::AudioSource& AudioManager::FreePlayer() {
    for (const auto& player : _audioSourceList) {
        // The Ref is tested first because a player may have been destroyed; its entry stays in the
        // list and still counts in the numbering below.
        if (player && !player->IsPlaying()) {
            return *player;
        }
    }
    // One child per player keeps the service's own object free of extra components.
    auto& holder = Owner().CreateChild("player " + std::to_string(_audioSourceList.size() + 1));
    auto& added = holder.AddComponent<engine::AudioSource>();
    _audioSourceList.emplace_back(added);
    return added;
}

const engine::AudioClipAsset* AudioManager::GetClip(std::string_view clipName) {
    const auto found = _dic.find(clipName);
    if (found == _dic.end()) {
        GetLog().Error(engine::Format("audio is not found 404 : {0}", {clipName}));
        return nullptr;
    }
    return &found->second;
}

void AudioManager::ChangeSoundStates(bool isOn) {
    // The stored number is the reverse of the argument: true writes 0. Sounds already playing are
    // not stopped here.
    _soundIsOn = isOn ? 0 : 1;
    auto& store = GetWorld().Store();
    store.SetInt(kSoundKey, _soundIsOn);
    store.Save();
}
