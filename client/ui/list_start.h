// Every opening of a list starts at its first row: the scroll view that holds a list's content
// (the nearest object above it that carries a ScrollView) goes back to its start. Content that no
// scroll view holds is left where it stands.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class ScrollView;
}

/// The scroll view holding `content`, or null.
engine::ScrollView* ScrollViewOf(const engine::GameObject& content);

void ScrollListToStart(const engine::Ref<engine::GameObject>& content);
