#include "app/autoplay/autoplayer.h"

#include <algorithm>
#include <cstdio>

#include "client/app/start_page.h"
#include "client/model/model.h"
#include "client/ui/views/ui_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/input/pointer_input.h"
#include "engine/ui/input_field.h"

namespace app {

namespace {

// The model's level-up report, passed on to whoever had it before (the platform bridge) after
// counting. A failed attempt is shown one level above the answer's level, a success at it.
struct LevelUpWatch {
    std::function<void(std::int32_t)> inner;
    std::shared_ptr<LevelUpTally> tally;

    void operator()(std::int32_t level) const {
        ++tally->attempts;
        tally->serverLevel = level;
        const auto& model = Model::Instance();
        const Player* player = model ? model->GetPlayer() : nullptr;
        if (player && player->Level() != level) {
            ++tally->failures;
        }
        if (inner) {
            inner(level);
        }
    }
};

// A tap that changed nothing (a toast at most) in a while is not tried again for a longer while.
// Some taps act late (a level-up plays its animation before it asks the server). The judging
// and the rest together (8 s) stay well inside the watchdog's patience (Settings::stuckAfter,
// 12 s), as a player taps again before giving up: a screen whose every tap seemed fruitless (a
// tap that met a back key in the same frame) is tried again, not taken for stuck.
constexpr double kJudgeAfter = 2;
constexpr double kFruitlessRest = 6;

constexpr std::string_view kWayOut[] = {"*close*", "*back*", "*cancel*", "stay", "*return*"};
constexpr std::string_view kAnything[] = {"*"};

std::string FormatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1fs", seconds);
    return text;
}

}  // namespace

// Dialogs of a page that are not views of the view manager: the scene, the dialog's path, and
// the name it goes by.
constexpr struct {
    std::string_view scene;
    std::string_view path;
    std::string_view name;
} kPageDialogs[] = {
    {"start", "StartPage/agreement", "start_agreement"},
};

std::string ScreenName(const engine::World& world) {
    const auto& views = UIManager::Instance();
    if (views && views->CurrentUI()) {
        return views->CurrentUI()->Owner().Name();
    }
    const std::string& scene = world.ActiveScene().Name();
    for (const auto& dialog : kPageDialogs) {
        if (dialog.scene != scene) {
            continue;
        }
        const auto slash = dialog.path.find('/');
        const engine::GameObject* root = world.ActiveScene().FindRoot(dialog.path.substr(0, slash));
        const engine::GameObject* object =
            root ? root->Find(dialog.path.substr(slash + 1)) : nullptr;
        if (object && object->ActiveInHierarchy()) {
            return std::string(dialog.name);
        }
    }
    return scene;
}

std::string ValidIdCardNumber() {
    // Dongcheng district, born 7 March 1990, sequence 123; ISO 7064 MOD 11-2 check character.
    const std::string first17 = "11010119900307123";
    static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static constexpr char kCheck[] = "10X98765432";
    int sum = 0;
    for (std::size_t i = 0; i < first17.size(); ++i) {
        sum += (first17[i] - '0') * kWeights[i];
    }
    return first17 + kCheck[sum % 11];
}

std::string TextForField(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string::npos
                                      ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
    const auto has = [&](std::string_view part) {
        return name.find(part) != std::string_view::npos;
    };
    if (has("card") || has("idcard") || has("id_") || has("ID")) {
        return ValidIdCardNumber();
    }
    if (has("name") || has("Name")) {
        return "王小明";
    }
    if (has("phone") || has("mobile")) {
        return "13800138000";
    }
    return "autoplay";
}

Autoplayer::Autoplayer(engine::World& world, engine::PointerInput& pointer,
                       AutoplayerSettings settings)
    : _world(world),
      _pointer(pointer),
      _settings(std::move(settings)),
      _policy(_settings.seed, _settings.rules) {}

