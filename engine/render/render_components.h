// Registers the renderer's component types under their class names ("OutlineEx"), so that
// scene files may name them. Call once per World, before loading scenes that use them.
#pragma once

namespace engine {

class ComponentTypes;

void RegisterRenderComponents(ComponentTypes& types);

}  // namespace engine
