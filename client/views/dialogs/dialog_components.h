// Registers the components of the reward and red-pocket dialogs for scene files, under their
// class names: GetGoldView, LevelUpRewardView, NoMoneyView, FailRewardView, ShakeRedPocketView,
// ShowRedPocketView, RedPocketDetailView and RedPocketDetailItem.
#pragma once

namespace engine {
class ComponentTypes;
}

void RegisterDialogComponents(engine::ComponentTypes& types);
