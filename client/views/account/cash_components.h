// Registers the rows and options of the withdrawal and money-record screens for scene files,
// under their class names; the views themselves are registered from MainSceneViews.
#pragma once

namespace engine {
class ComponentTypes;
}

void RegisterCashComponents(engine::ComponentTypes& types);
