// The player of a headless (or windowed) autoplay run. Called after every frame, it looks at the
// screen every few tenths of a game second and taps one thing a finger could reach, chosen by the
// policy (autoplay_policy.h): on the start page it agrees and logs in, on the main page it
// collects, levels up and takes every bonus, in views it takes rewards, fills the real-name form
// with a valid name and ID-card number, and closes them after a look. It keeps count of what it
// met: the level at login and the server's level since, failed level-ups (read from the level-up
// answers the model reports), the screens reached, and a PNG of each screen once, after it has
// been up for a moment (the autoplay holds its taps meanwhile).
//
// It cannot get stuck: when neither the screen, its targets nor the player's numbers have
// changed for a while with no call out (calls to the server that were refused do not count; a
// call out ends by its own time limit), on any screen but the main page offering taps, it taps a
// close, back or cancel button, or anything at all, and at last closes the current view through
// the view manager, as a phone's back key would. A tap that changed none of these within a moment
// is not repeated for a while.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/autoplay/autoplay_policy.h"

namespace engine {
class PointerInput;
class World;
}  // namespace engine

namespace app {

struct AutoplayerSettings {
    std::uint32_t seed = 1;
    std::span<const PolicyRule> rules = DefaultRules();
    /// Screens it leaves to the person at the window (the quit question).
    std::vector<std::string> leaveAlone;
    /// Game seconds between two looks at the screen.
    double lookEvery = 0.3;
    /// Game seconds without any change before the watchdog steps in.
    double stuckAfter = 12;
    /// How long a new screen is up before its picture is taken.
    double settleSeconds = 0.8;
    /// Draws the world and writes the PNG; false with the reason when it cannot. Empty: no
    /// pictures.
    std::function<bool(const std::filesystem::path& file, std::string& error)> screenshot;
    std::filesystem::path screenshotFolder;
    /// Hears every tap and every watchdog step ("12.3s main tap MainPage/actions/collect").
    std::function<void(const std::string& line)> trace;
    /// Told of each step of the watchdog ("ui_shake: closes the view"), before it is taken.
    std::function<void(const std::string& what)> onWatchdog;
};

struct LevelUpTally {
    int attempts = 0;
    int failures = 0;
    std::int32_t serverLevel = 0;  // the level of the latest answer
};

struct AutoplayerCounts {
    int taps = 0;
    int watchdogTaps = 0;
    int watchdogCloses = 0;
    std::int32_t startLevel = 0;  // 0 until the player is there
    LevelUpTally levelUps;
    std::set<std::string> screens;  // every screen reached, by name
    std::vector<std::filesystem::path> screenshots;
    std::vector<std::string> screenshotErrors;
};

/// The name of what is on the screen now: the current view's name, else a page dialog's
/// ("start_agreement"), else the scene's ("start", "main").
std::string ScreenName(const engine::World& world);

/// Text a player types into the field at `path`: a real name, an ID-card number, or a word.
std::string TextForField(const std::string& path);
/// A valid 18-character ID-card number (birth date and check character right).
std::string ValidIdCardNumber();

class Autoplayer {
  public:
    Autoplayer(engine::World& world, engine::PointerInput& pointer, AutoplayerSettings settings);

    /// After each frame: looks, taps, takes pictures, watches for a stuck screen.
    void AfterFrame();

    /// While paused it only watches (another player has the screen); the watchdog waits too.
    void SetPaused(bool paused);
    /// The back key was pressed by another hand: the taps still to be judged are not judged,
    /// as the quit question may have undone what they did (closing it shows the same screen).
    void ScreenDisturbed() { _verdicts.clear(); }

    /// What it met so far, the level-up answers up to the last frame included.
    AutoplayerCounts Counts() const {
        AutoplayerCounts counts = _counts;
        counts.levelUps = *_tally;
        return counts;
    }

  private:
    void TrackOpenScreens(double now);
    void WatchLevelUps();
    bool TakePicture(const std::string& screen, double now);
    void Act(const std::string& screen, double now);
    bool Watchdog(const std::vector<TapTarget>& targets, const std::string& fingerprint,
                  const Situation& situation);
    void Press(const TapTarget& target, const Situation& situation, bool byWatchdog);
    std::string Fingerprint(const std::string& screen, const std::vector<TapTarget>& targets) const;
    void Trace(double now, const std::string& text) const;

    engine::World& _world;
    engine::PointerInput& _pointer;
    AutoplayerSettings _settings;
    Policy _policy;
    AutoplayerCounts _counts;
    std::shared_ptr<LevelUpTally> _tally = std::make_shared<LevelUpTally>();

    std::string _screen;
    double _screenSince = 0;  // shown again since
    // Open since, by name: a view under another one, or the scene under its views, keeps its
    // time, so that a look into a sub-screen does not restart the wait before closing.
    std::map<std::string, double, std::less<>> _openSince;
    double _nextLook = 0;
    std::string _holdScreen;  // no taps here until _holdUntil
    double _holdUntil = 0;
    // The policy's taps still to be judged: when, the fingerprint before the tap, and whether
    // any look since saw another (a tap that closed a view the back key then opened again did
    // something).
    struct Verdict {
        double due = 0;
        std::string before;
        bool changed = false;
    };
    std::map<std::string, Verdict, std::less<>> _verdicts;
    std::string _fingerprint;
    double _unchangedSince = 0;
    int _watchdogStage = 0;
    bool _paused = false;
};

}  // namespace app
