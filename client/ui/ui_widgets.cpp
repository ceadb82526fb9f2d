/*
 * Gives the component registry one entry per widget type, so that scene data can ask for a widget
 * by string. The strings are written out by hand: renaming a class leaves its string, and so the
 * scene files, unchanged.
 */
#include "client/ui/ui_widgets.h"

#include "client/ui/bar_filler.h"
#include "client/ui/building_controller.h"
#include "client/ui/fly_reward.h"
#include "client/ui/image_group.h"
#include "client/ui/play_once.h"
#include "client/ui/text_filler.h"
#include "client/ui/tips_view.h"
#include "client/ui/ui_localize.h"
#include "engine/scene/component_types.h"

void RegisterUiWidgets(engine::ComponentTypes& types) {
    types.Register<TextFiller>("TextFiller");
    types.Register<BarFiller>("BarFiller");
    types.Register<ImageGroup>("ImageGroup");
    types.Register<UILocalize>("UILocalize");
    types.Register<TipsView>("TipsView");
    types.Register<PlayOnce>("PlayOnce");
    types.Register<flyReward>("flyReward");
    types.Register<BuildingController>("BuildingController");
}
