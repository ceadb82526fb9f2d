// A real window under a virtual X server (Xvfb) that the test starts on a display number the
// server picks itself; skipped when Xvfb is not installed. The window is drawn in a child
// process, so that the display connection and the display libraries' own memory end with it
// and never reach the other tests; the parent checks the screenshot it leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/renderer.h"
#include "render_support.h"

using test::Picture;
using test::Rgba;

namespace {

constexpr int kWindowWidth = 450;  // 0.625 pixels per unit
constexpr int kWindowHeight = 800;

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        if (::access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

/// An X server of the test's own, stopped at the end.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        _pid = ::fork();
        if (_pid == 0) {
            ::close(ready[0]);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x1400x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // The server writes its display number once it accepts clients; a server that cannot
        // start closes the pipe instead. The limit only guards against a hung server.
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c;
        while (::poll(&wait, 1, 20000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(ready[0]);
        if (!number.empty()) {
            _name = ":" + number;
        }
    }
    ~VirtualDisplay() {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& Name() const { return _name; }

  private:
    pid_t _pid = -1;
    std::string _name;
};

/// In the child: the showcase drawn in a window on `display` and saved to `path`. The exit
/// code says what failed.
[[noreturn]] void DrawInWindow(const std::string& display, const std::filesystem::path& path) {
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    int code = 0;
    {
        auto world = test::ShowcaseWorld();
        engine::RendererSettings settings;
        settings.width = kWindowWidth;
        settings.height = kWindowHeight;
        std::string error;
        auto renderer =
            world ? engine::Renderer::Create(settings, (*world)->GetLog(), error) : nullptr;
        if (!renderer) {
            code = 2;
        } else if (!renderer->IsWindow()) {
            code = 3;
        } else {
            const auto hook = engine::InstallRenderer(world->GetWorld(), *renderer);
            world->Step();
            code = renderer->SaveScreenshot(path, &error) ? 0 : 4;
            (*world)->RemoveFrameHook(hook);
        }
        if (code != 0) {
            std::fprintf(stderr, "window test: %s\n", error.c_str());
        }
    }
    ::_exit(code);
}

TEST(RendererWindowTest, DrawsChineseTextSpritesAndAnOutlineInARealWindow) {
    if (!OnPath("Xvfb")) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    }
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const auto path = test::TemporaryPng("window");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DrawInWindow(display.Name(), path);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0)
        << "2: no renderer, 3: no window on " << display.Name() << ", 4: no screenshot";
    const Picture shot(path);
    test::KeepOrRemove(path);
    ASSERT_TRUE(shot.Valid());
    ASSERT_EQ(shot.Width(), kWindowWidth);

    const auto at = [](float x, float y) {
        return std::pair<int, int>{static_cast<int>((x + 360) * 0.625f),
                                   static_cast<int>((640 - y) * 0.625f)};
    };
    // Not blank: the background, and something else over a good part of it.
    const Rgba background{38, 51, 102, 255};
    const int covered = shot.Count(0, 0, kWindowWidth, kWindowHeight,
                                   [&](Rgba p) { return !test::Near(p, background, 8); });
    EXPECT_GT(covered, kWindowWidth * kWindowHeight / 10);
    EXPECT_LT(covered, kWindowWidth * kWindowHeight * 9 / 10);
    // The title's white glyphs inside its rectangle (600 x 100 at y = -200), none above it.
    const auto [tx, ty] = at(-300, -150);
    const auto white = [](Rgba p) { return p.r > 240 && p.g > 240 && p.b > 240; };
    EXPECT_GT(shot.Count(tx, ty, 375, 62, white), 300);
    const auto [ax, ay] = at(-300, -60);
    EXPECT_EQ(shot.Count(ax, ay, 375, 10, white), 0);
    // The outlined label: its glyphs, and the outline colour around them.
    const auto [ox, oy] = at(-300, -290);
    const auto [near, glyphs] = test::GlyphsWithOutlineNearby(shot, ox, oy, 375, 62, 3);
    EXPECT_GT(glyphs, 200);
    EXPECT_GT(near, glyphs * 3 / 10);
    // The coloured sprite.
    const auto [sx, sy] = at(-250, 400);
    const Rgba sprite = shot.At(sx, sy);
    EXPECT_GT(sprite.r - sprite.b, 80);
}

}  // namespace
