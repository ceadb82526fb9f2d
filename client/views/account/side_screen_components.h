// Registers the components of the ranking, catalogue, rules, settings and share screens for scene
// files, under their class names.
#pragma once

namespace engine {
class ComponentTypes;
}

void RegisterSideScreenComponents(engine::ComponentTypes& types);
