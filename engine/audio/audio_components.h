// The audio component types that scene and template files may name: AudioSource.
#pragma once

namespace engine {

class ComponentTypes;

void RegisterAudioComponents(ComponentTypes& types);

}  // namespace engine
