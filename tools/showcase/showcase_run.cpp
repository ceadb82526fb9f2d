/*
 * Plays the data sets one after another and gathers pictures and failures in one report. For each
 * set RunSet chooses the screens, starts a Session on a folder of its own and has ShootScreen take
 * the pictures. A step that cannot be done throws StepFailed; RunSet catches it and goes on with
 * the next screen or gives up the set, and the sets after it still run. FormatReport turns the
 * report into text at the end.
 */
#include "tools/showcase/showcase_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "client/ui/views/ui_manager.h"
#include "engine/core/game_object.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/scratch_folder.h"
#include "tools/showcase/list_scroll.h"
#include "tools/showcase/screens.h"
#include "tools/showcase/seed_plan.h"
#include "tools/showcase/session.h"

namespace showcase {

namespace {

// Goes by the name alone, so screens that share a name and differ in label are chosen together.
bool Wanted(const RunSettings& settings, const Screen& screen) {
    return settings.only.empty() || std::find(settings.only.begin(), settings.only.end(),
                                              screen.name) != settings.only.end();
}

// With the sets 0, 1 and latin32, a List screen is shot for 0 and 1, a FixedList for 0 only and a
// Names screen for latin32 only.
bool Belongs(const Screen& screen, const DataSet& set, bool firstListSet) {
    switch (screen.kind) {
        case ScreenKind::List:
            return !set.names;
        case ScreenKind::FixedList:
            return firstListSet;
        case ScreenKind::Names:
            return set.names.has_value();
    }
    return false;
}

// The pictures of one screen: a list at each place, a name screen once.
void ShootScreen(Session& session, const Screen& screen, const DataSet& set,
                 const std::filesystem::path& out, RunReport& report) {
    // Opening comes first because the view and its scroll are then looked up from what is in
    // front.
    screen.open(session);
    if (screen.kind == ScreenKind::Names) {
        const std::string file = ShotName(screen, set, std::nullopt);
        session.Shot(out / file);
        report.shots.push_back({screen.name, set.Label(), "", out / file, {}, {}, {}});
        return;
    }
    const UIBase* view = UIManager::Instance() ? UIManager::Instance()->CurrentUI() : nullptr;
    if (!view) {
        throw StepFailed("no view in front");
    }
    const engine::Ref<engine::ScrollView> scroll =
        ListScroll(view->Owner(), screen.entries(session));
    // Remembered as a plain bool because the reference can become empty while frames run. That
    // tells a list that never scrolled, which is still shot at each place, from one whose scroll
    // view has disappeared.
    const bool scrolls = static_cast<bool>(scroll);
    for (const Place place : kPlaces) {
        if (screen.turnTo) {
            screen.turnTo(session, place);
        }
        if (scrolls && !scroll) {
            throw StepFailed("the list's scroll view went away");
        }
        std::optional<float> position;
        if (scrolls) {
            // The top is where the list opens; the rest is where a drag takes it.
            position = place == Place::Top      ? scroll->NormalizedPosition()
                       : place == Place::Middle ? ScrollListTo(session, *scroll, 0.5f)
                                                : ScrollListTo(session, *scroll, 1);
        }
        const int rows = screen.rows(session);
        // Without an expected count the rows are recorded but not checked.
        const std::optional<int> expected =
            screen.expectedRows ? screen.expectedRows(set, place) : std::nullopt;
        const std::string file = ShotName(screen, set, place);
        session.Shot(out / file);
        // Recorded before the check below, so a picture with the wrong number of entries is still
        // in the report.
        report.shots.push_back({screen.name, screen.label.empty() ? set.Label() : screen.label,
                                std::string(PlaceLabel(place)), out / file, rows, expected,
                                position});
        if (expected && rows != *expected) {
            throw StepFailed("shows " + std::to_string(rows) + " entries at the " +
                             std::string(PlaceLabel(place)) + ", the server sent " +
                             std::to_string(*expected));
        }
    }
}

void RunSet(const RunSettings& settings, const DataSet& set, bool firstListSet,
            const std::filesystem::path& scratch, RunReport& report) {
    std::vector<const Screen*> screens;
    // `screens` holds pointers into this vector, so it must stay alive and unchanged until the
    // function ends.
    const std::vector<Screen> all = Screens();
    for (const Screen& screen : all) {
        if (Wanted(settings, screen) && Belongs(screen, set, firstListSet)) {
            screens.push_back(&screen);
        }
    }
    // Leaves before a server and a game are started for nothing.
    if (screens.empty()) {
        return;
    }
    const auto fail = [&](const std::string& screen, const std::string& reason) {
        report.failures.push_back({screen, set.Label(), reason});
    };
    const std::filesystem::path folder = scratch / ("set-" + set.Label());
    engine::CreatePrivateFolder(folder);
    SessionSettings session;
    session.plan = PlanFor(set);
    session.folder = folder;
    session.assetsDir = settings.assetsDir;
    session.rasterCache = scratch / "pictures";
    // Declared outside the try block because the game is used long after its construction has
    // succeeded.
    std::unique_ptr<Session> game;
    try {
        game = std::make_unique<Session>(std::move(session));
    } catch (const StepFailed& failure) {
        fail("start", failure.what());
        return;
    }
    try {
        game->LogIn();
    } catch (const StepFailed& failure) {
        fail("login", failure.what());
        return;
    }
    // A view that opened by itself would have hidden the main page from a player.
    if (const std::string opened = game->OpenByThemselves(); !opened.empty()) {
        // Only noted: LogIn has already closed the view, so the screens are still tried.
        fail("login", "opened by itself on the main page: " + opened);
    }
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Screen& screen = *screens[i];
        // The lines are dropped on purpose; the call moves the log mark, so that a failure quotes
        // only what this screen logged.
        game->TakeLogLines();
        try {
            ShootScreen(*game, screen, set, settings.out, report);
        } catch (const StepFailed& failure) {
            fail(screen.name + (screen.label.empty() ? "" : "-" + screen.label), failure.what());
        }
        try {
            // Runs after a failed screen too, so that the next one starts from the main page and
            // not from whatever was left open.
            game->BackToMain();
        } catch (const StepFailed& failure) {
            // The game is lost for this set: what is left of it fails with the reason.
            for (std::size_t rest = i + 1; rest < screens.size(); ++rest) {
                // If the way back fails after the second of four screens, the third and fourth are
                // each recorded as not tried.
                fail(screens[rest]->name, std::string("not tried: ") + failure.what());
            }
            return;
        }
    }
}

// A dash means there was no count, which keeps it apart from a list that showed 0 entries.
std::string Cell(const std::optional<int>& value) {
    return value ? std::to_string(*value) : "-";
}

}  // namespace

