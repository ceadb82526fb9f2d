// Steps every dialog repeats on its bound elements: play a pop animation's own clip, and show
// the player's video ads left today. They skip an element the scene data left unbound, so a
// template that lacks one shows less instead of stopping. Labels and shown/hidden go through
// client/ui/view_text.h, as on every screen.
#pragma once

#include "engine/animation/animation.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

/// Plays the animation's first clip (its default) from the start.
void PlayPop(const engine::Ref<engine::Animation>& pop);

/// Puts the player's ADTimes (0 without a player) into the label, in the "adtimes" line.
void ShowAdTimes(const engine::Ref<engine::Text>& label);
