// A step every dialog repeats on its bound elements: play a pop animation's own clip. It skips
// an element the scene data left unbound, so a template that lacks one shows less instead of
// stopping. Labels and shown/hidden go through client/ui/view_text.h, as on every screen.
#pragma once

#include "engine/animation/animation.h"
#include "engine/core/ref.h"

/// Plays the animation's first clip (its default) from the start.
void PlayPop(const engine::Ref<engine::Animation>& pop);
