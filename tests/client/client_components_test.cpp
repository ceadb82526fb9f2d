/*
 * Fills an empty type table through the client's registration function, then looks up a list of
 * component names in it, printing whichever name is absent.
 */
#include "client/client_components.h"

#include <gtest/gtest.h>

#include "engine/scene/component_types.h"

TEST(ClientComponents, EveryServiceAndScreenPieceCanBeNamedInSceneFiles) {
    engine::ComponentTypes types;
    RegisterClientComponents(types);
    for (const char* name :
         {"SceneLoader", "DontDestroy", "Network", "SDKManager", "LocalizationManager", "Config",
          "Model", "AudioManager", "HeadIcon", "TipsView", "TextFiller", "BarFiller",
          "BuildingController", "UIManager", "GameQuitView", "GameQuitListener"}) {
        EXPECT_TRUE(types.Has(name)) << name;
    }
}
