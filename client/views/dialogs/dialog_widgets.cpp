/*
 * Plays a dialog's pop clip and fills its ad-count label, reading the count from the player record
 * at each call.
 */
#include "client/views/dialogs/dialog_widgets.h"

#include "client/model/model.h"
#include "client/ui/view_text.h"

void PlayPop(const engine::Ref<engine::Animation>& pop) {
    // The order matters: front() may only be called once the list is known not to be empty.
    if (!pop || pop->Clips.empty() || !pop->Clips.front().data) {
        return;
    }
    pop->Play(pop->Clips.front().data->name);
}

void ShowAdTimes(const engine::Ref<engine::Text>& label) {
    const Player* player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr;
    SetLabel(label, LocalizedFormat("adtimes", {player ? player->ADTimes() : 0}));
}
