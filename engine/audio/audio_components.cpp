/*
 * Ties the type name AudioSource in scene data to the AudioSource class.
 */
#include "engine/audio/audio_components.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/component_types.h"

namespace engine {

void RegisterAudioComponents(ComponentTypes& types) {
    types.Register<AudioSource>("AudioSource");
}

}  // namespace engine
