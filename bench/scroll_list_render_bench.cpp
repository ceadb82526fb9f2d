// Drawing a list while a finger drags it: a full-screen background, a title, and a scroll view
// of 50 rows (a fill, an icon and two labels each, as the records and ranking screens have) with
// its scroll bar, at 720 x 1280 offscreen. The finger goes up and down by 600 units over a cycle
// of 24 frames, never reaching an end; each iteration moves it, steps the world on a manual
// clock (the list lays itself out, the content follows the finger) and draws the frame. The
// caches are warm, as after the first frames of a drag. Its anchor, Render/BareSdlScrollingList,
// repeats the calls of the 24 frames of the last trial with SDL2 alone (bare_sdl_anchor.cpp):
// the same clip rectangles, fills, sprites and texts. Counters: what one frame draws, by kind.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/frame_counters.h"
#include "bench/recorded_frame.h"
#include "bench/scratch_folder.h"
#include "engine/core/world.h"
#include "engine/input/pointer_input.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "engine/ui/vertical_layout_group.h"

namespace {

constexpr int kListRows = 50;
constexpr int kCycle = 24;
constexpr float kReach = 600;  // logical units the finger travels each way
constexpr double kFrame = 1.0 / 60;

constexpr char kIcon[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"
    R"(<circle cx="32" cy="32" r="28" fill="#f0c040" stroke="#905010" stroke-width="4"/>)"
    R"(<circle cx="32" cy="32" r="14" fill="#fff0c0"/></svg>)";

engine::GameObject& Child(engine::GameObject& parent, std::string name, engine::Vector2 size,
                          engine::Vector2 at = {}) {
    engine::GameObject& child = parent.CreateChild(std::move(name));
    child.Transform().size = size;
    child.Transform().localPosition = {at.x, at.y, 0};
    return child;
}

engine::Text& Label(engine::GameObject& parent, std::string name, engine::Vector2 size,
                    engine::Vector2 at, std::string value, engine::TextAnchor alignment) {
    auto& label = Child(parent, std::move(name), size, at).AddComponent<engine::Text>();
    label.SetFontSize(28);
    label.SetColor({0.25f, 0.15f, 0.1f, 1});
    label.SetAlignment(alignment);
    label.SetValue(std::move(value));
    return label;
}

/// The list's assets, kept for the whole run: the anchor reads the sprite files that the
/// recorded frames name after the benchmark's own world has gone.
const bench::ScratchFolder& ListAssets() {
    static const bench::ScratchFolder folder;
    static const bool written = [] {
        std::filesystem::create_directories(folder.Path() / "sprites");
        std::ofstream(folder.Path() / "sprites/coin.svg") << kIcon;
        return true;
    }();
    (void)written;
    return folder;
}

/// The screen with the list, its renderer, and a finger pressed on the list.
class DraggedList {
  public:
    DraggedList() {
        engine::WorldSettings settings;
        settings.assetsFolder = ListAssets().Path();
        settings.dataFolder = _folder.Path() / "data";
        settings.logToStderr = false;
        auto clock = std::make_unique<engine::ManualClock>();
        _clock = clock.get();
        _world = std::make_unique<engine::World>(settings, std::move(clock));

        auto& canvas = _world->CreateObject("canvas");
        canvas.Transform().size = engine::Canvas::kScreenSize;
        canvas.AddComponent<engine::Canvas>();
        Child(canvas, "background", engine::Canvas::kScreenSize)
            .AddComponent<engine::Image>()
            .SetColor({0.95f, 0.85f, 0.7f, 1});
        Label(canvas, "title", {600, 80}, {0, 560}, "金币记录", engine::TextAnchor::MiddleCenter);

        auto& viewport = Child(canvas, "list", {680, 1000}, {0, -40});
        viewport.AddComponent<engine::Image>().SetColor({1, 0.97f, 0.9f, 1});
        auto& view = viewport.AddComponent<engine::ScrollView>();
        auto& content = Child(viewport, "content", {680, 0}, {0, 500});
        content.Transform().pivot = {0.5f, 1};
        auto& layout = content.AddComponent<engine::VerticalLayoutGroup>();
        layout.SetFitHeight(true);
        layout.SetSpacing(8);
        layout.SetPadding(8);
        for (int i = 0; i < kListRows; ++i) {
            auto& row = Child(content, "row" + std::to_string(i), {660, 120});
            row.AddComponent<engine::Image>().SetColor(i % 2 ? engine::Color{1, 0.9f, 0.75f, 1}
                                                             : engine::Color{1, 0.93f, 0.8f, 1});
            Child(row, "icon", {96, 96}, {-262, 0})
                .AddComponent<engine::Image>()
                .SetSprite({"sprites/coin.svg"});
            Label(row, "name", {360, 50}, {-20, 20}, "玩家" + std::to_string(10000 + i * 37),
                  engine::TextAnchor::MiddleLeft);
            Label(row, "when", {360, 40}, {-20, -28}, "2026-12-" + std::to_string(10 + i % 18),
                  engine::TextAnchor::MiddleLeft);
            Label(row, "amount", {180, 50}, {220, 0},
                  "+" + std::to_string(1 + i % 9) + "." + std::to_string(10 + i) + "元",
                  engine::TextAnchor::MiddleRight);
        }
        auto& bar = Child(viewport, "bar", {8, 1000}, {334, 0});
        bar.AddComponent<engine::Image>().SetColor({0, 0, 0, 0.15f});
        Child(bar, "handle", {8, 100})
            .AddComponent<engine::Image>()
            .SetColor({0.5f, 0.3f, 0.1f, 1});
        view.Content = engine::Ref<engine::GameObject>(content);
        view.ScrollBar = engine::Ref<engine::GameObject>(bar);
        Step();
        view.SetNormalizedPosition(0.5f);

        engine::RendererSettings output;
        output.offscreen = true;
        _renderer = engine::Renderer::Create(output, _world->GetLog(), _error);
        if (!_renderer) {
            return;
        }
        _pointer = std::make_unique<engine::PointerInput>(*_world);
        _pointer->Press(_finger);
        // Two cycles: the drag under way, every row's texts and sprites made and baked.
        for (int i = 0; i < 2 * kCycle; ++i) {
            Frame();
        }
        if (!_pointer->IsDragging()) {
            _error = "the finger did not drag the list";
            _renderer.reset();
        }
    }
    ~DraggedList() {
        if (_pointer) {
            _pointer->Release(_finger);
        }
    }

    bool Ready() const { return _renderer != nullptr; }
    const std::string& Error() const { return _error; }
    engine::Renderer& Renderer() { return *_renderer; }

    /// The finger moves a step of the cycle, the world steps, the frame is drawn.
    void Frame() {
        // Up for half the cycle, then down again: a triangle.
        const int phase = _frame++ % kCycle;
        const float step = 2 * kReach / kCycle;
        _finger.y += phase < kCycle / 2 ? step : -step;
        _pointer->Move(_finger);
        Step();
        _renderer->Render(*_world);
    }

    /// The next `count` frames, recorded.
    std::vector<bench::RecordedFrame> Record(int count) {
        std::vector<bench::RecordedFrame> frames(static_cast<std::size_t>(count));
        for (bench::RecordedFrame& frame : frames) {
            _renderer->RecordDraws(&frame.calls);
            Frame();
            _renderer->RecordDraws(nullptr);
            frame.counts = _renderer->Stats().lastFrame;
            frame.fontPath = std::string(engine::kDefaultFontPath);
        }
        return frames;
    }

  private:
    void Step() {
        _clock->Advance(kFrame);
        _world->Step();
    }

    bench::ScratchFolder _folder;
    engine::ManualClock* _clock = nullptr;
    std::unique_ptr<engine::World> _world;
    std::unique_ptr<engine::Renderer> _renderer;
    std::unique_ptr<engine::PointerInput> _pointer;
    engine::Vector2 _finger{0, -300};
    int _frame = 0;
    std::string _error;
};

std::vector<bench::RecordedFrame> recorded;

void BM_ScrollingList(benchmark::State& state) {
    DraggedList list;
    if (!list.Ready()) {
        state.SkipWithError(list.Error().c_str());
        return;
    }
    const auto madeBefore = list.Renderer().Stats().textTexturesMade;
    for (auto _ : state) {
        list.Frame();
    }
    const engine::RenderStats& stats = list.Renderer().Stats();
    bench::ReportFrameCounters(state, stats, madeBefore);
    // A whole cycle, from wherever the timing left the finger, for the anchor to repeat.
    recorded = list.Record(kCycle);
}
BENCHMARK(BM_ScrollingList)
    ->Name("Render/ScrollingList")
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);

// Registered after the benchmark it repeats, so that it repeats the frames of its last trial.
void BM_BareSdlScrollingList(benchmark::State& state) {
    if (recorded.empty()) {
        DraggedList list;
        if (!list.Ready()) {
            state.SkipWithError(list.Error().c_str());
            return;
        }
        recorded = list.Record(kCycle);
    }
    bench::DrawBareSdlFrames(state, recorded);
}
BENCHMARK(BM_BareSdlScrollingList)
    ->Name("Render/BareSdlScrollingList")
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
