#include "client/views/dialogs/dialog_widgets.h"

void PlayPop(const engine::Ref<engine::Animation>& pop) {
    if (!pop || pop->Clips.empty() || !pop->Clips.front().data) {
        return;
    }
    pop->Play(pop->Clips.front().data->name);
}
