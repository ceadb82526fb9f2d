// Registers every component of the game that scene and template files may name, under its
// class name: the services, the model, the bridge, the widgets and the views.
#pragma once

namespace engine {
class ComponentTypes;
}

void RegisterClientComponents(engine::ComponentTypes& types);
