/*
 * Ties two main page classes to the names under which a ComponentTypes registry knows them.
 */
#include "client/views/main/main_page_components.h"

#include "client/views/main/guide_data.h"
#include "client/views/main/main_page.h"
#include "engine/scene/component_types.h"

void RegisterMainPageComponents(engine::ComponentTypes& types) {
    types.Register<MainPage>("MainPage");
    types.Register<GuideData>("GuideData");
}
