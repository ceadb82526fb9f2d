/*
 * Runs a seeded exploration of the game: at intervals it records the screen, checks the record and
 * then disturbs the game with impatient taps, back keys, server faults and at most one planned
 * server restart. AfterFrame drives it; from time to time a go-home probe takes the place of the
 * mischief and pauses the autoplayer until it ends. The counters of the last look feed both the
 * list of recent calls and the choice of calls to fault. What goes wrong ends up in Breach, which
 * adds the context to the report.
 */
#include "app/explore/explorer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/autoplay/autoplay_policy.h"
#include "app/autoplay/autoplayer.h"
#include "app/autoplay/tap_targets.h"
#include "app/explore/stored_row.h"
#include "app/quit_request.h"
#include "client/model/model.h"
#include "client/ui/views/ui_manager.h"
#include "client/views/dialogs/fail_reward_view.h"
#include "client/views/main/main_page.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"

namespace app {

namespace {

// InjectFault limits the duplicate fault to these ids, whatever other calls it has seen.
constexpr std::string_view kRepeatable[] = {"config", "getBonusDetails", "record", "rank",
                                            "getBonusBuildingSchedule"};
// What an impatient finger still never taps: leaving the game or the account.
constexpr std::string_view kNeverTapped[] = {"quit", "*logout*", "*log_out*", "*exit*"};
constexpr std::string_view kStartCalls[] = {"connect", "wlogin", "login", "config"};

/// The start page: the back key there leaves the game, as on a phone, so no impatient player
/// presses it to see what happens.
bool OnFirstScreen(const Look& look) {
    return look.screen == "start" || look.screen == "start_agreement";
}
constexpr std::size_t kCallsKept = 12;
// Breaches past this number are dropped whole, with no trace line; screenshots stop earlier, after
// the first five.
constexpr std::size_t kBreachesKept = 20;
constexpr std::size_t kPicturesKept = 5;
// Real milliseconds: a held call outlasts the client's time limit (10 s of game time, at most
// 20 times real time while a call is out); a delayed one stays well within it.
constexpr int kHoldMs = 1500;
// At 20 times real time these 100 ms are 2 s of game time and the 400 ms below are 8 s, both under
// the client's 10 s limit.
constexpr int kDelayMs = 100;
constexpr int kReorderMs = 400;

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

bool MayTap(std::string_view path) {
    return std::none_of(std::begin(kNeverTapped), std::end(kNeverTapped),
                        [&](std::string_view never) { return GlobMatch(never, LeafName(path)); });
}

}  // namespace

std::span<const std::string_view> RepeatableCalls() {
    return kRepeatable;
}

Explorer::Explorer(engine::World& world, engine::PointerInput& pointer, Autoplayer& player,
                   FaultServer& faults, ExplorerSettings settings)
    : _world(world),
      _pointer(pointer),
      _player(player),
      _faults(faults),
      _settings(std::move(settings)),
      _random(_settings.seed * 2654435761u + 17u) {
    _report.seed = _settings.seed;
    _nextProbe = _settings.probeEvery;
    // The restart falls in the middle part of the run: a draw of 0.5 in a 600 s run gives second
    // 300. The draw is taken only when a restart is planned, so switching restarts on or off
    // shifts the later draws of the same seed.
    if (_settings.restartServer && _settings.duration >= 60) {
        _restartAt = _settings.duration * (0.3 + 0.4 * Draw());
    }
}

// Ended calls are noted before the checks run, so that a breach found in this look also names the
// calls that ended in it. A running probe keeps Mischief out, or a back key could spoil the way
// home that it measures.
void Explorer::AfterFrame() {
    const double now = _world.GetTime().UnscaledTime();
    if (now < _nextLook) {
        return;
    }
    _nextLook = now + _settings.lookEvery;
    ++_report.steps;
    const Look look = TakeLook(now);
    NoteEndedCalls(look);
    RunChecks(look);
    if (_probe || now >= _nextProbe) {
        Probe(look);
        return;
    }
    Mischief(look);
}

// Takes a fresh look for the message but runs no checks on it. The calls quoted are those noted up
// to the last regular look.
void Explorer::Intervened(const std::string& what) {
    ++_report.interventions;
    const double now = _world.GetTime().UnscaledTime();
    Breach(TakeLook(now), "watchdog intervention: " + what);
}

Look Explorer::TakeLook(double now) {
    Look look;
    look.now = now;
    look.screen = ScreenName(_world);
    // The manager's own count: a view closed and opened again between two looks, even within
    // one frame, is a new opening; one hidden under another and resumed is the same. Each scene
    // has its own manager counting from 1, so its numbers get a range of their own.
    if (const auto& views = UIManager::Instance()) {
        if (_views.Get() != views.Get()) {
            _views = views;
            ++_viewsSeen;
        }
        const std::uint64_t opening = views->OpeningOf(look.screen);
        // A page keeps 0, which the checks read as no view. Otherwise the manager's number goes in
        // the upper 32 bits: manager 2 with opening 3 gives 8589934595, which cannot meet an
        // opening of manager 1.
        look.viewInstance = opening == 0 ? 0 : (_viewsSeen << 32) + opening;
    }
    for (const TapTarget& target : ListTapTargets(_world)) {
        look.targets.push_back(target.path);
        if (target.kind == TargetKind::Toggle && target.isOn) {
            look.togglesOn.insert(target.path);
        }
    }
    look.callsOut = static_cast<int>(_world.Http().InFlightCount());
    for (const auto& [name, count] : _world.GetCounters().All()) {
        look.counters[name] = count;
    }
    if (const auto& model = Model::Instance()) {
        if (const Player* player = model->GetPlayer()) {
            look.client = PlayerNumbers{player->Level(), player->Money(), player->Rmb()};
        }
    }
    // The consolation is owed while its dialog is open, in front or not, and also while the main
    // page still holds the reward as pending. ServerRowCheck needs both cases to allow for the
    // level difference.
    if (const auto& views = UIManager::Instance()) {
        const auto& open = views->OpenNames();
        look.consolationOwed =
            std::find(open.begin(), open.end(), FailRewardView::kViewName) != open.end();
    }
    const engine::GameObject* root = _world.ActiveScene().FindRoot("MainPage");
    const MainPage* page = root ? root->GetComponent<MainPage>() : nullptr;
    look.consolationOwed =
        look.consolationOwed || (page && page->PendingReward() == MainPage::RewardType::Break);
    // Counted from the steady clock's own starting point, so only differences between looks mean
    // anything; ServerRowCheck uses it that way.
    look.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                     std::chrono::steady_clock::time_point())
                           .count();
    return look;
}

