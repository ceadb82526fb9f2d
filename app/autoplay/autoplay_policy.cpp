/*
 * Scores tap targets against an ordered rule table and draws one of them. A target's first fitting
 * rule, its last tap and any rest still running fold into one number, and both pickers use it to
 * drop forbidden targets. Pick then compares the numbers, while PickNamed goes by its patterns
 * alone. Both record the choice at the situation's time, which feeds the next scoring, so
 * successive calls need times from one clock.
 */
#include "app/autoplay/autoplay_policy.h"

#include <algorithm>

namespace app {

namespace {

std::string_view OwnName(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "start" ignores the view: with a view over the start scene, "start" and "view" rules both fit
// and table order decides.
bool ScreenFits(std::string_view screen, const Situation& situation) {
    if (screen == "*") {
        return true;
    }
    if (screen == "start") {
        return situation.scene == "start";
    }
    if (screen == "main") {
        return situation.scene == "main" && situation.view.empty();
    }
    if (screen == "view") {
        return !situation.view.empty();
    }
    return screen == situation.view;
}

bool ConditionHolds(Condition condition, const TapTarget& target, const Situation& situation) {
    switch (condition) {
        case Condition::Always:
            return true;
        case Condition::CanLevelUp:
            return situation.canLevelUp;
        case Condition::CanWithdraw:
            return situation.canWithdraw;
        case Condition::IsOff:
            return target.kind == TargetKind::Toggle && !target.isOn;
        case Condition::IsEmpty:
            return target.kind == TargetKind::InputField && target.text.empty();
    }
    return false;
}

// "*close*" fits "panel/close_btn" but not "close_panel/ok", whose own name is "ok".
bool PatternFits(std::string_view pattern, std::string_view path) {
    return pattern.find('/') == std::string_view::npos ? GlobMatch(pattern, OwnName(path))
                                                       : GlobMatch(pattern, path);
}

}  // namespace

bool GlobMatch(std::string_view pattern, std::string_view text) {
    // Greedy with one backtrack point: the last '*' seen.
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // The last '*' swallows one more character and matching restarts behind it. "a*bc" on
            // "abbc": 'c' fails at index 2, so t goes from 2 back to resume, now 2, and "bc" fits
            // the rest.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match the empty run, so "get*" fits "get".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// The rules are only viewed, so the table must outlive the policy.
Policy::Policy(std::uint32_t seed, std::span<const PolicyRule> rules, double exploreShare)
    : _rules(rules), _exploreShare(exploreShare), _random(seed) {}

// A rule that fails any test gives way to later ones: "levelup" drops from 80 to 12 while the gold
// is short.
const PolicyRule* Policy::RuleFor(const TapTarget& target, const Situation& situation) const {
    for (const PolicyRule& rule : _rules) {
        if (ScreenFits(rule.screen, situation) && PatternFits(rule.pattern, target.path) &&
            situation.screenSeconds >= rule.afterSeconds &&
            ConditionHolds(rule.condition, target, situation)) {
            return &rule;
        }
    }
    return nullptr;
}

int Policy::PriorityOf(const TapTarget& target, const Situation& situation) const {
    const PolicyRule* rule = RuleFor(target, situation);
    // Tested before rests and cooldowns, since kResting would let an exploring tap through.
    if (rule && rule->priority == kNever) {
        return kNever;
    }
    if (const auto rest = _restUntil.find(target.path);
        rest != _restUntil.end() && situation.now < rest->second) {
        return kResting;
    }
    const auto last = _lastTap.find(target.path);
    if (!rule) {
        return last == _lastTap.end() ? kUntried : kExplore;
    }
    // The cooldown is that of the rule fitting now, not at the tap. "levelup" tapped at 100 s
    // rests at 102 s under its 30 s rule, but scores 80 once the 1 s rule fits.
    if (last != _lastTap.end() && situation.now - last->second < rule->cooldown) {
        return kResting;
    }
    return rule->priority;
}

std::optional<Policy::Choice> Policy::Pick(const std::vector<TapTarget>& targets,
                                           const Situation& situation) {
    std::vector<std::size_t> allowed;
    std::vector<std::size_t> best;
    int bestPriority = kNever;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const int priority = PriorityOf(targets[i], situation);
        if (priority == kNever) {
            continue;
        }
        allowed.push_back(i);
        if (priority > bestPriority) {
            bestPriority = priority;
            best.clear();
        }
        if (priority == bestPriority) {
            best.push_back(i);
        }
    }
    if (allowed.empty()) {
        return std::nullopt;
    }
    std::uniform_real_distribution<double> share(0, 1);
    const bool exploring = share(_random) < _exploreShare;
    // Untried targets (25) pass this test; explored, resting and priority 5 ones wait for an
    // exploring draw.
    if (!exploring && bestPriority <= kExplore) {
        return std::nullopt;  // nothing the rules want now: wait, as a player would
    }
    const std::vector<std::size_t>& from = exploring ? allowed : best;
    // Never empty here, so size() - 1 cannot wrap: allowed was checked, and a bestPriority above
    // kExplore came with an entry in best.
    std::uniform_int_distribution<std::size_t> index(0, from.size() - 1);
    const std::size_t picked = from[index(_random)];
    const PolicyRule* rule = RuleFor(targets[picked], situation);
    RememberTap(targets[picked].path, situation.now);
    return Choice{picked, rule ? rule->wait : 0, rule ? std::max(rule->taps, 1) : 1};
}

std::optional<std::size_t> Policy::PickNamed(const std::vector<TapTarget>& targets,
                                             const Situation& situation,
                                             std::span<const std::string_view> patterns) {
    std::vector<std::size_t> fitting;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Resting targets stay eligible, unlike forbidden ones.
        if (PriorityOf(targets[i], situation) == kNever) {
            continue;
        }
        for (std::string_view pattern : patterns) {
            if (PatternFits(pattern, targets[i].path)) {
                fitting.push_back(i);
                // One entry per target, or fitting two patterns would double its odds.
                break;
            }
        }
    }
    if (fitting.empty()) {
        return std::nullopt;
    }
    std::uniform_int_distribution<std::size_t> index(0, fitting.size() - 1);
    const std::size_t picked = fitting[index(_random)];
    RememberTap(targets[picked].path, situation.now);
    return picked;
}

}  // namespace app
