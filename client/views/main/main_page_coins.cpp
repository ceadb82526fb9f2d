// The coins of the main page: one pops into a slot for every frame in which production cycles
// completed, and a collect empties the slots with a falling-coin animation.

#include <algorithm>

#include "client/model/model.h"
#include "client/ui/view_text.h"
#include "client/views/main/main_page.h"

// Each frame's cycles are consumed here, and only whether there were some matters: three cycles
// completed in one frame still pop a single coin.
void MainPage::UpdateAnimation() {
    const auto& model = Model::Instance();
    const std::int32_t cycles = model ? model->Consume() : 0;
    const auto slots = static_cast<std::int32_t>(Coins.size());
    if (cycles > 0) {
        PlaySound("money");
        if (!PopAnimations.empty()) {
            // While a slot is free, the coin uses the animation of the slot it will fill, so with
            // 2 coins out index 2 plays. Once the slots are full, a random animation plays
            // instead.
            const std::size_t index = _coinCount >= slots ? RandomIndex(PopAnimations.size())
                                                          : static_cast<std::size_t>(_coinCount);
            if (index < PopAnimations.size() && PopAnimations[index]) {
                const engine::Ref<MainPage> self(this);
                // The count rises in the callback, not here, so the slot lights up only after
                // OnCoinAdd has run. The page may be gone by then, hence the check.
                PopAnimations[index]->Play([self] {
                    if (self) {
                        self->OnCoinAdd();
                    }
                });
            } else {
                GetLog().Error("no coin pop animation " + std::to_string(index));
            }
        }
    }
    for (std::int32_t j = 0; j < slots; ++j) {
        SetShown(Coins[static_cast<std::size_t>(j)], j < _coinCount);
    }
    SetShown(Star, _coinCount == slots);
}

void MainPage::OnCoinAdd() {
    if (AllCoins) {
        AllCoins->Play(nullptr);
    }
    // Pops continue while the slots are full; the cap stops the count from passing the number of
    // slots.
    _coinCount = std::min(_coinCount + 1, static_cast<std::int32_t>(Coins.size()));
}

void MainPage::OnCollect() {
    const auto& model = Model::Instance();
    const float amount = model ? model->Collect() : 0.0f;
    // Written as a negation so that a not-a-number amount also leaves the coins where they are.
    if (!(amount > 0)) {
        return;
    }
    PlaySound("collect");
    _coinCount = 0;
    if (!FallAnimations.empty()) {
        if (const auto& fall = FallAnimations[RandomIndex(FallAnimations.size())]) {
            fall->Play(nullptr);
        }
    }
    PlaySound("collect");
}
