// Registers the rows and items of the ranking, catalogue and rule screens for scene files, under
// their class names; the views themselves are registered from MainSceneViews.
#pragma once

namespace engine {
class ComponentTypes;
}

void RegisterSideScreenComponents(engine::ComponentTypes& types);
