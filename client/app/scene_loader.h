// Switches between the game's two scenes. Load goes from the start scene to the main scene,
// keeping the services that carry the session; Reload goes back to the start scene, taking the
// loader itself (and whatever shares its object) down with the main scene, so that the start
// scene's own copies register afresh.
#pragma once

#include <string>

#include "client/app/singleton_behaviour.h"

class SceneLoader : public SingletonBehaviour<SceneLoader> {
  public:
    void Load();
    void Reload();

  protected:
    void Awake() override;

  private:
    static inline const std::string MAIN = "main";
    static inline const std::string START = "start";
};
