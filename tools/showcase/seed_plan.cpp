#include "tools/showcase/seed_plan.h"

#include <algorithm>

#include "wire/account_records.h"

namespace showcase {

namespace {

constexpr std::int32_t kOwnLevel = 10;
constexpr std::int32_t kTopLevel = 30;
constexpr std::int64_t kMinuteMs = 60'000;
// The withdrawal amounts real servers offer, smallest first; more options go on by thousands.
constexpr float kAmounts[] = {0.3f, 0.5f, 1, 2, 5, 10, 20, 30, 50, 100, 200, 300, 500, 800};
// Cash record kinds in turn: rain, level-up pocket, shake, task, withdrawal, cash reward.
constexpr std::int32_t kKinds[] = {1, 0, 3, 2, wire::kRecordWithdrawal, 4};

wire::Config::WithDrawItem Option(int index) {
    const int known = static_cast<int>(std::size(kAmounts));
    const float amount =
        index < known ? kAmounts[index] : 1000.0f * static_cast<float>(index - known + 1);
    // Larger amounts carry a fee of one per cent, as some servers take.
    const float actual = amount >= 20 ? amount * 0.99f : amount;
    return {index + 1, amount, actual};
}

}  // namespace

SeedPlan PlanFor(const DataSet& set) {
    SeedPlan plan;
    plan.nickName = OwnName(set);
    plan.level = kOwnLevel;
    plan.gold = 123456;
    plan.cash = 8.88;
    const int rows = set.rows;
    for (int i = 0; i < rows; ++i) {
        // From the top level down to just above the player's.
        const std::int32_t level = kTopLevel - (kTopLevel - kOwnLevel - 1) * i / std::max(rows, 1);
        plan.others.push_back({OtherName(set, i), level});
        plan.withdrawOptions.push_back(Option(i));
    }
    for (int i = 0; i < rows; ++i) {
        const std::int32_t kind = kKinds[static_cast<std::size_t>(i) % std::size(kKinds)];
        double rmb = 0.01 + static_cast<double>((i * 37) % 50) / 100.0;
        if (kind == wire::kRecordWithdrawal) {
            // A withdrawal of one of the small options on offer, as players make them; with
            // none on offer, of an amount no option has.
            const std::size_t small = std::min<std::size_t>(plan.withdrawOptions.size(), 4);
            rmb = small == 0
                      ? -0.3
                      : -static_cast<double>(
                            plan.withdrawOptions[static_cast<std::size_t>(i) % small].amount);
        }
        plan.records.push_back({(i + 1) * 47 * kMinuteMs, rmb, kind});
    }
    plan.rankSize = rows;
    plan.receivers = rows;
    return plan;
}

std::string LoginCode(const SeedPlan& plan) {
    return plan.weChatUser + ":1";
}

}  // namespace showcase
