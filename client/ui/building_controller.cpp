/*
 * Plays a building's clips and calls back when one is over. Show, Hide and Break go through Run,
 * which stores the handler, starts the clip and sets the state. LateUpdate waits for House to fall
 * idle, and Emit reads the state to pick its effect.
 */
#include "client/ui/building_controller.h"

#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

void BuildingController::Reflect(engine::FieldVisitor& fields) {
    fields.Field("House", House);
    fields.Field("ShowEffect", ShowEffect);
    fields.Field("HideEffect", HideEffect);
    fields.Field("ShowClip", ShowClip);
    fields.Field("HideClip", HideClip);
    fields.Field("BreakClip", BreakClip);
    fields.Field("Info", Info);
    fields.Field("Level", Level);
    fields.Field("Name", Name);
    fields.Method("Emit", [this] { Emit(); });
}

void BuildingController::Awake() {
    _state = State::None;
    if (Info) {
        Info->SetActive(false);
    }
}

void BuildingController::Fill(std::int32_t level, const std::string& name) {
    if (Info) {
        Info->SetActive(true);
    }
    if (Level) {
        Level->Fill({level});
    }
    if (Name) {
        Name->Fill({name});
    }
}

void BuildingController::Show(std::function<void()> handler) {
    Run(ShowClip, State::Show, std::move(handler));
}

void BuildingController::Hide(std::function<void()> handler) {
    Run(HideClip, State::Hide, std::move(handler));
}

void BuildingController::Break(std::function<void()> handler) {
    Run(BreakClip, State::Break, std::move(handler));
}

void BuildingController::Run(const engine::AnimationClipAsset& clip, State state,
                             std::function<void()> handler) {
    _handler = std::move(handler);
    if (House) {
        // A clip without data is asked for by an empty name; the state is still set, so the
        // handler runs once House is idle.
        House->Play(clip.data ? std::string_view(clip.data->name) : std::string_view());
    }
    _state = state;
}

void BuildingController::Emit() {
    if (_state == State::Show && ShowEffect) {
        ShowEffect->SetTrigger("emit");
    } else if (_state == State::Hide && HideEffect) {
        HideEffect->SetTrigger("emit");
    }
}

void BuildingController::LateUpdate() {
    // Without House there is no clip to wait for, and the handler runs at the next LateUpdate.
    if (_state == State::None || (House && House->IsPlaying())) {
        return;
    }
    // Reset before the call, so a handler that starts another clip keeps the state Run sets.
    _state = State::None;
    if (_handler) {
        // A copy, because a handler that calls Show, Hide or Break replaces _handler while it is
        // still running.
        auto handler = _handler;
        handler();
    }
}
