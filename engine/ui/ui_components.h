// Registers the toolkit's widgets under their class names ("Canvas", "Image", "Text", "Button",
// "Toggle", "Slider", "InputField", "VerticalLayoutGroup"), so that scene files may name them.
#pragma once

namespace engine {

class ComponentTypes;

void RegisterUiComponents(ComponentTypes& types);

}  // namespace engine
