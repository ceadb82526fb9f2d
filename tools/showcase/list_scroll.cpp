/*
 * Finds the scroll view that moves a given list, and drives it to a position frame by frame until
 * it rests.
 */
#include "tools/showcase/list_scroll.h"

#include "engine/core/game_object.h"
#include "tools/showcase/session.h"

namespace showcase {

namespace {

// Game time a fling or a spring back may take before the list counts as stuck.
constexpr double kMostMovingSeconds = 5;

bool Holds(const engine::ScrollView& scroll, const engine::GameObject& entries) {
    const engine::GameObject* content = scroll.Content.Get();
    // The entries may be the content itself, lie below it, or contain it.
    return content && (content == &entries || entries.IsDescendantOf(*content) ||
                       content->IsDescendantOf(entries));
}

}  // namespace

engine::Ref<engine::ScrollView> ListScroll(const engine::GameObject& view,
                                           const engine::GameObject* entries) {
    const auto scrolls = view.GetComponentsInChildren<engine::ScrollView>();
    if (entries) {
        for (engine::ScrollView* scroll : scrolls) {
            if (Holds(*scroll, *entries)) {
                return scroll;
            }
        }
    }
    // With several scroll views and no match, guessing could move the wrong list, so the result is
    // empty.
    return scrolls.size() == 1 ? engine::Ref<engine::ScrollView>(scrolls.front()) : nullptr;
}

float ScrollListTo(Session& session, engine::ScrollView& scroll, float position) {
    scroll.SetNormalizedPosition(position);
    // One frame runs before IsMoving is first asked, so the new position can take effect.
    session.Frame();
    for (double moving = 0; scroll.IsMoving(); moving += kFrameSeconds) {
        if (moving > kMostMovingSeconds) {
            throw StepFailed("the list keeps moving after it was moved to " +
                             std::to_string(position));
        }
        session.Frame();
    }
    session.AwaitQuiet();
    // The position is read only after everything is quiet, and may differ from the one asked for.
    return scroll.NormalizedPosition();
}

}  // namespace showcase
