// The SDL pump fed with synthetic events pushed onto SDL's own queue (no video needed for
// that), on a 900 x 800 output: 0.625 pixels per unit with 225-pixel bars left and right. One
// test opens a window on SDL's dummy video driver, in a child process so that the video
// subsystem ends with it.
#include "engine/input/sdl_input.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/input/pointer_input.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "support/world_fixture.h"

namespace {

// The logical screen is 720 x 1280 units. The smaller of 900 / 720 and 800 / 1280 gives the scale
// 0.625, the picture is then 450 pixels wide, and (900 - 450) / 2 leaves the 225-pixel bars.
constexpr int kWidth = 900;
constexpr int kHeight = 800;

/// Where a logical point lands on the output.
SDL_Point Pixel(float x, float y) {
    // Logical y grows upwards from the centre and pixel y downwards from the top, hence the 640 -
    // y. The cast cuts off fractions: (200, 300) gives (575, 212) and not 212.5. Multiples of 8
    // units fall on whole pixels, which is why drags of 40, 80 and 120 can be checked to 0.01.
    return {static_cast<int>(225 + (x + 360) * 0.625f), static_cast<int>((640 - y) * 0.625f)};
}

// The members are built in order, as the pump needs the world and the pointer, and the hook needs
// the pump. Pushed events wait in SDL's queue until world.Step() runs the hook, so a test pushes
// first, steps next and checks last.
struct SdlInputTest : ::testing::Test {
    test::WorldFixture world;
    engine::PointerInput pointer{*world};
    // Counted by the callback given to the pump, so it is declared, and thus set to zero, before
    // the pump.
    int quitRequests = 0;
    engine::SdlInput input{*world, pointer, kWidth, kHeight, [this] { ++quitRequests; }};
    engine::World::HookId hook = engine::InstallSdlInput(*world, input);
    std::vector<std::string> clicks;

    // SDL's queue belongs to the process, so events left by an earlier test would otherwise be
    // pumped in the first frame of this one.
    SdlInputTest() { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
    // The hook has to go while the pump still exists. The members are destroyed after this body,
    // the pump before the world, and a hook left in place would refer to a dead pump.
    ~SdlInputTest() override { world->RemoveFrameHook(hook); }

    void ButtonAt(const std::string& name, engine::Vector2 at) {
        auto& object = world->CreateObject(name);
        object.Transform().localPosition = {at.x, at.y, 0};
        object.Transform().size = {100, 100};
        object.AddComponent<engine::Button>().onClick.AddListener(
            [this, name] { clicks.push_back(name); });
    }
    // The label is what shows the field's text; there is no placeholder, as the tests here look at
    // the text and the focus.
    engine::InputField& FieldAt(engine::Vector2 at) {
        auto& object = world->CreateObject("field");
        object.Transform().localPosition = {at.x, at.y, 0};
        object.Transform().size = {300, 60};
        auto& field = object.AddComponent<engine::InputField>();
        field.SetTextComponent(object.CreateChild("label").AddComponent<engine::Text>());
        return field;
    }

    /// A list of eight 100-high button rows in a 400 x 400 viewport centred at the origin, so
    /// that it scrolls 400; its Content's top edge starts at the viewport's, at y 200.
    engine::ScrollView& ListAt() {
        auto& viewport = world->CreateObject("list");
        viewport.Transform().size = {400, 400};
        viewport.AddComponent<engine::Image>();
        auto& view = viewport.AddComponent<engine::ScrollView>();
        // Without inertia the list stops where the pointer leaves it, so the distances do not
        // depend on frame times.
        view.Inertia = false;
        auto& content = viewport.CreateChild("content");
        // With the pivot at the top middle, the position names the top edge: y 200 is the top of a
        // 400-high viewport centred at 0.
        content.Transform().pivot = {0.5f, 1};
        content.Transform().localPosition = {0, 200, 0};
        content.Transform().size = {400, 800};
        for (int i = 0; i < 8; ++i) {
            const std::string name = "row" + std::to_string(i);
            auto& row = content.CreateChild(name);
            row.Transform().size = {400, 100};
            // Rows are placed by their middle, counted down from the content's top edge. Row 0 is
            // at 200 - 50 = 150 in the world and covers 100..200, and row 1 follows at 50.
            row.Transform().localPosition = {0, -50.0f - 100.0f * static_cast<float>(i), 0};
            row.AddComponent<engine::Button>().onClick.AddListener(
                [this, name] { clicks.push_back(name); });
        }
        view.Content = engine::Ref<engine::GameObject>(content);
        world.Step();
        return view;
    }
    /// How far the list's content has moved up from the start.
    float Scrolled() {
        // The rect's y is its bottom edge, so y + height is the top: -600 + 800 - 200 = 0 at the
        // start, and 80 after a drag of 80 upwards. This needs the objects made by ListAt and
        // would fail on a null root without them.
        const engine::Rect content =
            world->ActiveScene().FindRoot("list")->Find("content")->WorldRect();
        return content.y + content.height - 200;
    }

    // The window id stays 0, which names no window, so the pump maps the point through its own 900
    // x 800. The press or release is told by the type alone, as the state field is left at zero
    // for both.
    static void Mouse(Uint32 type, SDL_Point at, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event event{};
        event.type = type;
        event.button.button = button;
        event.button.which = which;
        event.button.x = at.x;
        event.button.y = at.y;
        // SDL copies the event into its queue, so a local one will do.
        SDL_PushEvent(&event);
    }
    static void MouseClick(SDL_Point at, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        Mouse(SDL_MOUSEBUTTONDOWN, at, button, which);
        Mouse(SDL_MOUSEBUTTONUP, at, button, which);
    }
    static void Finger(Uint32 type, SDL_FingerID id, SDL_Point at) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = id;
        // SDL gives touch positions as fractions of the output, from 0 to 1, so the pixel is
        // divided by the size here and the pump has to multiply it back.
        event.tfinger.x = static_cast<float>(at.x) / kWidth;
        event.tfinger.y = static_cast<float>(at.y) / kHeight;
        SDL_PushEvent(&event);
    }
    static void MouseMotion(SDL_Point at, Uint32 buttons, Uint32 which = 0) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        // A mask of the buttons held during the move, where 0 means hovering; this is not the
        // button number that press events carry.
        event.motion.state = buttons;
        event.motion.which = which;
        event.motion.x = at.x;
        event.motion.y = at.y;
        SDL_PushEvent(&event);
    }
    // The whole and the precise amount are set separately, so a test can leave the precise one at
    // 0, as a device without fine steps would.
    static void Wheel(SDL_Point at, Sint32 y, float preciseY = 0,
                      Uint32 direction = SDL_MOUSEWHEEL_NORMAL, Uint32 which = 0) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = y;
        event.wheel.preciseY = preciseY;
        event.wheel.direction = direction;
        event.wheel.which = which;
        event.wheel.mouseX = at.x;
        event.wheel.mouseY = at.y;
        SDL_PushEvent(&event);
    }
    static void Key(SDL_Keycode key, bool repeat = false) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&event);
    }
    static void Text(Uint32 type, const char* text) {
        SDL_Event event{};
        event.type = type;
        char* into = type == SDL_TEXTINPUT ? event.text.text : event.edit.text;
        // Text longer than SDL's fixed buffer is cut off and still ends with a zero, so test
        // strings have to be short.
        SDL_strlcpy(into, text, SDL_TEXTINPUTEVENT_TEXT_SIZE);
        SDL_PushEvent(&event);
    }
};

