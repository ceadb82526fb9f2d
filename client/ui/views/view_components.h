// Registers the view manager, the small views and the GameQuit listener for scene files, under
// their class names: "UIManager", "CDView", "GameQuitView", "TableAdView", "TempView" and
// "GameQuitListener". UIBase and UIFeed are bases only.
#pragma once

namespace engine {
class ComponentTypes;
}

void RegisterViewComponents(engine::ComponentTypes& types);
