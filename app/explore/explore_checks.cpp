/*
 * Judges an exploration run from plain records of the screen and the stored player row, and picks
 * taps that lead back to the main page. CallLedgerCheck works from a single look, while the other
 * checks carry state from look to look and so need the looks in time order. The counters are
 * running totals, so PaidRewardCheck finds what is new by comparing them with the totals it saved
 * at its last look. HomeProbe only proposes a tap, and its caller carries it out.
 */
#include "app/explore/explore_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/autoplay/autoplay_policy.h"
#include "wire/envelope.h"

namespace app {

namespace {

// The reward dialogs and the calls that pay their rewards.
constexpr struct {
    std::string_view view;
    // The API id without a counter prefix. Two dialogs can share one, so a loop that consumes a
    // counter's growth must take each id once per look.
    std::string_view call;
} kClaims[] = {
    {"ui_levelup_reward", "levelupreward"}, {"ui_fail_reward", "levelupreward"},
    {"ui_getgold", "shakeReward"},          {"ui_shakeredpocket", "shakeReward"},
    {"ui_no_money", "noMoneyLvUpADReward"},
};
// The sender of a claim whose request was never seen.
constexpr std::uint64_t kUnknownSender = std::numeric_limits<std::uint64_t>::max();
// A dialog's claim buttons, by their own names.
constexpr std::string_view kClaimButtons[] = {"*double*", "ad", "*receive*", "get*", "normal"};

constexpr std::string_view kHomeWays[] = {
    "*close*",
    "*back*",
    "*cancel*",
    "*return*",
    "stay",
    "sure*",
    "ok",
    "confirm",
    "get*",
    "*receive*",
    "normal",
    "*open*",
    "StartPage/login/button",
    // A try at once while the start page waits to reach the server again.
    "StartPage/retry/now",
    // The user agreement: the login button asks for it first.
    "*/agree",
};

// A pattern with a slash is matched against the full path, one without against the last part: "ok"
// is compared with the leaf of "A/b/ok", "StartPage/retry/now" with the whole path.
bool Matches(std::span<const std::string_view> patterns, std::string_view path) {
    for (const std::string_view pattern : patterns) {
        const bool whole = pattern.find('/') != std::string_view::npos;
        if (GlobMatch(pattern, whole ? path : LeafName(path))) {
            return true;
        }
    }
    return false;
}

std::int64_t CounterOf(const Look& look, const std::string& name) {
    const auto found = look.counters.find(name);
    return found == look.counters.end() ? 0 : found->second;
}

// How many calls of `id` ended, whichever way.
std::int64_t EndsOf(const Look& look, std::string_view id) {
    std::int64_t ends = 0;
    for (const std::string_view end : kCallEnds) {
        ends += CounterOf(look, std::string(end) + std::string(id));
    }
    return ends;
}

std::string Numbers(const PlayerNumbers& numbers) {
    char text[96];
    std::snprintf(text, sizeof text, "level %d, gold %.9g, cash %.9g", numbers.level, numbers.gold,
                  numbers.cash);
    return text;
}

// Both golds are narrowed to float before the exact comparison, so 16777217 stored and 16777216
// shown count as equal. Cash may differ by less than 0.005.
bool SameNumbers(const PlayerNumbers& client, const PlayerNumbers& server) {
    // The client keeps gold as a float.
    return client.level == server.level &&
           static_cast<float>(client.gold) == static_cast<float>(server.gold) &&
           std::abs(client.cash - server.cash) < 0.005;
}

}  // namespace

std::string_view LeafName(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// With a limit of 20, looks that stay empty from second 100 on give a breach at 120. The timer is
// then cleared, so a lasting dead end reports again only after another full limit.
std::optional<std::string> DeadEndCheck::Check(const Look& look) {
    if (!look.targets.empty() || look.callsOut > 0) {
        _emptySince.reset();
        return std::nullopt;
    }
    if (!_emptySince) {
        _emptySince = look.now;
    }
    if (look.now - *_emptySince < _limit) {
        return std::nullopt;
    }
    _emptySince.reset();
    return "dead end: " + look.screen + " has offered nothing to tap, with no call out, for " +
           std::to_string(static_cast<int>(_limit)) + " s";
}

// The order matters: buttons are tested against a payment noted at an earlier look, then ended
// claims are put down to openings, then a new payment is noted, and last the totals are saved. A
// button still shown in the look that brings the answer is thus no breach, but one at the next
// look is.
std::optional<std::string> PaidRewardCheck::Check(const Look& look) {
    std::optional<std::string> breach;
    if (look.viewInstance != _paidView) {
        _paidView = 0;
    }
    if (_paidView != 0) {
        for (const std::string& target : look.targets) {
            if (Matches(kClaimButtons, target)) {
                breach = "paid reward offered again: " + look.screen + " shows " + target +
                         " after its " + _paidBy + " was answered";
                _paidView = 0;
                break;
            }
        }
    }
    const bool numbersRose =
        look.client && _numbersBefore &&
        (look.client->gold > _numbersBefore->gold || look.client->cash > _numbersBefore->cash);
    // The openings whose claims ended since the last look, by call id: a claim is put down to
    // the reward dialog in front when it was sent (0: none), and claims end in the order sent.
    // An end of a claim never seen sent counts for the dialog in front.
    std::map<std::string, std::vector<std::uint64_t>> endedFrom;
    for (const auto& claim : kClaims) {
        const std::string call(claim.call);
        // Some calls stand in the table twice; a second pass would queue the same requests and
        // ends again.
        if (endedFrom.contains(call)) {
            continue;
        }
        // The dialog in front now wins over the one at the last look. With opening 5 of
        // ui_levelup_reward before and opening 6 of ui_fail_reward now, the first row sets 5 and
        // the second replaces it with 6.
        std::uint64_t sender = 0;
        for (const auto& other : kClaims) {
            if (other.call == claim.call && look.screen == other.view) {
                sender = look.viewInstance;
            } else if (other.call == claim.call && sender == 0 && _screenBefore == other.view) {
                sender = _viewBefore;
            }
        }
        std::deque<std::uint64_t>& senders = _senders[call];
        for (auto sent = _requestsBefore[call]; sent < CounterOf(look, "request:" + call); ++sent) {
            senders.push_back(sender);
        }
        std::vector<std::uint64_t>& ended = endedFrom[call];
        // Each end takes the oldest queued sender. With none queued it is marked unknown, which
        // endedIn accepts for whichever opening is asked about.
        for (auto end = _endedBefore[call]; end < EndsOf(look, call); ++end) {
            ended.push_back(senders.empty() ? kUnknownSender : senders.front());
            if (!senders.empty()) {
                senders.pop_front();
            }
        }
    }
    const auto endedIn = [&endedFrom](const std::string& call, std::uint64_t opening) {
        const std::vector<std::uint64_t>& ended = endedFrom[call];
        return std::find(ended.begin(), ended.end(), opening) != ended.end() ||
               std::find(ended.begin(), ended.end(), kUnknownSender) != ended.end();
    };
    for (const auto& claim : kClaims) {
        const std::string name = "answered:" + std::string(claim.call);
        const std::int64_t answered = CounterOf(look, name);
        auto& before = _answeredBefore[name];
        // The same opening must be in front at both looks; otherwise a rise in the numbers could
        // not be tied to this dialog's claim.
        if (answered > before && numbersRose && look.screen == claim.view &&
            look.viewInstance != 0 && look.viewInstance == _viewBefore &&
            endedIn(std::string(claim.call), look.viewInstance) && !breach) {
            _paidView = look.viewInstance;
            _paidBy = std::string(claim.call);
        }
    }
    // A claim of the opening in front at the last look ended since (its dialog may have closed
    // already): the first one of that opening must not be refused as claimed already.
    const std::int64_t taken = CounterOf(look, "error:" + std::to_string(wire::kAlreadyClaimed));
    for (const auto& claim : kClaims) {
        const std::string call(claim.call);
        const std::int64_t failed = CounterOf(look, "failed:" + call);
        if (_viewBefore != 0 && _screenBefore == claim.view && endedIn(call, _viewBefore)) {
            // If opening 7 was in front and its first claim fails while the already-claimed total
            // goes from 0 to 1, that is a breach. A second refusal finds _claimEndedIn at 7 and
            // passes.
            if (failed > _failedBefore[call] && taken > _takenBefore &&
                _claimEndedIn != _viewBefore && !breach) {
                breach = "reward offered after it was taken: the first " + call +
                         " of an opening of " + _screenBefore + " was refused as already claimed";
            }
            _claimEndedIn = _viewBefore;
        }
    }
    // Saved in a loop of their own: doing it in the loops above would hide the growth from the
    // second table row of the same call.
    for (const auto& claim : kClaims) {
        const std::string call(claim.call);
        _answeredBefore["answered:" + call] = CounterOf(look, "answered:" + call);
        _endedBefore[call] = EndsOf(look, call);
        _requestsBefore[call] = CounterOf(look, "request:" + call);
        _failedBefore[call] = CounterOf(look, "failed:" + call);
    }
    _takenBefore = taken;
    _numbersBefore = look.client;
    _screenBefore = look.screen;
    _viewBefore = look.viewInstance;
    return breach;
}

// More ends than requests is a breach even with calls out; fewer is judged only when none is out.
// With request:login 2, answered:login 2 and failed:login 1, the message says made 2 times, ended
// 3 times.
std::optional<std::string> CallLedgerCheck::Check(const Look& look) const {
    std::map<std::string, std::int64_t> ends;
    for (const auto& [name, count] : look.counters) {
        for (const std::string_view end : kCallEnds) {
            if (name.rfind(end, 0) == 0) {
                ends[name.substr(end.size())] += count;
            }
        }
    }
    for (const auto& [id, ended] : ends) {
        const std::int64_t made = CounterOf(look, "request:" + id);
        if (ended > made) {
            return "call ended twice: " + id + " made " + std::to_string(made) + " times, ended " +
                   std::to_string(ended) + " times";
        }
    }
    if (look.callsOut > 0) {
        return std::nullopt;
    }
    // Walks the requests and not `ends`, because an id without a single end has no entry there.
    for (const auto& [name, made] : look.counters) {
        if (name.rfind("request:", 0) != 0) {
            continue;
        }
        const std::string id = name.substr(8);
        const auto found = ends.find(id);
        const std::int64_t ended = found == ends.end() ? 0 : found->second;
        if (ended != made) {
            return "call never ended: " + id + " made " + std::to_string(made) + " times, ended " +
                   std::to_string(ended) + " times, none out";
        }
    }
    return std::nullopt;
}

// An unsettled look leaves the run of differences as it is; a match ends it. With the defaults,
// differences at 10.0, 10.6, 11.2 and 11.6 s breach at the last one: the third look is enough by
// count but spans only 1.2 s.
std::optional<std::string> ServerRowCheck::Check(const Look& look,
                                                 const std::optional<ServerRow>& row) {
    if (look.callsOut > 0 || !look.client || !row) {
        return std::nullopt;
    }
    // A copy: the extra level is taken off for the comparison, while the message gives the level
    // the client really shows.
    PlayerNumbers shown = *look.client;
    if (look.consolationOwed && shown.level == row->numbers.level + 1) {
        --shown.level;
    }
    if (SameNumbers(shown, row->numbers)) {
        _offLooks = 0;
        return std::nullopt;
    }
    if (_offLooks++ == 0) {
        _offSince = look.realSeconds;
    }
    if (_offLooks < _looks || look.realSeconds - _offSince < _realSeconds) {
        return std::nullopt;
    }
    _offLooks = 0;
    return "client off from the server: the client has " + Numbers(*look.client) +
           ", the server's row " + Numbers(row->numbers);
}

// Leaving the main page stops the count of missing time but keeps it: 40 s missing, a visit
// elsewhere and 50 s more reach the default 90.
std::optional<std::string> FeatureReturnCheck::Check(const Look& look,
                                                     const std::optional<ServerRow>& row,
                                                     std::int64_t nowMs) {
    if (look.screen != "main" || !row) {
        _lastMainLook = -1;
        return std::nullopt;
    }
    // The first look after a return adds nothing, or time spent away would count as main-page
    // time.
    const double step = _lastMainLook < 0 ? 0 : look.now - _lastMainLook;
    _lastMainLook = look.now;
    const struct {
        std::string_view name;
        std::string_view target;
        bool due;
    } features[] = {
        {"online bonus", "MainPage/sides/online", row->onlineReadyAtMs <= nowMs},
        {"red pocket rain", "MainPage/sides/rain", row->rainReadyAtMs <= nowMs},
        {"flying gold box", "MainPage/fly/money",
         row->flyBoxesLeft > 0 && row->flyBoxReadyAtMs <= nowMs},
        {"flying red pocket", "MainPage/fly/rmb",
         row->flyPocketsLeft > 0 && row->flyPocketReadyAtMs <= nowMs},
    };
    for (const auto& feature : features) {
        bool shown = false;
        for (const std::string& target : look.targets) {
            shown = shown || target == feature.target;
        }
        double& missing = _missing[std::string(feature.name)];
        if (!feature.due || shown) {
            missing = 0;
            continue;
        }
        missing += step;
        if (missing >= _grace) {
            missing = 0;
            return "feature lost: the " + std::string(feature.name) + " (" +
                   std::string(feature.target) + ") is due by the server's schedule and has " +
                   "not been on the main page for " + std::to_string(static_cast<int>(_grace)) +
                   " s of main-page time";
        }
    }
    return std::nullopt;
}

std::span<const std::string_view> HomeWays() {
    return kHomeWays;
}

bool IsHomeWay(std::string_view path) {
    return Matches(kHomeWays, path);
}

// A step with no home, failure or tap means wait. The limits are tested before the wait for calls,
// so a hanging call cannot hold the probe past `maxSeconds`. The tap is an index into this look's
// targets only.
HomeProbe::Step HomeProbe::Next(const Look& look) {
    Step step;
    if (look.screen == "main" && look.viewInstance == 0) {
        step.home = true;
        return step;
    }
    if (_taps >= _maxTaps || look.now - _start > _maxSeconds) {
        step.failure = "no way home: from " + look.screen + " the main page was not reached in " +
                       std::to_string(_taps) + " taps and " +
                       std::to_string(static_cast<int>(look.now - _start)) +
                       " s using only ways out and forward";
        return step;
    }
    // A moment between taps: the last one's call answers, its dialog opens.
    if (look.callsOut > 0 || (_lastTap >= 0 && look.now - _lastTap < 1.5)) {
        return step;
    }
    // The strict comparison gives ties to the earlier target. With a close button tapped once and
    // ok not yet, ok is picked, so the probe does not keep to a button that leads nowhere.
    int fewest = 0;
    for (std::size_t i = 0; i < look.targets.size(); ++i) {
        // A way forward: a toggle on is not switched off again (the user agreement).
        if (!IsHomeWay(look.targets[i]) || look.togglesOn.contains(look.targets[i])) {
            continue;
        }
        const int tried = _tried[look.screen + "|" + look.targets[i]];
        if (!step.tap || tried < fewest) {
            step.tap = i;
            fewest = tried;
        }
    }
    if (step.tap) {
        ++_tried[look.screen + "|" + look.targets[*step.tap]];
        ++_taps;
        _lastTap = look.now;
    }
    return step;
}

}  // namespace app
