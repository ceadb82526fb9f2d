// Registers the components of the main page for scene files, under their class names.
#pragma once

namespace engine {
class ComponentTypes;
}

void RegisterMainPageComponents(engine::ComponentTypes& types);
