#include "client/ui/play_once.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

void PlayOnce::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Animation", Animation);
    fields.Field("Clip", Clip);
    fields.Field("ChangeActive", ChangeActive);
}

void PlayOnce::Play(std::function<void()> handler) {
    _handler = std::move(handler);
    SetPlaying(true);
    if (Animation) {
        // A clip that failed to load has no name; playing "" plays nothing, so the next check
        // ends the step and the handler still runs.
        Animation->Play(Clip.data ? std::string_view(Clip.data->name) : std::string_view());
    }
}

void PlayOnce::LateUpdate() {
    if (!_playing || (Animation && Animation->IsPlaying())) {
        return;
    }
    SetPlaying(false);
    if (_handler) {
        // A copy, so a handler that plays again may replace the stored one safely.
        auto handler = _handler;
        handler();
    }
}

void PlayOnce::SetPlaying(bool playing) {
    _playing = playing;
    if (ChangeActive) {
        Owner().SetActive(playing);
    }
}