void Autoplayer::AfterFrame() {
    const double now = _world.GetTime().UnscaledTime();
    WatchLevelUps();
    const auto& model = Model::Instance();
    if (_counts.startLevel == 0 && model && model->GetPlayer()) {
        _counts.startLevel = model->GetPlayer()->Level();
        _tally->serverLevel = _counts.startLevel;
    }
    // A resync brings the server's level without a level-up answer.
    if (const Player* player = model ? model->GetPlayer() : nullptr) {
        _tally->serverLevel = player->Level() - (model->StepDownOwed() ? 1 : 0);
    }
    _counts.levelUps = *_tally;
    const std::string screen = ScreenName(_world);
    TrackOpenScreens(now);
    if (screen != _screen) {
        _screen = screen;
        _screenSince = now;
        _counts.screens.insert(screen);
    }
    if (TakePicture(screen, now)) {
        return;
    }
    if (screen == _holdScreen && now < _holdUntil) {
        return;
    }
    if (std::find(_settings.leaveAlone.begin(), _settings.leaveAlone.end(), screen) !=
        _settings.leaveAlone.end()) {
        return;
    }
    if (_paused) {
        return;
    }
    if (now >= _nextLook) {
        _nextLook = now + _settings.lookEvery;
        Act(screen, now);
    }
}

void Autoplayer::SetPaused(bool paused) {
    _paused = paused;
    // The screen changed hands: the wait before the watchdog starts again.
    _fingerprint.clear();
    _watchdogStage = 0;
}

void Autoplayer::TrackOpenScreens(double now) {
    std::set<std::string, std::less<>> open = {_world.ActiveScene().Name()};
    if (const auto& views = UIManager::Instance()) {
        open.insert(views->OpenNames().begin(), views->OpenNames().end());
        if (views->CurrentUI()) {
            open.insert(views->CurrentUI()->Owner().Name());
        }
    }
    std::erase_if(_openSince, [&open](const auto& entry) { return !open.contains(entry.first); });
    for (const std::string& name : open) {
        _openSince.try_emplace(name, now);
    }
}

void Autoplayer::WatchLevelUps() {
    const auto& model = Model::Instance();
    if (!model || model->onLevelUpReport.target<LevelUpWatch>()) {
        return;
    }
    model->onLevelUpReport = LevelUpWatch{std::move(model->onLevelUpReport), _tally};
}

// True while a picture of this screen is still to come (the autoplay waits for it).
bool Autoplayer::TakePicture(const std::string& screen, double now) {
    if (!_settings.screenshot || _settings.screenshotFolder.empty()) {
        return false;
    }
    const auto file = _settings.screenshotFolder / (screen + ".png");
    for (const auto& taken : _counts.screenshots) {
        if (taken == file) {
            return false;
        }
    }
    if (now - _screenSince < _settings.settleSeconds) {
        return true;
    }
    std::string error;
    std::error_code ignored;
    std::filesystem::create_directories(_settings.screenshotFolder, ignored);
    if (_settings.screenshot(file, error)) {
        _counts.screenshots.push_back(file);
        Trace(now, screen + " picture " + file.string());
    } else {
        // Counted as taken, so that a failing renderer does not stop the play.
        _counts.screenshots.push_back(file);
        _counts.screenshotErrors.push_back(file.string() + ": " + error);
    }
    return false;
}

void Autoplayer::Act(const std::string& screen, double now) {
    Situation situation;
    situation.scene = _world.ActiveScene().Name();
    if (screen != situation.scene) {
        situation.view = screen;
    }
    const auto open = _openSince.find(screen);
    situation.screenSeconds = now - (open == _openSince.end() ? _screenSince : open->second);
    situation.now = now;
    if (const auto& model = Model::Instance()) {
        situation.canLevelUp = model->LevelUpCheck();
        const Player* player = model->GetPlayer();
        situation.canWithdraw = player && player->CanWithDraw();
    }
    const std::vector<app::TapTarget> targets = ListTapTargets(_world);
    const std::string fingerprint = Fingerprint(screen, targets);
    // A tap is judged once the calls it may have made are in: on a slow network or a slow
    // machine its answer comes after the usual wait.
    const bool callsOut = _world.Http().InFlightCount() > 0;
    for (auto entry = _verdicts.begin(); entry != _verdicts.end();) {
        Verdict& verdict = entry->second;
        verdict.changed = verdict.changed || verdict.before != fingerprint;
        if (now < verdict.due || (callsOut && !verdict.changed)) {
            ++entry;
            continue;
        }
        if (!verdict.changed) {
            _policy.Rest(entry->first, now + kFruitlessRest);
            Trace(now, screen + " nothing came of " + entry->first);
        }
        entry = _verdicts.erase(entry);
    }
    if (Watchdog(targets, fingerprint, situation)) {
        return;
    }
    if (const auto picked = _policy.Pick(targets, situation)) {
        for (int tap = 0; tap < picked->taps; ++tap) {
            Press(targets[picked->index], situation, false);
        }
        _verdicts[targets[picked->index].path] = Verdict{now + kJudgeAfter, fingerprint};
        if (picked->wait > 0) {
            _holdUntil = now + picked->wait;
            _holdScreen = screen;
            // Its own wait (for an ad that may not even play) is not the screen being stuck.
            _unchangedSince += picked->wait;
        }
    }
}

