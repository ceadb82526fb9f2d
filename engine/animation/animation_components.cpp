/*
 * Binds each class to the literal name data files use for it; changing a string here breaks the
 * files that still use the old one.
 */
#include "engine/animation/animation_components.h"

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/animation/particle_system.h"
#include "engine/scene/component_types.h"
#include "engine/ui/canvas_group.h"

namespace engine {

void RegisterAnimationComponents(ComponentTypes& types) {
    types.Register<Animation>("Animation");
    types.Register<Animator>("Animator");
    types.Register<ParticleSystem>("ParticleSystem");
    types.Register<CanvasGroup>("CanvasGroup");
}

}  // namespace engine
