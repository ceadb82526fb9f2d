// How a scrolling list lies on the screen, for the screen tests: the rows its content shows, a
// check that they lie apart inside a content whose height fits them, whether an object is within
// the viewport that holds it (ScrollViewOf), and a finger swiping a list to its end. Rectangles
// are world rectangles (GameObject::WorldRect), so a scrolled list is measured where it shows.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "client/ui/list_start.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/testing/test_world.h"
#include "engine/ui/scroll_view.h"

namespace test {

/// Content's children that show: active and not on their way out, in order.
inline std::vector<engine::GameObject*> ListRows(const engine::GameObject& content) {
    std::vector<engine::GameObject*> rows;
    for (std::size_t i = 0; i < content.ChildCount(); ++i) {
        engine::GameObject& child = content.Child(i);
        if (child.ActiveSelf() && !child.IsDestroyRequested()) {
            rows.push_back(&child);
        }
    }
    return rows;
}

inline bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    // Rectangles that only touch do not overlap; a hair of slack absorbs float rounding.
    constexpr float kHair = 0.01f;
    return a.x + a.width > b.x + kHair && b.x + b.width > a.x + kHair &&
           a.y + a.height > b.y + kHair && b.y + b.height > a.y + kHair;
}

inline bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
    constexpr float kHair = 0.01f;
    return inner.x >= outer.x - kHair && inner.y >= outer.y - kHair &&
           inner.x + inner.width <= outer.x + outer.width + kHair &&
           inner.y + inner.height <= outer.y + outer.height + kHair;
}

inline std::string Describe(const engine::Rect& r) {
    return "[" + std::to_string(r.x) + ".." + std::to_string(r.x + r.width) + "] x [" +
           std::to_string(r.y) + ".." + std::to_string(r.y + r.height) + "]";
}

/// Empty when no two rows overlap, every row lies inside Content, the first row starts at most
/// `slack` below Content's top edge and the lowest row ends at most `slack` above its bottom
/// edge (Content's height fits the rows); else what is wrong.
inline std::string RowsFitContent(const engine::GameObject& content, float slack) {
    const std::vector<engine::GameObject*> rows = ListRows(content);
    const engine::Rect frame = content.WorldRect();
    if (rows.empty()) {
        return frame.height <= slack ? ""
                                     : "an empty content of height " + std::to_string(frame.height);
    }
    float top = -1e9f;
    float bottom = 1e9f;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const engine::Rect rect = rows[i]->WorldRect();
        if (!Inside(rect, frame)) {
            return rows[i]->Name() + " " + Describe(rect) + " lies outside the content " +
                   Describe(frame);
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (Overlap(rect, rows[j]->WorldRect())) {
                return rows[i]->Name() + " overlaps " + rows[j]->Name();
            }
        }
        top = std::max(top, rect.y + rect.height);
        bottom = std::min(bottom, rect.y);
    }
    if (frame.y + frame.height - top > slack) {
        return "the first row starts " + std::to_string(frame.y + frame.height - top) +
               " below the content's top";
    }
    if (bottom - frame.y > slack) {
        return "the content ends " + std::to_string(bottom - frame.y) + " below its last row";
    }
    return "";
}

/// True when the object's rectangle lies wholly within its viewport's.
inline bool WithinViewport(const engine::GameObject& object) {
    const engine::ScrollView* scroll = ScrollViewOf(object);
    return scroll && Inside(object.WorldRect(), scroll->Owner().WorldRect());
}

/// The scroll view on the object at `viewport`, or null.
inline engine::ScrollView* ScrollViewAt(engine::TestWorld& world, std::string_view viewport) {
    engine::GameObject* object = world.Find(viewport);
    return object ? object->GetComponent<engine::ScrollView>() : nullptr;
}

/// Swipes the list at `viewport` upwards with a finger, one swipe at a time, letting each fling
/// come to rest, until the list rests at its end; false when a swipe is no drag or the end is
/// not reached within `swipes`.
inline bool SwipeToEnd(engine::TestWorld& world, std::string_view viewport, int swipes = 40) {
    engine::ScrollView* scroll = ScrollViewAt(world, viewport);
    if (!scroll) {
        return false;
    }
    const float length = world.Find(viewport)->Transform().size.y;
    for (int swipe = 0; swipe < swipes; ++swipe) {
        if (!world.Drag(viewport, {0, length * 0.6f})) {
            return false;
        }
        for (int frame = 0; frame < 600 && scroll->IsMoving(); ++frame) {
            world.Step();
        }
        if (scroll->NormalizedPosition() >= 0.999f) {
            return true;
        }
    }
    return false;
}

}  // namespace test
