// The scroll view that moves a list: of the active scroll views under a view, the one whose
// content holds the list's entries (or lies under them), or else the only one there is. A
// showcase moves it through the engine's own API, the way a drag ends up, and waits until it
// stands still.
#pragma once

#include "engine/core/ref.h"
#include "engine/ui/scroll_view.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace showcase {

class Session;

/// Empty when no scroll view holds the list.
engine::Ref<engine::ScrollView> ListScroll(const engine::GameObject& view,
                                           const engine::GameObject* entries);

/// Moves the list to `position` (0 the start, 1 the end) and waits until it stops; throws
/// StepFailed when it keeps moving. The position it stands at then.
float ScrollListTo(Session& session, engine::ScrollView& scroll, float position);

}  // namespace showcase