// Adds one entry per new end: "failed:login" going from 1 to 3 adds "login failed" twice. Ends
// found in the same look are listed in the order of the counter names, not in the order they
// happened.
void Explorer::NoteEndedCalls(const Look& look) {
    for (const auto& [name, count] : look.counters) {
        const std::int64_t before = _lastCounters[name];
        if (count <= before) {
            continue;
        }
        for (const std::string_view end : kCallEnds) {
            if (name.rfind(end, 0) == 0) {
                const std::string id = name.substr(end.size());
                for (std::int64_t i = before; i < count; ++i) {
                    _lastCalls.push_back(id + " " + std::string(end.substr(0, end.size() - 1)));
                }
            }
        }
    }
    while (_lastCalls.size() > kCallsKept) {
        _lastCalls.pop_front();
    }
    // InjectFault also reads this copy, to learn which calls the game has made.
    _lastCounters = look.counters;
}

void Explorer::RunChecks(const Look& look) {
    // The row is read with no call out and at most every 2 game seconds, so the checks may get one
    // slightly older than the look. Without a clock in the settings no row is read.
    if (look.callsOut == 0 && look.now >= _nextRowRead && _settings.nowMs) {
        _nextRowRead = look.now + 2;
        const auto& model = Model::Instance();
        const Player* player = model ? model->GetPlayer() : nullptr;
        std::string error;
        _row = player ? ReadStoredRow(_settings.database, player->PlayerId(), _settings.flyLimits,
                                      error)
                      : std::nullopt;
    }
    const std::int64_t nowMs = _settings.nowMs ? _settings.nowMs() : 0;
    // The list runs all five checks before the first breach is reported, so one check's breach
    // does not keep another from updating its state. The server row check gets no row while a call
    // is out; the feature check goes on with the last one read.
    for (const auto& breach : {_deadEnd.Check(look), _paidReward.Check(look), _ledger.Check(look),
                               _serverRow.Check(look, look.callsOut == 0 ? _row : std::nullopt),
                               _featureReturn.Check(look, _row, nowMs)}) {
        if (breach) {
            Breach(look, *breach);
        }
    }
}

