// A World for tests and the headless autoplay: a manual clock moved by chosen frame times, the
// log captured, real scene files loaded, buttons clicked by path through the same hit test as a
// finger (so a hidden or covered button, or a row scrolled out of its list, cannot be clicked),
// lists dragged and wheeled as a finger and a mouse would, labels, active flags and slider
// values read by path, and host callbacks injected. Paths start with a root object's name, in
// the active scene or among the objects kept alive: "canvas/main/collect". A tap, drag or wheel
// aims at the middle of the object's visible part: its rectangle within the viewports above it.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/input/pointer_input.h"
#include "engine/log/log.h"

namespace engine {

struct TestWorldOptions {
    std::filesystem::path assetsFolder;  // empty: the build's assets
    std::filesystem::path dataFolder;    // empty: a fresh temporary folder of its own
    bool developmentRun = false;
    bool logToStderr = false;
    /// Named settings of the run (WorldSettings::options).
    std::map<std::string, std::string, std::less<>> options;
};

class TestWorld {
  public:
    explicit TestWorld(TestWorldOptions options = {});
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    World& GetWorld() { return *_world; }
    World* operator->() { return _world.get(); }
    ManualClock& Clock() { return *_clock; }
    CaptureLogSink& Log() { return *_log; }
    PointerInput& Pointer() { return *_pointer; }

    /// Registers the scene file under `name`, loads it and steps the frame that builds it.
    /// False when the file did not load.
    bool LoadScene(std::string name, std::string path);

    /// One frame of this length (seconds).
    void Step(double seconds = 1.0 / 60);
    /// Frames of `frame` seconds until `seconds` have passed (the last one may be shorter).
    void StepFor(double seconds, double frame = 1.0 / 60);
    /// Moves the device's clock alone, as a player changing the phone's time.
    void MoveDeviceClock(std::chrono::seconds by);

    GameObject* Find(std::string_view path) const;
    /// Taps the middle of the object's rectangle. True when that tap reached the object's own
    /// button (or toggle or input field); false when it is missing, hidden, not interactable,
    /// or covered.
    bool Click(std::string_view path);
    /// A finger pressed on the middle of the object, moved by `by` (logical units) in `steps`
    /// even moves over `seconds`, a frame of the world between moves, then lifted, and one more
    /// frame. True when the gesture became a drag of a scroll view (which then flings on at the
    /// speed of the moves); false when the object is missing, hidden or scrolled out of view, or
    /// the finger never went past the drag threshold (which makes the gesture a tap).
    bool Drag(std::string_view path, Vector2 by, double seconds = 0.25, int steps = 8);
    /// The mouse wheel turned by `notches` over the middle of the object (positive: towards the
    /// list's start), then one frame.
    void Wheel(std::string_view path, float notches);
    /// Types into the focused input field.
    void Type(std::string_view text);
    /// A callback from the host, delivered at the start of the next frame.
    void HostCallback(std::string objectName, std::string method,
                      std::optional<std::string> text = std::nullopt) {
        _world->PostHostMessage({std::move(objectName), std::move(method), std::move(text)});
    }

    std::optional<std::string> Label(std::string_view path) const;
    bool IsActive(std::string_view path) const;
    std::optional<float> SliderValue(std::string_view path) const;

  private:
    /// The middle of the object's visible part, or nothing when none of it shows.
    std::optional<Vector2> AimAt(std::string_view path) const;

    std::filesystem::path _ownDataFolder;
    ManualClock* _clock = nullptr;
    std::unique_ptr<World> _world;
    CaptureLogSink* _log = nullptr;
    std::unique_ptr<PointerInput> _pointer;
};

}  // namespace engine
