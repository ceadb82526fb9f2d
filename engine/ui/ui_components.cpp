/*
 * Ties each widget type to the name that scene files use for it. The names are plain strings, so
 * changing one breaks scenes that use it, while renaming a class does not. Selectable has no entry
 * because it is abstract.
 */
#include "engine/ui/ui_components.h"

#include "engine/scene/component_types.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/vertical_layout_group.h"

namespace engine {

void RegisterUiComponents(ComponentTypes& types) {
    types.Register<Canvas>("Canvas");
    types.Register<Image>("Image");
    types.Register<Text>("Text");
    types.Register<Button>("Button");
    types.Register<Toggle>("Toggle");
    types.Register<Slider>("Slider");
    types.Register<InputField>("InputField");
    types.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    types.Register<ScrollView>("ScrollView");
}

}  // namespace engine
