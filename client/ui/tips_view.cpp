/*
 * Shows one toast and animates it away in a coroutine. Show fills the line, stores the position
 * and starts ShowTips, which shows both parts, waits, then moves and fades them frame by frame.
 * _showing is set by the first step of the sequence and cleared by its last, and Show drops calls
 * in between.
 */
#include "client/ui/tips_view.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"

void TipsView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("TipsText", TipsText);
    fields.Field("Bg", Bg);
    fields.Field("ShowTime", ShowTime);
}

void TipsView::Awake() {
    SingletonBehaviour<TipsView>::Awake();
    _showing = false;
}

void TipsView::OnDestroy() {
    SingletonBehaviour<TipsView>::OnDestroy();
    StopSequence("ShowTips");
}

void TipsView::Show(std::string tips, engine::Vector3 localPosition, engine::Color color) {
    if (_showing) {
        return;
    }
    if (TipsText) {
        TipsText->SetValue(std::move(tips));
        TipsText->SetColor(color);
    }
    _localPosition = localPosition;
    // Its first step runs now, so a second Show in the same frame is already dropped.
    StartSequence("ShowTips", ShowTips());
}

void TipsView::SetVisible(bool visible) {
    if (TipsText) {
        TipsText->Owner().SetActive(visible);
    }
    if (Bg) {
        Bg->Owner().SetActive(visible);
    }
}

void TipsView::Place(engine::Vector3 position, bool background) {
    if (TipsText) {
        TipsText->Owner().Transform().localPosition = position;
    }
    if (background && Bg) {
        Bg->Owner().Transform().localPosition = position;
    }
}

engine::Sequence TipsView::ShowTips() {
    _showing = true;
    Place(_localPosition, false);
    SetVisible(true);
    if (Bg) {
        // The fade of an earlier toast leaves the background nearly transparent, so it starts
        // again from opaque white.
        Bg->SetColor(engine::Color{1, 1, 1, 1});
    }

    co_await engine::Seconds{kHoldSeconds};

    const double start = GetTime().GameTime();
    // Only red, green and blue of these colours are used; the alpha during the fade comes from the
    // elapsed time alone.
    const engine::Color line = TipsText ? TipsText->GetColor() : engine::Color{};
    const engine::Color back = Bg ? Bg->GetColor() : engine::Color{};
    while (true) {
        const auto elapsed = static_cast<float>(GetTime().GameTime() - start);
        // A ShowTime of 0 leaves the loop here, before the division below; the negated form also
        // ends it on not-a-number.
        if (!(elapsed < ShowTime)) {
            break;
        }
        const float t = elapsed / ShowTime;
        // With ShowTime 1, a quarter of a second gives t = 0.25: 30 units up and an alpha of 0.75.
        Place({_localPosition.x, _localPosition.y + t * _distance, _localPosition.z}, true);
        if (TipsText) {
            TipsText->SetColor({line.r, line.g, line.b, 1 - t});
        }
        if (Bg) {
            Bg->SetColor({back.r, back.g, back.b, 1 - t});
        }
        co_await engine::NextFrame{};
    }

    SetVisible(false);
    Place({}, true);
    _showing = false;
}
