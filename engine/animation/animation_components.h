// The animation component types that scene and template files may name: Animation, Animator,
// ParticleSystem, and CanvasGroup (which alpha tracks write).
#pragma once

namespace engine {

class ComponentTypes;

void RegisterAnimationComponents(ComponentTypes& types);

}  // namespace engine