bool Autoplayer::Watchdog(const std::vector<app::TapTarget>& targets,
                          const std::string& fingerprint, const Situation& situation) {
    if (fingerprint != _fingerprint) {
        _fingerprint = fingerprint;
        _unchangedSince = situation.now;
        _watchdogStage = 0;
        return false;
    }
    // A screen waiting for an answer is not stuck: the call's own time limit ends the wait. Nor
    // is the main page while it offers taps: a player waits there for gold and timers, and
    // nothing of it has a way out to try.
    const bool idleOnMain = situation.scene == "main" && situation.view.empty() && !targets.empty();
    // Nor is the start page counting down to its next try: it tries again by itself.
    const auto pages = _world.FindObjectsOfType<StartPage>();
    const bool retrying = std::any_of(pages.begin(), pages.end(), [](const StartPage* page) {
        return page->CurrentState() == StartPage::State::Wait;
    });
    if (_world.Http().InFlightCount() > 0 || idleOnMain || retrying) {
        _unchangedSince = situation.now;
        return false;
    }
    if (situation.now - _unchangedSince < _settings.stuckAfter) {
        return false;
    }
    _unchangedSince = situation.now;
    ++_watchdogStage;
    const auto tell = [this](const std::string& what) {
        if (_settings.onWatchdog) {
            _settings.onWatchdog(_screen + " unchanged for " + FormatSeconds(_settings.stuckAfter) +
                                 ": " + what);
        }
    };
    if (_watchdogStage == 1) {
        if (auto picked = _policy.PickNamed(targets, situation, kWayOut)) {
            tell("taps " + targets[*picked].path);
            Press(targets[*picked], situation, true);
            return true;
        }
    }
    const auto& views = UIManager::Instance();
    if (_watchdogStage >= 2 && views && views->CurrentUI()) {
        tell("closes the view");
        Trace(situation.now, situation.view + " watchdog closes the view");
        ++_counts.watchdogCloses;
        views->CloseUI();
        _watchdogStage = 0;
        return true;
    }
    if (auto picked = _policy.PickNamed(targets, situation, kAnything)) {
        tell("taps " + targets[*picked].path);
        Press(targets[*picked], situation, true);
        return true;
    }
    return false;
}

void Autoplayer::Press(const app::TapTarget& target, const Situation& situation, bool byWatchdog) {
    if (!Tap(_world, _pointer, target)) {
        return;
    }
    ++_counts.taps;
    if (byWatchdog) {
        ++_counts.watchdogTaps;
    }
    std::string line = (situation.view.empty() ? situation.scene : situation.view) +
                       (byWatchdog ? " watchdog tap " : " tap ") + target.path;
    if (target.kind == TargetKind::InputField) {
        // What is there goes first, as a player clears a field before typing it anew.
        if (const engine::InputField* field = _pointer.Focused()) {
            while (!field->GetText().empty()) {
                const std::size_t before = field->GetText().size();
                _pointer.Backspace();
                if (field->GetText().size() >= before) {
                    break;
                }
            }
        }
        const std::string text = TextForField(target.path);
        _pointer.TypeText(text);
        _pointer.Submit();
        line += " typed " + text;
    }
    Trace(situation.now, line);
}

std::string Autoplayer::Fingerprint(const std::string& screen,
                                    const std::vector<app::TapTarget>& targets) const {
    std::string print = screen;
    for (const auto& target : targets) {
        print += '|';
        print += target.path;
        print += target.isOn ? "+" : "";
        print += target.text;
    }
    if (const auto& model = Model::Instance()) {
        if (const Player* player = model->GetPlayer()) {
            for (const std::string& number :
                 {std::to_string(player->Level()), std::to_string(player->Money()),
                  std::to_string(player->Rmb())}) {
                print += '|';
                print += number;
            }
        }
    }
    return print;
}

void Autoplayer::Trace(double now, const std::string& text) const {
    if (_settings.trace) {
        _settings.trace(FormatSeconds(now) + " " + text);
    }
}

}  // namespace app
