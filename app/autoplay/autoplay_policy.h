// Which target the autoplay taps next: a small table of rules (autoplay_rules.cpp) gives each
// target a priority from where it is (the screen), its name and the state of the game, and the
// pick is the highest, ties and a share of exploring taps drawn from a seeded generator. When
// only targets that are explored are left, the policy mostly waits: one look in so many taps
// one of them at random.
//
// A rule's pattern is a glob ('*' for any run of characters): one with a '/' is matched against
// the target's whole path, one without against its own name. A rule's screen is "start" (the
// start scene), "main" (the main page with no view over it), "view" (any view), a view's name
// ("ui_setting"), or "*". The first rule that fits a target decides its priority; a target no
// rule fits is explored: more eagerly while it was never tapped. A target tapped within its
// rule's cooldown, or told to rest, rests (only an exploring tap or the watchdog picks it), and
// kNever is never tapped, not even when exploring.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/autoplay/tap_targets.h"

namespace app {

enum class Condition {
    Always,
    CanLevelUp,   // the gold reaches the next level's price
    CanWithdraw,  // some withdrawal option is within the cash
    IsOff,        // a toggle that is off
    IsEmpty,      // an input field without text
};

struct PolicyRule {
    std::string_view screen;
    std::string_view pattern;
    int priority = 0;
    Condition condition = Condition::Always;
    /// The screen has been shown at least this long (game seconds).
    double afterSeconds = 0;
    /// Game seconds after a tap before the same target counts again.
    double cooldown = 2;
    /// Game seconds without taps after this one while the screen stays (an ad playing, a
    /// dialog's answer on its way).
    double wait = 0;
    /// Taps in a row (a button that counts its taps).
    int taps = 1;
};

inline constexpr int kNever = -1;
inline constexpr int kResting = 1;
inline constexpr int kExplore = 10;
inline constexpr int kUntried = 25;

/// The game's rules, most specific first.
std::span<const PolicyRule> DefaultRules();

/// What the rules look at besides the targets themselves.
struct Situation {
    std::string scene;  // the active scene's name
    std::string view;   // the view shown now, empty on the page itself
    double screenSeconds = 0;
    double now = 0;  // game seconds
    bool canLevelUp = false;
    bool canWithdraw = false;
};

/// '*' matches any run of characters, everything else itself.
bool GlobMatch(std::string_view pattern, std::string_view text);

class Policy {
  public:
    explicit Policy(std::uint32_t seed, std::span<const PolicyRule> rules = DefaultRules(),
                    double exploreShare = 0.06);

    /// The priority of one target now (kNever, kResting, a rule's, kUntried or kExplore).
    int PriorityOf(const TapTarget& target, const Situation& situation) const;
    struct Choice {
        std::size_t index = 0;
        /// The wait and the taps of the rule that chose it.
        double wait = 0;
        int taps = 1;
    };
    /// The target to tap, or empty when none may be tapped (or the policy waits). Remembers
    /// the pick as tapped at situation.now.
    std::optional<Choice> Pick(const std::vector<TapTarget>& targets, const Situation& situation);
    /// The same, limited to targets whose own name fits one of `patterns` (the watchdog's way
    /// out of a screen that stopped changing); kNever targets stay out.
    std::optional<std::size_t> PickNamed(const std::vector<TapTarget>& targets,
                                         const Situation& situation,
                                         std::span<const std::string_view> patterns);

    void RememberTap(const std::string& path, double now) { _lastTap[path] = now; }
    /// Lets the target rest until `until` (game seconds): a tap on it changed nothing.
    void Rest(const std::string& path, double until) { _restUntil[path] = until; }
    /// Paths tapped at least once.
    std::size_t TriedCount() const { return _lastTap.size(); }

  private:
    const PolicyRule* RuleFor(const TapTarget& target, const Situation& situation) const;

    std::span<const PolicyRule> _rules;
    double _exploreShare;
    std::mt19937 _random;
    std::map<std::string, double, std::less<>> _lastTap;
    std::map<std::string, double, std::less<>> _restUntil;
};

}  // namespace app
