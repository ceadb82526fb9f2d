// Names the model's components for scene and template files: "Config" (with its building table
// asset, field "Build") and "Model".
#pragma once

namespace engine {
class ComponentTypes;
}

void RegisterModelComponents(engine::ComponentTypes& types);