// Several screens can share a name; it is listed once, at the place where it first appears.
std::vector<std::string> ScreenNames() {
    std::vector<std::string> names;
    for (const Screen& screen : Screens()) {
        if (std::find(names.begin(), names.end(), screen.name) == names.end()) {
            names.push_back(screen.name);
        }
    }
    return names;
}

RunReport RunShowcase(const RunSettings& settings) {
    RunReport report;
    const auto started = std::chrono::steady_clock::now();
    const engine::ScratchFolder scratch("idletower-showcase");
    std::error_code error;
    // With the error code this does not throw, and a folder that already exists is no error.
    std::filesystem::create_directories(settings.out, error);
    if (scratch.Path().empty() || error) {
        report.failures.push_back(
            {"setup", "-", "cannot make the folders (" + settings.out.string() + ")"});
        return report;
    }
    engine::CreatePrivateFolder(scratch.Path() / "pictures");
    bool firstListSet = true;
    for (const DataSet& set : settings.sets) {
        const auto setStarted = std::chrono::steady_clock::now();
        // The sizes before the set, so that the progress line can give its share: 12 pictures
        // before and 18 after are reported as 6.
        const std::size_t shots = report.shots.size();
        const std::size_t failures = report.failures.size();
        RunSet(settings, set, firstListSet && !set.names, scratch.Path(), report);
        // Stays true across sets of names and turns false after the first set without them, even
        // if that set failed to start. With latin32, 5, 50 the fixed lists are shot for 5.
        firstListSet = firstListSet && set.names;
        if (settings.progress) {
            const std::chrono::duration<double> took =
                std::chrono::steady_clock::now() - setStarted;
            char line[160];
            std::snprintf(line, sizeof line, "showcase: set %s: %zu pictures, %zu failures, %.1f s",
                          set.Label().c_str(), report.shots.size() - shots,
                          report.failures.size() - failures, took.count());
            settings.progress(line);
        }
    }
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

std::string FormatReport(const RunReport& report) {
    std::string text;
    char line[512];
    std::snprintf(line, sizeof line, "%-20s %-16s %-7s %5s %5s %6s  %s\n", "screen", "set", "place",
                  "rows", "sent", "scroll", "file");
    text += line;
    for (const ShotRecord& shot : report.shots) {
        // The column shows a position such as 0.50 for a list that scrolls, "none" for one that
        // has rows but no scroll view, and "-" for a name screen, where neither was recorded.
        char scroll[16] = "-";
        if (shot.scroll) {
            std::snprintf(scroll, sizeof scroll, "%.2f", static_cast<double>(*shot.scroll));
        } else if (shot.rows) {
            std::snprintf(scroll, sizeof scroll, "none");
        }
        // The strings made by Cell and filename are temporaries that last until the call is over,
        // so their pointers are valid inside it.
        std::snprintf(line, sizeof line, "%-20s %-16s %-7s %5s %5s %6s  %s\n", shot.screen.c_str(),
                      shot.set.c_str(), shot.place.empty() ? "-" : shot.place.c_str(),
                      Cell(shot.rows).c_str(), Cell(shot.expectedRows).c_str(), scroll,
                      shot.file.filename().c_str());
        text += line;
    }
    std::snprintf(line, sizeof line, "%zu pictures in %.1f s", report.shots.size(), report.seconds);
    text += line;
    if (!report.shots.empty()) {
        // The first picture stands for all of them, since a run writes them into the same folder.
        text += ", in " + report.shots.front().file.parent_path().string();
    }
    text += "\n";
    if (report.failures.empty()) {
        text += "no failures\n";
        return text;
    }
    std::snprintf(line, sizeof line, "%zu failures:\n", report.failures.size());
    text += line;
    for (const Failure& failure : report.failures) {
        text += "FAILED " + failure.screen + " (set " + failure.set + "): " + failure.reason;
        // A reason that quotes log lines already ends with a line break, and a second one would
        // leave an empty line.
        if (text.back() != '\n') {
            text += "\n";
        }
    }
    return text;
}

}  // namespace showcase