// Each group is queued whole and pumped in one frame, so the pump has to handle several presses
// and releases in their order instead of keeping just the last state. Of the five mouse clicks the
// first two count.
TEST_F(SdlInputTest, MouseAndFingerPressesClickTheButtonUnderThemInLogicalUnits) {
    ButtonAt("ok", {200, 300});  // logical x 150..250, y 250..350
    MouseClick(Pixel(200, 300));
    MouseClick(Pixel(240, 340));
    MouseClick(Pixel(260, 300));                                      // beside it
    MouseClick(Pixel(200, 300), SDL_BUTTON_RIGHT);                    // not the pointer's button
    // SDL also reports touches as mouse events with this id. Taking both would click twice for one
    // tap.
    MouseClick(Pixel(200, 300), SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);  // a touch seen twice
    world.Step();
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "ok"}));

    clicks.clear();
    Finger(SDL_FINGERDOWN, 7, Pixel(200, 300));
    // Its press and release fall between those of finger 7, and must neither replace the pending
    // press nor end it.
    Finger(SDL_FINGERDOWN, 8, Pixel(-200, 0));  // a second finger is not the pointer
    Finger(SDL_FINGERUP, 8, Pixel(-200, 0));
    Finger(SDL_FINGERUP, 7, Pixel(200, 300));
    Finger(SDL_FINGERDOWN, 9, Pixel(0, 0));  // released off the button it never pressed
    Finger(SDL_FINGERUP, 9, Pixel(200, 300));
    world.Step();
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok"}));
}