void Explorer::Mischief(const Look& look) {
    if (_restartAt >= 0 && look.now >= _restartAt) {
        // Cleared first, so the restart happens once.
        _restartAt = -1;
        ++_report.faults["restart"];
        // The restart itself happens while this text is put together, so it takes place even when
        // no trace is set. Moving the call behind a test for the trace would lose it.
        Trace(look.now, "restarts the server: " + _settings.restartServer());
        return;
    }
    // The second draw is reached only when the tap branch is not taken. If draws are even between
    // 0 and 1, the back key thus comes in 0.75 x 0.06 = 4.5 % of looks with a call out and
    // something to tap.
    if (look.callsOut > 0) {
        // Impatience: the same button again, or another one, while the answer is on its way;
        // the back key over a dialog whose call is out.
        if (Draw() < 0.25 && !look.targets.empty()) {
            const std::string& path = look.targets[std::uniform_int_distribution<std::size_t>(
                0, look.targets.size() - 1)(_random)];
            if (MayTap(path)) {
                // One to three taps: a draw of 0.7 gives 1 + 2 = 3. TapPath looks the target up
                // again each time, so a tap whose button has gone does nothing.
                const int taps = 1 + static_cast<int>(Draw() * 3);
                for (int tap = 0; tap < taps; ++tap) {
                    TapPath(path, "taps while a call is out");
                }
                ++_report.faults["tap in flight"];
            }
        } else if (Draw() < 0.06 && !OnFirstScreen(look)) {
            ++_report.faults["back in flight"];
            Trace(look.now, look.screen + " back key while a call is out");
            AskToQuit(_world);
            _player.ScreenDisturbed();
        }
    } else if (Draw() < 0.02 && !OnFirstScreen(look)) {
        ++_report.faults["back"];
        Trace(look.now, look.screen + " back key");
        AskToQuit(_world);
        _player.ScreenDisturbed();
    }
    // The start page's calls are made before any other: their faults are planned on arrival.
    const bool onStart = OnFirstScreen(look);
    // One draw per arrival on the start page: the flag stays set while the page is in front and is
    // cleared on leaving it, ready for the next login.
    if (onStart && !_startFaultPlanned) {
        _startFaultPlanned = true;
        if (Draw() < 0.5) {
            InjectFault(true);
        }
    } else if (!onStart) {
        _startFaultPlanned = false;
    }
    if (Draw() < 0.04) {
        InjectFault(false);
    }
}

// For the start page the ids come from a fixed list, since its calls may not have been counted
// yet; otherwise from the requests seen by the last look. With no request seen, nothing is
// planned.
void Explorer::InjectFault(bool startCalls) {
    std::vector<std::string> seen;
    if (startCalls) {
        seen.assign(std::begin(kStartCalls), std::end(kStartCalls));
    }
    for (const auto& [name, count] : _lastCounters) {
        if (!startCalls && name.rfind("request:", 0) == 0) {
            seen.push_back(name.substr(8));
        }
    }
    if (seen.empty()) {
        return;
    }
    // The start page's calls come once a login: an answer that does not read is their likeliest
    // fault to strand the player, so it is drawn more often there.
    const double kind = startCalls && Draw() < 0.3 ? 0.9 : Draw();
    FaultPlan plan;
    plan.times = 1;
    std::string id = seen[std::uniform_int_distribution<std::size_t>(0, seen.size() - 1)(_random)];
    // Each bound is the sum of the shares so far, so widening one range narrows the next unless
    // the later bounds move too.
    if (kind < 0.16) {
        plan.fault = Fault::Hold;
        plan.holdMs = kHoldMs;
    } else if (kind < 0.36) {
        plan.fault = Fault::Delay;
        plan.holdMs = kDelayMs;
    } else if (kind < 0.52) {
        plan.fault = Fault::Reset;
    } else if (kind < 0.68) {
        std::vector<std::string> repeatable;
        for (const std::string& candidate : seen) {
            if (std::find(kRepeatable, std::end(kRepeatable), candidate) != std::end(kRepeatable)) {
                repeatable.push_back(candidate);
            }
        }
        // No other fault is drawn instead. Of the start page's calls only config can be repeated.
        if (repeatable.empty()) {
            return;
        }
        id = repeatable[std::uniform_int_distribution<std::size_t>(0,
                                                                   repeatable.size() - 1)(_random)];
        plan.fault = Fault::Duplicate;
    } else if (kind < 0.84) {
        plan.fault = Fault::Reorder;
        plan.holdMs = kReorderMs;
    } else if (kind < 0.92) {
        // An answer that does not read (a proxy's page, a cut line).
        plan.fault = Fault::Garbage;
    } else {
        // Back to the start scene, as the server sends a player whose session it dropped.
        plan.fault = Fault::Refusal;
        plan.code = 4002;
        plan.action = 2;
        plan.message = "请重新登录";
    }
    Trace(_world.GetTime().UnscaledTime(),
          "next " + id + " call gets " + std::string(FaultName(plan.fault)));
    _faults.Plan(id, plan);
}

