// The autoplay's taste: what a player taps first on each screen. First fitting rule wins, so
// the specific rules of a screen come before the general ones; names are the objects' own
// names in the scene and the view templates. Extend by adding a line:
//   {screen, pattern, priority, condition, after seconds on the screen, cooldown, wait, taps}
// (autoplay_policy.h says what each means).
#include "app/autoplay/autoplay_policy.h"

namespace app {

namespace {

constexpr PolicyRule kRules[] = {
    // Never: leaving the game, or the account.
    {"ui_gamequit", "quit", kNever},
    {"*", "*logout*", kNever},
    {"*", "*log_out*", kNever},
    {"*", "*exit*", kNever},
    {"ui_gamequit", "stay", 90},

    // The start page: agree, read the agreement once, then log in.
    {"start", "*/agree", 100, Condition::IsOff},
    {"start", "StartPage/login/button", 90, Condition::Always, 0, 3},
    {"start", "StartPage/agreement/*close*", 80, Condition::Always, 2},
    {"start", "StartPage/agreement/*", 70, Condition::Always, 2},
    {"start", "*agreement_link*", 95, Condition::Always, 0, 3600},

    // The real-name form: fill both fields, then send.
    {"view", "*name_input*", 85, Condition::IsEmpty},
    {"view", "*card_input*", 85, Condition::IsEmpty},
    {"view", "*/id_panel/*send*", 75, Condition::Always, 0, 5, 1},
    {"view", "*/id_panel/*back*", 40, Condition::Always, 6},
    {"view", "*/id_panel/*", 5},

    // The user centre: sign in, take the online task, open the real-name form.
    {"ui_usercenter", "*/sign/action", 65, Condition::Always, 0, 10},
    {"ui_usercenter", "*/online/action", 62, Condition::Always, 0, 10},
    {"ui_usercenter", "*/id_row/action", 55, Condition::Always, 1, 30},

    // Withdrawal: when the cash reaches an option, go to the wallet, choose it and confirm.
    {"ui_usercenter", "*/wallet/withdraw", 66, Condition::CanWithdraw, 0.5, 30},
    {"ui_withdraw", "*/confirm", 65, Condition::CanWithdraw, 1, 5},
    {"ui_withdraw", "*/confirm", 12, Condition::Always, 0, 20},

    // Red pockets: open, then take.
    {"view", "*open*", 80, Condition::Always, 0, 3, 1},

    // Any dialog: the doubled reward (an ad), then the plain one, then close after a look.
    // An ad takes a few seconds: wait for it rather than take the plain reward meanwhile.
    {"view", "*double*", 70, Condition::Always, 0.5, 3, 4},
    {"view", "ad", 68, Condition::Always, 0.5, 3, 4},
    {"view", "*receive*", 60, Condition::Always, 0.5, 3, 1},
    {"view", "get*", 60, Condition::Always, 0.5, 3, 1},
    {"view", "normal", 60, Condition::Always, 0.5, 3, 1},
    {"view", "sure*", 58, Condition::Always, 0.5, 3, 1},
    {"view", "ok", 58, Condition::Always, 0.5, 3, 1},
    {"view", "confirm", 58, Condition::Always, 0.5, 3, 1},
    {"view", "*close*", 40, Condition::Always, 5},
    {"view", "*back*", 40, Condition::Always, 5},
    {"view", "*cancel*", 40, Condition::Always, 5},
    {"view", "*close*", 5},
    {"view", "*back*", 5},
    {"view", "*cancel*", 5},

    // The main page: level up when the gold reaches the price, catch what flies, collect
    // often, take every bonus when it is ready, withdraw when the cash allows.
    {"main", "MainPage/actions/levelup", 80, Condition::CanLevelUp, 0, 1},
    {"main", "MainPage/fly/*", 75, Condition::Always, 0, 2},
    {"main", "MainPage/actions/collect", 70, Condition::Always, 0, 3},
    {"main", "MainPage/hud/user", 55, Condition::CanWithdraw, 0, 60},
    // Every eighth tap of the gold click asks for gold.
    {"main", "MainPage/gold_click/*", 50, Condition::Always, 0, 6, 0, 8},
    {"main", "MainPage/sides/*", 45, Condition::Always, 0, 20},
    {"main", "MainPage/actions/levelup", 12, Condition::Always, 0, 30},
};

}  // namespace

std::span<const PolicyRule> DefaultRules() {
    return kRules;
}

}  // namespace app