TEST_F(SdlInputTest, TheFirstFingerTapsAndDragsAListAndOtherFingersAreIgnored) {
    engine::ScrollView& list = ListAt();
    Finger(SDL_FINGERDOWN, 7, Pixel(0, 150));
    Finger(SDL_FINGERUP, 7, Pixel(0, 150));
    world.Step();
    EXPECT_EQ(clicks, (std::vector<std::string>{"row0"}));

    clicks.clear();
    // Dragging from y 0 to 80 moves the content by the same 80 units. Finger 8 would pull it
    // elsewhere if its moves were taken.
    Finger(SDL_FINGERDOWN, 7, Pixel(0, 0));
    Finger(SDL_FINGERMOTION, 7, Pixel(0, 40));
    Finger(SDL_FINGERMOTION, 7, Pixel(0, 80));
    Finger(SDL_FINGERDOWN, 8, Pixel(100, -100));  // a second finger moves and lifts: ignored
    Finger(SDL_FINGERMOTION, 8, Pixel(100, 150));
    Finger(SDL_FINGERUP, 8, Pixel(100, 150));
    world.Step();
    EXPECT_NEAR(Scrolled(), 80, 0.01f);
    EXPECT_TRUE(pointer.IsDragging());

    Finger(SDL_FINGERMOTION, 7, Pixel(0, 120));
    // Finger 9 goes down while finger 7 is still the pointer. It does not take over when 7 lifts,
    // so its later move of 100 units leaves the list at 120.
    Finger(SDL_FINGERDOWN, 9, Pixel(-100, 0));
    Finger(SDL_FINGERUP, 7, Pixel(0, 120));  // the first lifts while another is down
    world.Step();
    EXPECT_FALSE(pointer.IsDragging());
    EXPECT_NEAR(Scrolled(), 120, 0.01f);
    Finger(SDL_FINGERMOTION, 9, Pixel(-100, 100));
    Finger(SDL_FINGERUP, 9, Pixel(-100, 100));
    world.Step();
    EXPECT_NEAR(Scrolled(), 120, 0.01f);
    EXPECT_TRUE(clicks.empty()) << "a drag, and a finger that was never the pointer";
    EXPECT_FALSE(list.IsMoving());
}

TEST_F(SdlInputTest, TheMouseDragsWithItsLeftButtonAndItsWheelScrollsWhereItPoints) {
    ListAt();
    MouseMotion(Pixel(0, 100), 0);  // hovering moves nothing
    Mouse(SDL_MOUSEBUTTONDOWN, Pixel(0, 0));
    MouseMotion(Pixel(0, 40), SDL_BUTTON_LMASK);
    MouseMotion(Pixel(0, 300), SDL_BUTTON_LMASK, SDL_TOUCH_MOUSEID);  // a touch seen twice
    world.Step();
    EXPECT_NEAR(Scrolled(), 40, 0.01f);
    // The content has moved with the pointer, so the same row is under it at the press and at the
    // release. No click may follow, because the press had turned into a drag.
    Mouse(SDL_MOUSEBUTTONUP, Pixel(0, 40));
    world.Step();
    EXPECT_TRUE(clicks.empty());

    // The turns build on each other and on the 40 left by the drag, so their order matters. A
    // notch is worth 60 units: 40 + 60 = 100, half a notch more gives 130, and so on. All stay
    // inside the 400 that the list can scroll.
    const struct {
        const char* what;
        SDL_Point at;
        Sint32 y;
        // Used in place of the whole amount when it is not 0: the first turn has to fall back on
        // y, and the second has y 0 and still scrolls 30.
        float precise;
        // A flipped wheel reports the opposite sign, so +1 has to scroll like -1 does normally,
        // from 130 to 190.
        Uint32 direction;
        Uint32 which;
        // The total after the turn, not the distance of that turn; the last two rows expect it
        // unchanged.
        float scrolled;
    } turns[] = {
        {"a notch towards the player", Pixel(0, 0), -1, 0, SDL_MOUSEWHEEL_NORMAL, 0, 100},
        {"half a notch, precisely", Pixel(0, 0), 0, -0.5f, SDL_MOUSEWHEEL_NORMAL, 0, 130},
        {"a flipped notch away", Pixel(0, 0), 1, 1, SDL_MOUSEWHEEL_FLIPPED, 0, 190},
        {"a notch away", Pixel(0, 0), 1, 1, SDL_MOUSEWHEEL_NORMAL, 0, 130},
        {"beside the list", Pixel(300, 0), -1, -1, SDL_MOUSEWHEEL_NORMAL, 0, 130},
        {"from a touch", Pixel(0, 0), -1, -1, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID, 130},
    };
    for (const auto& turn : turns) {
        Wheel(turn.at, turn.y, turn.precise, turn.direction, turn.which);
        world.Step();
        EXPECT_NEAR(Scrolled(), turn.scrolled, 0.01f) << turn.what;
    }
}

