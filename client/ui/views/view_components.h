// Registers the view manager, TempView and the GameQuit listener for scene files, under their
// class names. The views the game opens are registered from MainSceneViews; UIBase and UIFeed
// are bases only.
#pragma once

namespace engine {
class ComponentTypes;
}

void RegisterViewComponents(engine::ComponentTypes& types);
