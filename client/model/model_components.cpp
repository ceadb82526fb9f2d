/*
 * Registers the Config and Model classes under the names that scene data uses.
 */
#include "client/model/model_components.h"

#include "client/model/config.h"
#include "client/model/model.h"
#include "engine/scene/component_types.h"

void RegisterModelComponents(engine::ComponentTypes& types) {
    types.Register<Config>("Config");
    types.Register<Model>("Model");
}
