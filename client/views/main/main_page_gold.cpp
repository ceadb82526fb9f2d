// The gold clicks of the main page: every ClickGoldLimit-th tap asks the server for gold. The
// gift floats up as "+amount"; the server may start a cool-down, shown by a shade that drains
// off the gold button while taps open the cool-down notice, or end the day's allowance.

#include <algorithm>
#include <string>

#include "client/model/config.h"
#include "client/model/model.h"
#include "client/net/network.h"
#include "client/services/format_utils.h"
#include "client/ui/view_text.h"
#include "client/ui/views/cd_view.h"
#include "client/views/main/main_page.h"
#include "engine/core/time.h"
#include "engine/text/format.h"
#include "wire/api_calls.h"
#include "wire/building_records.h"

namespace {

// Holding t within 0 to 1 keeps a late frame from overshooting either end: Blend(1, 0, 0.25) gives
// 0.75, and a t of 1.2 gives 0.
float Blend(float from, float to, float t) {
    return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

void MainPage::OnGold() {
    // The shade's active state doubles as the cool-down flag: GoldCD switches it on and off, and
    // while it is on, taps are not counted.
    if (GoldShadow && GoldShadow->Owner().ActiveSelf()) {
        ShowView<CDView>();
        return;
    }
    if (GoldPartial) {
        GoldPartial->Play();
    }
    _clickCount = _clickCount + 1;
    SetShown(GetGoldBg, true);
    // The sound is named after the running count, so the third tap of a round plays "3".
    PlaySound(std::to_string(_clickCount));
    if (_clickCount >= ClickGoldLimit) {
        SetShown(GetGoldBg, false);
        // The round restarts before the request goes out, so taps made while the answer is pending
        // already count towards the next gift.
        _clickCount = 0;
        if (GoldProcess) {
            GoldProcess->Owner().SetActive(false);
        }
        SendClickGold();
        return;
    }
    if (GoldProcess) {
        GoldProcess->Owner().SetActive(true);
        // Both operands are cast so the division keeps its fraction: 3 taps of a limit of 10 fill
        // 0.3.
        GoldProcess->Fill(static_cast<float>(_clickCount) / static_cast<float>(ClickGoldLimit));
    }
}

void MainPage::SendClickGold() {
    CallServer(*this, wire::api::GetGold{}, &MainPage::OnGoldAnswer);
}

void MainPage::OnGoldAnswer(const wire::MainPage::GoldResp& gold) {
    Player* player = GetPlayer();
    // A refused amount ends the handling here, so neither the floating text nor a cool-down
    // follows a gift the player did not receive.
    if (player && !player->AddMoney(gold.addMoney)) {
        GetLog().Error("getGold answer refused: the balance would pass the gold bound");
        return;
    }
    // A newer gift takes the label over from one still rising.
    StopSequence(kGoldTextSequence);
    StartSequence(kGoldTextSequence, PlayGoldText(gold.addMoney));
    // Checked before the cool-down: with the gold button hidden for the day, an answer that also
    // sets intoCD starts no shade.
    if (gold.todayOver) {
        SetShown(ClickGold, false);
        return;
    }
    if (gold.intoCD) {
        const auto& config = Config::Instance();
        // A cool-down still running is stopped first, so that two sequences never drive the same
        // shade.
        StopSequence(kGoldCDSequence);
        StartSequence(kGoldCDSequence, GoldCD(config ? config->CDTime() : 0.0f));
    }
}

// Runs for one second of game time, raising and fading the label a step per frame: at t = 0.5 it
// is halfway up with alpha 0.5.
engine::Sequence MainPage::PlayGoldText(float num) {
    if (!GetGoldText) {
        co_return;
    }
    engine::RectTransform& transform = GetGoldText->Owner().Transform();
    transform.localPosition = engine::Vector3{0, kGoldTextFrom, 0};
    GetGoldText->SetValue(engine::Format("+{0}", {FormatUtils::Money(num)}));
    const double start = GetTime().GameTime();
    // Only red, green and blue are reused below, so a faded alpha left by an interrupted run does
    // not carry over.
    const engine::Color color = GetGoldText->GetColor();
    // The label can disappear between frames, so it is tested again after each wait, before the
    // transform taken from its owner is touched.
    while (GetGoldText) {
        const auto t = static_cast<float>(GetTime().GameTime() - start);
        if (!(t < 1)) {
            co_return;
        }
        engine::Vector3 position = transform.localPosition;
        position.y = Blend(kGoldTextFrom, kGoldTextTo, t);
        transform.localPosition = position;
        GetGoldText->SetColor(engine::Color{color.r, color.g, color.b, Blend(1, 0, t)});
        co_await engine::NextFrame{};
    }
}

engine::Sequence MainPage::GoldCD(float CDTime) {
    if (!GoldShadow) {
        co_return;
    }
    GoldShadow->Owner().SetActive(true);
    const double start = GetTime().GameTime();
    while (GoldShadow) {
        const auto elapsed = static_cast<float>(GetTime().GameTime() - start);
        // The negated test also ends a cool-down of 0, as given without a configuration, or of
        // not-a-number. The division below therefore sees only a positive CDTime.
        if (!(elapsed < CDTime)) {
            GoldShadow->Owner().SetActive(false);
            // Refilled while hidden, so the next cool-down starts from a full shade.
            GoldShadow->SetFillAmount(1);
            co_return;
        }
        GoldShadow->SetFillAmount(Blend(1, 0, elapsed / CDTime));
        co_await engine::NextFrame{};
    }
}
