// The SDL event pump of a windowed World: once a frame, in the input stage, it drains SDL's
// event queue into a PointerInput.
//   - The left mouse button and the first finger on a touch screen press, move and release (the
//     mouse moves the pointer only while its left button is down); a second finger while the
//     first is down is ignored, its motion and lifting too, and lifting the first ends the press
//     even while others stay down. Window pixels become logical units through the same letterbox
//     fit the renderer draws with.
//   - The mouse wheel scrolls at the mouse's position (PointerInput::Wheel), by SDL's precise
//     amount where it has one; away from the player is towards a list's start.
//   - Text comes from SDL's text input, which is on only while an input field is focused (so an
//     input method pops up for fields only). A composition in progress (SDL_TEXTEDITING) stays
//     with the input method, which also takes Backspace and Enter meanwhile; the committed text
//     (SDL_TEXTINPUT, UTF-8, Chinese included) is typed into the field.
//   - Backspace deletes, Enter submits.
//   - Escape, the Android back key and closing the window are a quit request, handed to the
//     program's callback; what it means (a question, say, or quitting at once) is the program's.
// Other events are ignored. SDL's event subsystem is started for the pump's lifetime.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "engine/core/world.h"

namespace engine {

class PointerInput;

/// Sets the SDL hints the input depends on; called by SdlInput, and best called by a host
/// before SDL starts its video as well.
void ApplyInputHints();

class SdlInput {
  public:
    /// `width` x `height` is the output's size in pixels, used for events of no known window
    /// (an event of a window uses that window's current size). `onQuitRequest` runs, inside
    /// Pump, for each quit request; empty ignores them.
    SdlInput(World& world, PointerInput& pointer, int width, int height,
             std::function<void()> onQuitRequest);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    /// Handles every event waiting in SDL's queue.
    void Pump();
    void Handle(const SDL_Event& event);

    /// Run when the player presses F12 (the desktop run takes a screenshot).
    std::function<void()> onScreenshotKey;

    /// The input method's text being composed, shown by nothing yet.
    const std::string& Composition() const { return _composition; }

  private:
    Vector2 Logical(Uint32 windowId, float x, float y) const;
    void HandleKey(const SDL_KeyboardEvent& key);
    void FollowFocus();
    void RequestQuit();

    World& _world;
    PointerInput& _pointer;
    int _width;
    int _height;
    std::function<void()> _onQuitRequest;
    bool _eventsStarted = false;
    bool _textInput = false;
    std::string _composition;
    SDL_FingerID _finger = 0;
    bool _fingerDown = false;
};

/// Pumps `input` at every frame's input stage; remove the hook (World::RemoveFrameHook) before
/// the input goes.
World::HookId InstallSdlInput(World& world, SdlInput& input);

}  // namespace engine
