// Registers the rows of the red-pocket detail view (RedPocketDetailItem) for scene files; the
// dialogs themselves are registered from MainSceneViews, under their class names.
#pragma once

namespace engine {
class ComponentTypes;
}

void RegisterDialogComponents(engine::ComponentTypes& types);
