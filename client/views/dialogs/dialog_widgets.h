// Small steps every dialog repeats on its bound elements: play a pop animation's own clip,
// show or hide a button or page, set a label. Each step skips an element the scene data left
// unbound, so a template that lacks one shows less instead of stopping.
#pragma once

#include <string>

#include "engine/animation/animation.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

/// Plays the animation's first clip (its default) from the start.
void PlayPop(const engine::Ref<engine::Animation>& pop);

template <class T>
void SetShown(const engine::Ref<T>& element, bool shown) {
    if (element) {
        element->Owner().SetActive(shown);
    }
}

inline void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

void SetLabel(const engine::Ref<engine::Text>& label, std::string text);
