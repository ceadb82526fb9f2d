/*
 * Drives a World by hand for headless runs: Step moves a manual clock and then runs one frame, and
 * objects are found by path. Click, Drag and Wheel first turn a path into a point through AimAt
 * and then act on the pointer there, so other objects can get in the way as they would for a real
 * finger. The World owns the clock; this class keeps only a raw pointer to it.
 */
#include "engine/testing/test_world.h"

#include <unistd.h>

#include <atomic>
#include <system_error>

#include "engine/scene/scene_file.h"
#include "engine/ui/draw_order.h"
#include "engine/ui/raycast.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

std::filesystem::path FreshTemporaryFolder() {
    static std::atomic<int> counter = 0;
    auto folder = std::filesystem::temp_directory_path() /
                  ("test-world-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A process id can come round again, so a folder left by an earlier run may have this name;
    // clearing it makes the start empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

Vector2 Middle(const Rect& rect) {
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

}  // namespace

TestWorld::TestWorld(TestWorldOptions options) {
    WorldSettings settings;
    settings.developmentRun = options.developmentRun;
    settings.logToStderr = options.logToStderr;
    settings.options = std::move(options.options);
    settings.assetsFolder = std::move(options.assetsFolder);
    if (options.dataFolder.empty()) {
        // Remembered only when made here, so the destructor never deletes a folder the caller
        // passed in.
        _ownDataFolder = FreshTemporaryFolder();
        settings.dataFolder = _ownDataFolder;
    } else {
        settings.dataFolder = std::move(options.dataFolder);
    }
    auto clock = std::make_unique<ManualClock>();
    // Taken before the move below, which leaves `clock` null.
    _clock = clock.get();
    _world = std::make_unique<World>(std::move(settings), std::move(clock));
    _log = &_world->GetLog().AddSink<CaptureLogSink>();
    _pointer = std::make_unique<PointerInput>(*_world);
}

TestWorld::~TestWorld() {
    // The pointer input was built on the World, so it goes first; the World goes before its data
    // folder is deleted.
    _pointer.reset();
    _world.reset();
    if (!_ownDataFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_ownDataFolder, ignored);
    }
}

bool TestWorld::LoadScene(std::string name, std::string path) {
    RegisterSceneFile(*_world, name, path);
    // Comparing counts keeps earlier errors from failing this load, but an error logged by
    // anything during the step does fail it.
    const int errorsBefore = _log->CountAtLevel(LogLevel::Error);
    _world->LoadScene(name);
    Step();
    return _world->ActiveScene().Name() == name &&
           _log->CountAtLevel(LogLevel::Error) == errorsBefore;
}

void TestWorld::Step(double seconds) {
    _clock->Advance(seconds);
    _world->Step();
}

// 0.04 seconds at the default frame gives two frames of 1/60 and a last one of about 0.0067.
// `frame` must be above zero, or the remaining time never shrinks.
void TestWorld::StepFor(double seconds, double frame) {
    while (seconds > 0) {
        const double step = seconds < frame ? seconds : frame;
        Step(step);
        seconds -= step;
    }
}

void TestWorld::MoveDeviceClock(std::chrono::seconds by) {
    _clock->SetDeviceNow(_clock->DeviceNow() + by);
}

GameObject* TestWorld::Find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    GameObject* root = _world->ActiveScene().FindRoot(rootName);
    if (!root) {
        // Tried only when the active scene has no such root; a child missing under an active root
        // is not looked for here.
        root = _world->KeptAliveScene().FindRoot(rootName);
    }
    if (!root || slash == std::string_view::npos) {
        return root;
    }
    return root->Find(path.substr(slash + 1));
}

std::optional<Vector2> TestWorld::AimAt(std::string_view path) const {
    const GameObject* object = Find(path);
    if (!object || !object->ActiveInHierarchy()) {
        return std::nullopt;
    }
    Rect visible = object->WorldRect();
    // A row spanning 80 to 120 in a viewport ending at 100 is aimed at 90, not at its own middle
    // on the edge.
    if (const std::optional<Rect> clip = ClipOf(*object)) {
        visible = visible.Intersection(*clip);
        if (visible.Empty()) {
            return std::nullopt;
        }
    }
    return Middle(visible);
}

bool TestWorld::Click(std::string_view path) {
    const std::optional<Vector2> point = AimAt(path);
    if (!point) {
        return false;
    }
    Selectable* own = ClickTargetOf(*Find(path));
    // Compared before the pointer is touched, so a refused click changes nothing.
    if (!own || SelectableAt(*_world, *point) != own) {
        return false;
    }
    _pointer->Click(*point);
    return true;
}

bool TestWorld::Drag(std::string_view path, Vector2 by, double seconds, int steps) {
    const std::optional<Vector2> start = AimAt(path);
    if (!start) {
        return false;
    }
    steps = steps < 1 ? 1 : steps;
    const double frame = seconds > 0 ? seconds / steps : 0;
    _pointer->Press(*start);
    Vector2 at = *start;
    for (int step = 1; step <= steps; ++step) {
        Step(frame);
        // Measured from the start, not added up, so rounding does not build up and the last move
        // uses the whole of `by`.
        at = *start + by * (static_cast<float>(step) / static_cast<float>(steps));
        _pointer->Move(at);
    }
    // Read while the finger is still down, before the release ends the gesture.
    const bool dragged = _pointer->IsDragging();
    _pointer->Release(at);
    Step(frame > 0 ? frame : 1.0 / 60);
    return dragged;
}

void TestWorld::Wheel(std::string_view path, float notches) {
    if (const std::optional<Vector2> point = AimAt(path)) {
        _pointer->Wheel(*point, notches);
    }
    // Runs even when there was nothing to aim at, so time passes either way.
    Step();
}

void TestWorld::Type(std::string_view text) {
    _pointer->TypeText(text);
}

std::optional<std::string> TestWorld::Label(std::string_view path) const {
    const GameObject* object = Find(path);
    const Text* text = object ? object->GetComponent<Text>() : nullptr;
    return text ? std::optional<std::string>(text->Value()) : std::nullopt;
}

bool TestWorld::IsActive(std::string_view path) const {
    const GameObject* object = Find(path);
    return object && object->ActiveInHierarchy();
}

std::optional<float> TestWorld::SliderValue(std::string_view path) const {
    const GameObject* object = Find(path);
    const Slider* slider = object ? object->GetComponent<Slider>() : nullptr;
    return slider ? std::optional<float>(slider->Value()) : std::nullopt;
}

}  // namespace engine
