#include "engine/input/sdl_input.h"

#include <utility>

#include "engine/input/pointer_input.h"
#include "engine/render/screen_space.h"
#include "engine/render/screen_to_logical.h"

namespace engine {

void ApplyInputHints() {
    // A touch must arrive once, as a touch: SDL would otherwise also send it as mouse events
    // and a tap would press twice. The same for a mouse turned into touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Android's back key reaches the game only when trapped; it asks to quit like Escape.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Let the input method draw its own candidate list: the game does not draw one.
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
}

SdlInput::SdlInput(World& world, PointerInput& pointer, int width, int height,
                   std::function<void()> onQuitRequest)
    : _world(world),
      _pointer(pointer),
      _width(width),
      _height(height),
      _onQuitRequest(std::move(onQuitRequest)) {
    ApplyInputHints();
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
        _eventsStarted = true;
    } else {
        _world.GetLog().Warning(std::string("no SDL events: ") + SDL_GetError());
    }
    // SDL turns text input on with its video; it stays off until a field is focused.
    FollowFocus();
}

SdlInput::~SdlInput() {
    if (_textInput) {
        SDL_StopTextInput();
    }
    if (_eventsStarted) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

void SdlInput::Pump() {
    FollowFocus();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Handle(event);
    }
    FollowFocus();
}

void SdlInput::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& button = event.button;
            if (button.button != SDL_BUTTON_LEFT || button.which == SDL_TOUCH_MOUSEID) {
                return;
            }
            const Vector2 at = Logical(button.windowID, static_cast<float>(button.x),
                                       static_cast<float>(button.y));
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                _pointer.Press(at);
            } else {
                _pointer.Release(at);
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            // Only a drag moves the pointer; hovering does nothing.
            const SDL_MouseMotionEvent& motion = event.motion;
            if (motion.which == SDL_TOUCH_MOUSEID || (motion.state & SDL_BUTTON_LMASK) == 0) {
                return;
            }
            _pointer.Move(Logical(motion.windowID, static_cast<float>(motion.x),
                                  static_cast<float>(motion.y)));
            break;
        }
        case SDL_MOUSEWHEEL: {
            const SDL_MouseWheelEvent& wheel = event.wheel;
            if (wheel.which == SDL_TOUCH_MOUSEID) {
                return;
            }
            // Fractions of a notch from a touchpad where SDL has them.
            float notches = wheel.preciseY != 0 ? wheel.preciseY : static_cast<float>(wheel.y);
            if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                notches = -notches;
            }
            if (notches == 0) {
                return;
            }
            // Away from the player (positive) scrolls towards the start, as the wheel does.
            _pointer.Wheel(Logical(wheel.windowID, static_cast<float>(wheel.mouseX),
                                   static_cast<float>(wheel.mouseY)),
                           notches);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The first finger is the pointer: down, motion, up. Others are ignored, their motion
            // and lifting too; lifting the first ends the press even while others stay down.
            const SDL_TouchFingerEvent& finger = event.tfinger;
            const bool first = _fingerDown && finger.fingerId == _finger;
            if (event.type == SDL_FINGERDOWN && !_fingerDown) {
                _fingerDown = true;
                _finger = finger.fingerId;
            } else if (event.type == SDL_FINGERUP && first) {
                _fingerDown = false;
            } else if (event.type != SDL_FINGERMOTION || !first) {
                return;
            }
            int width = _width, height = _height;
            if (SDL_Window* window = SDL_GetWindowFromID(finger.windowID)) {
                SDL_GetWindowSize(window, &width, &height);
            }
            // Finger positions are fractions of the window.
            const Vector2 at = Logical(finger.windowID, finger.x * static_cast<float>(width),
                                       finger.y * static_cast<float>(height));
            if (event.type == SDL_FINGERDOWN) {
                _pointer.Press(at);
            } else if (event.type == SDL_FINGERMOTION) {
                _pointer.Move(at);
            } else {
                _pointer.Release(at);
            }
            break;
        }
        case SDL_TEXTEDITING:
            _composition = event.edit.text;
            break;
        case SDL_TEXTINPUT:
            _composition.clear();
            _pointer.TypeText(event.text.text);
            break;
        case SDL_KEYDOWN:
            HandleKey(event.key);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                RequestQuit();
            }
            break;
        case SDL_QUIT:
            RequestQuit();
            break;
        default:
            break;
    }
    FollowFocus();
}

Vector2 SdlInput::Logical(Uint32 windowId, float x, float y) const {
    int width = _width, height = _height;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        SDL_GetWindowSize(window, &width, &height);
    }
    return ToLogical(ScreenSpace::Fit(width, height), {x, y});
}

void SdlInput::HandleKey(const SDL_KeyboardEvent& key) {
    switch (key.keysym.sym) {
        case SDLK_BACKSPACE:
            if (_composition.empty()) {
                _pointer.Backspace();
            }
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (_composition.empty() && !key.repeat) {
                _pointer.Submit();
            }
            break;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            if (!key.repeat) {
                RequestQuit();
            }
            break;
        case SDLK_F12:
            if (!key.repeat && onScreenshotKey) {
                onScreenshotKey();
            }
            break;
        default:
            break;
    }
}

void SdlInput::FollowFocus() {
    const bool wanted = _pointer.Focused() != nullptr;
    if (wanted != _textInput) {
        _textInput = wanted;
        _composition.clear();
    }
    // Asked of SDL each time: starting its video turns text input back on.
    const bool active = SDL_IsTextInputActive() == SDL_TRUE;
    if (wanted && !active) {
        SDL_StartTextInput();
    } else if (!wanted && active) {
        SDL_StopTextInput();
    }
}

void SdlInput::RequestQuit() {
    if (_onQuitRequest) {
        _onQuitRequest();
    }
}

World::HookId InstallSdlInput(World& world, SdlInput& input) {
    return world.AddFrameHook(FrameStage::Input, [&input] { input.Pump(); });
}

}  // namespace engine
