// Registers the components of the withdrawal, money-record and user-centre screens for scene files,
// under their class names.
#pragma once

namespace engine {
class ComponentTypes;
}

void RegisterCashComponents(engine::ComponentTypes& types);
