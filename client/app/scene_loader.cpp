/*
 * Exempts its object from scene unloading on waking; Reload withdraws that.
 */
#include "client/app/scene_loader.h"

void SceneLoader::Awake() {
    SingletonBehaviour::Awake();
    GetWorld().DontDestroyOnLoad(Owner());
}

void SceneLoader::Load() {
    GetWorld().LoadScene(MAIN);
}

void SceneLoader::Reload() {
    // Must come before LoadScene, or the object would survive into START.
    GetWorld().MoveToActiveScene(Owner());
    GetWorld().LoadScene(START);
}
