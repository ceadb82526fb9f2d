/*
 * Ties type names to component classes; each string must match the scene files exactly.
 */
#include "client/services/service_components.h"

#include "client/services/audio_manager.h"
#include "client/services/head_icon.h"
#include "engine/scene/component_types.h"

void RegisterServiceComponents(engine::ComponentTypes& types) {
    types.Register<AudioManager>("AudioManager");
    types.Register<HeadIcon>("HeadIcon");
}
