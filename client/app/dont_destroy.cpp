/*
 * On waking, asks the world to spare the whole owning object.
 */
#include "client/app/dont_destroy.h"

#include "engine/core/world.h"

void DontDestroy::Awake() {
    GetWorld().DontDestroyOnLoad(Owner());
}
