/*
 * Adds OutlineEx, and nothing else, to the component table it is given.
 */
#include "engine/render/render_components.h"

#include "engine/render/outline_ex.h"
#include "engine/scene/component_types.h"

namespace engine {

void RegisterRenderComponents(ComponentTypes& types) {
    types.Register<OutlineEx>("OutlineEx");
}

}  // namespace engine
