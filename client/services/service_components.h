// Registers the services that scene files may name, under their class names: "AudioManager"
// and "HeadIcon".
#pragma once

namespace engine {
class ComponentTypes;
}

void RegisterServiceComponents(engine::ComponentTypes& types);
