/*
 * Drives at most one backend voice per source: _voice holds the handle from Play until Stop, even
 * after the clip has run out.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace engine {

void AudioSource::Reflect(FieldVisitor& fields) {
    fields.Field("Clip", Clip);
    fields.Field("Volume", Volume);
    fields.Field("Loop", Loop);
    fields.Method("Play", [this] { Play(); });
    fields.Method("Stop", [this] { Stop(); });
}

void AudioSource::Play() {
    Stop();
    if (Clip.data) {
        _voice = Backend().Play(*Clip.data, std::clamp(Volume, 0.0f, 1.0f), Loop);
    }
}

void AudioSource::Stop() {
    // A source without a voice asks for no backend here.
    if (_voice != kNoVoice) {
        Backend().Stop(_voice);
        _voice = kNoVoice;
    }
}

bool AudioSource::IsPlaying() const {
    return _voice != kNoVoice && Backend().IsPlaying(_voice);
}

void AudioSource::UseBackend(AudioBackend& backend) {
    // The handle belongs to the backend that issued it, so it is ended there before the switch.
    Stop();
    _backend = &backend;
}

AudioBackend& AudioSource::Backend() const {
    return _backend ? *_backend : GetWorld().Audio();
}

}  // namespace engine