// Takes one step per look and keeps the probe between looks. Home and failure both reach the end,
// where the probe is dropped and the autoplayer goes on; a tap or a wait returns early and leaves
// it paused.
void Explorer::Probe(const Look& look) {
    if (!_probe) {
        _probe.emplace(look.now);
        ++_report.probes;
        _player.SetPaused(true);
        Trace(look.now, look.screen + " go-home probe starts");
    }
    const HomeProbe::Step step = _probe->Next(look);
    if (step.tap) {
        TapPath(look.targets[*step.tap], "go-home probe");
        return;
    }
    if (!step.home && !step.failure) {
        return;
    }
    if (step.failure) {
        Breach(look, *step.failure);
    } else {
        Trace(look.now, "go-home probe home in " + std::to_string(_probe->Taps()) + " taps");
    }
    _probe.reset();
    _player.SetPaused(false);
    // Counted from the end of this probe, so a long one is not followed by another at once.
    _nextProbe = look.now + _settings.probeEvery;
}

// Lists the targets anew, because the screen may have changed since the look that gave the path.
// False when the path is gone.
bool Explorer::TapPath(const std::string& path, const char* why) {
    for (const TapTarget& target : ListTapTargets(_world)) {
        if (target.path == path) {
            Trace(_world.GetTime().UnscaledTime(), std::string(why) + ": " + path);
            return Tap(_world, _pointer, target);
        }
    }
    return false;
}

void Explorer::Breach(const Look& look, const std::string& message) {
    if (_report.breaches.size() >= kBreachesKept) {
        return;
    }
    std::string text = "seed " + std::to_string(_settings.seed) + ", step " +
                       std::to_string(_report.steps) + ", " + Seconds(look.now) + ", screen " +
                       look.screen + ": " + message + "; last calls:";
    for (const std::string& call : _lastCalls) {
        text += " " + call + ",";
    }
    if (_lastCalls.empty()) {
        text += " none";
    } else {
        // Drops the comma after the last call.
        text.pop_back();
    }
    text += "; calls out: " + std::to_string(look.callsOut);
    if (_settings.screenshot && !_settings.breachFolder.empty() &&
        _report.breaches.size() < kPicturesKept) {
        // A folder that cannot be made is not reported here; the screenshot's own error goes into
        // the message.
        std::error_code ignored;
        std::filesystem::create_directories(_settings.breachFolder, ignored);
        const auto file =
            _settings.breachFolder / ("seed-" + std::to_string(_settings.seed) + "-step-" +
                                      std::to_string(_report.steps) + ".png");
        std::string error;
        text += _settings.screenshot(file, error) ? "; screenshot: " + file.string()
                                                  : "; no screenshot: " + error;
    }
    // Traced before the text is moved into the report, which may leave it empty.
    Trace(look.now, "BREACH " + text);
    _report.breaches.push_back(std::move(text));
}

void Explorer::Trace(double now, const std::string& text) const {
    if (_settings.trace) {
        _settings.trace(Seconds(now) + " explore " + text);
    }
}

// `screens` is counted by the caller. Interventions can outnumber breaches, because the breach
// list stops at its limit while that count goes on.
std::string FormatExploreReport(const ExploreReport& report, std::size_t screens) {
    std::string text = "explore: seed " + std::to_string(report.seed) + ", " +
                       std::to_string(report.steps) + " steps, " + std::to_string(screens) +
                       " screens, " + std::to_string(report.probes) + " go-home probes\n";
    text += "  faults:";
    for (const auto& [kind, count] : report.faults) {
        text += " " + kind + "=" + std::to_string(count);
    }
    text += report.faults.empty() ? " none\n" : "\n";
    text += "  interventions " + std::to_string(report.interventions) + ", breaches " +
            std::to_string(report.breaches.size()) + "\n";
    for (const std::string& breach : report.breaches) {
        text += "    " + breach + "\n";
    }
    return text;
}

}  // namespace app
