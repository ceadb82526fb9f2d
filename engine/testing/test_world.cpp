#include "engine/testing/test_world.h"

#include <unistd.h>

#include <atomic>
#include <system_error>

#include "engine/scene/scene_file.h"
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
        _ownDataFolder = FreshTemporaryFolder();
        settings.dataFolder = _ownDataFolder;
    } else {
        settings.dataFolder = std::move(options.dataFolder);
    }
    auto clock = std::make_unique<ManualClock>();
    _clock = clock.get();
    _world = std::make_unique<World>(std::move(settings), std::move(clock));
    _log = &_world->GetLog().AddSink<CaptureLogSink>();
    _pointer = std::make_unique<PointerInput>(*_world);
}

TestWorld::~TestWorld() {
    _pointer.reset();
    _world.reset();
    if (!_ownDataFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_ownDataFolder, ignored);
    }
}

bool TestWorld::LoadScene(std::string name, std::string path) {
    RegisterSceneFile(*_world, name, path);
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
        root = _world->KeptAliveScene().FindRoot(rootName);
    }
    if (!root || slash == std::string_view::npos) {
        return root;
    }
    return root->Find(path.substr(slash + 1));
}

bool TestWorld::Click(std::string_view path) {
    GameObject* object = Find(path);
    if (!object || !object->ActiveInHierarchy()) {
        return false;
    }
    Selectable* own = ClickTargetOf(*object);
    const Vector2 point = Middle(object->WorldRect());
    if (!own || SelectableAt(*_world, point) != own) {
        return false;
    }
    _pointer->Click(point);
    return true;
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
