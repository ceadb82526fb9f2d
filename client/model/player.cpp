/*
 * Implements the player record's rules that go beyond plain storage: bounded gold, waits counted
 * down together, and the withdrawal options still open, which CanWithDraw later compares with the
 * cash balance.
 */
#include "client/model/player.h"

#include <algorithm>
#include <cmath>

#include "client/model/config.h"
#include "wire/field_check.h"

void Player::SetRedRainCd(float seconds) {
    _clickRedPocketRainCD = std::trunc(seconds);
}

bool Player::AddMoney(float money) {
    const float sum = _money + money;
    // Written as a negated range test so that a NaN sum, which fails both comparisons, is refused
    // too.
    if (!(sum >= 0 && sum <= wire::kMaxGold)) {
        return false;
    }
    _money = sum;
    return true;
}

void Player::Update(float deltaTime) {
    _clickRedPocketRainCD = _clickRedPocketRainCD - deltaTime;
    _onLineAwardCD = _onLineAwardCD - deltaTime;
    _adcdtimes = _adcdtimes - deltaTime;
    _flyMoneyTime = _flyMoneyTime - deltaTime;
    _flyRmbTime = _flyRmbTime - deltaTime;
}

void Player::UpdateWithDrawList(const std::vector<std::int32_t>& usedList) {
    const auto& config = Config::Instance();
    UpdateWithDrawList(usedList, config ? config->GetDrawItems() : std::vector<WithDrawItem>{});
}

void Player::UpdateWithDrawList(const std::vector<std::int32_t>& usedList,
                                const std::vector<WithDrawItem>& options) {
    std::vector<WithDrawItem> open;
    for (const WithDrawItem& option : options) {
        // Keeps options whose id is unused: ids 1, 2, 3 with 2 used leave 1 and 3.
        if (std::find(usedList.begin(), usedList.end(), option.id) == usedList.end()) {
            open.push_back(option);
        }
    }
    _withDrawList = std::move(open);
}

bool Player::CanWithDraw() const {
    // An amount equal to the balance counts, and an empty list gives false.
    return std::any_of(_withDrawList.begin(), _withDrawList.end(),
                       [this](const WithDrawItem& option) { return option.amount <= _rmb; });
}