TEST_F(SdlInputTest, InputMethodTextReachesTheFocusedFieldOnly) {
    auto& field = FieldAt({0, 0});
    Text(SDL_TEXTINPUT, "x");  // nothing focused: text input is off
    world.Step();
    EXPECT_FALSE(SDL_IsTextInputActive());

    MouseClick(Pixel(0, 0));
    // The same frame that pumps the click also has to turn SDL's text input on, since the focus
    // changed in it.
    world.Step();
    ASSERT_EQ(pointer.Focused(), &field);
    EXPECT_TRUE(SDL_IsTextInputActive());

    Text(SDL_TEXTINPUT, "中文");
    world.Step();
    EXPECT_EQ(field.GetText(), "中文");

    // While composing, Backspace and Enter belong to the input method.
    Text(SDL_TEXTEDITING, "shu");
    Key(SDLK_BACKSPACE);
    Key(SDLK_RETURN);
    world.Step();
    // The unfinished text is kept by the pump and stays out of the field until the input method
    // commits it.
    EXPECT_EQ(input.Composition(), "shu");
    EXPECT_EQ(pointer.Focused(), &field);
    EXPECT_EQ(field.GetText(), "中文");

    Text(SDL_TEXTINPUT, "输入");
    // The commit before it ends the composition, so within the same frame this Backspace belongs
    // to the field again and removes "入".
    Key(SDLK_BACKSPACE);
    world.Step();
    EXPECT_EQ(input.Composition(), "");
    EXPECT_EQ(field.GetText(), "中文输");

    // With no composition open, Enter submits the field: the focus goes, text input is switched
    // off and the text stays.
    Key(SDLK_RETURN);
    world.Step();
    EXPECT_EQ(pointer.Focused(), nullptr);
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(field.GetText(), "中文输");
}

TEST_F(SdlInputTest, EscapeBackKeyAndClosingTheWindowAreQuitRequests) {
    struct Case {
        const char* what;
        SDL_Event event;
        int quits;
    };
    // A key held down sends more key-down events with repeat set, and these must not ask to quit
    // again.
    const auto key = [](SDL_Keycode sym, Uint8 repeat) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = sym;
        event.key.repeat = repeat;
        return event;
    };
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event hidden{};
    hidden.type = SDL_WINDOWEVENT;
    hidden.window.event = SDL_WINDOWEVENT_HIDDEN;
    const Case cases[] = {
        {"escape", key(SDLK_ESCAPE, 0), 1},
        {"held escape", key(SDLK_ESCAPE, 1), 0},
        {"back key", key(SDLK_AC_BACK, 0), 1},
        {"other key", key(SDLK_a, 0), 0},
        {"close button", close, 1},
        {"quit request", quit, 1},
        {"other window event", hidden, 0},
    };
    for (const Case& c : cases) {
        quitRequests = 0;
        // SDL_PushEvent takes a pointer to a non-const event, so the constant case is copied
        // first.
        SDL_Event event = c.event;
        SDL_PushEvent(&event);
        world.Step();  // pumped
        // A second frame without new events shows that the request is made once and not repeated
        // while the program goes on.
        world.Step();
        EXPECT_EQ(quitRequests, c.quits) << c.what;
    }
    int shots = 0;
    input.onScreenshotKey = [&] { ++shots; };
    for (const SDL_Event& event : {key(SDLK_F12, 0), key(SDLK_F12, 1)}) {
        SDL_Event copy = event;
        SDL_PushEvent(&copy);
        world.Step();
    }
    EXPECT_EQ(shots, 1) << "F12 asks for a screenshot, once per press";
    EXPECT_EQ(quitRequests, 0);
}

TEST_F(SdlInputTest, EventsOfAWindowAreMappedThroughThatWindowsSize) {
    ButtonAt("ok", {200, 300});
    // The child gets a copy of the world with the button already in it. Its clicks are invisible
    // to the parent, so the result travels back as the exit code.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it does not go on with the remaining tests or run the
    // exit handlers inherited from the parent.
    if (child == 0) {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        int code = 0;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            code = 2;
        } else {
            // 360 x 640: half a pixel per unit, no bars; the pump's own size is 900 x 800.
            SDL_Window* window = SDL_CreateWindow("input", 0, 0, 360, 640, SDL_WINDOW_HIDDEN);
            if (!window) {
                code = 3;
            } else {
                // Clears what creating the window may have queued, so the frame handles just the
                // two events below.
                SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
                for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                    SDL_Event event{};
                    event.type = type;
                    // The id makes the pump look up this window's size instead of using its own.
                    event.button.windowID = SDL_GetWindowID(window);
                    event.button.button = SDL_BUTTON_LEFT;
                    // The point is pixel (280, 170). Mapped through 900 x 800 instead, it would be
                    // about (-272, 368), well off the button, so a click proves that the window's
                    // size was used.
                    event.button.x = (200 + 360) / 2;
                    event.button.y = (640 - 300) / 2;
                    SDL_PushEvent(&event);
                }
                world.Step();
                code = clicks.size() == 1 ? 0 : 4;
                SDL_DestroyWindow(window);
            }
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no dummy video, 3: no window, 4: no click";
}

}  // namespace
