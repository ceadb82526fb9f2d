// Registers the client's widgets that scene files may name, under their class names:
// "TextFiller", "BarFiller", "ImageGroup", "UILocalize", "TipsView", "PlayOnce", "flyReward"
// and "BuildingController".
#pragma once

namespace engine {
class ComponentTypes;
}

void RegisterUiWidgets(engine::ComponentTypes& types);
