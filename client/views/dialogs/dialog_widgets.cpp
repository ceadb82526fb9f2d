#include "client/views/dialogs/dialog_widgets.h"

#include <utility>

void PlayPop(const engine::Ref<engine::Animation>& pop) {
    if (!pop || pop->Clips.empty() || !pop->Clips.front().data) {
        return;
    }
    pop->Play(pop->Clips.front().data->name);
}

void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
    if (label) {
        label->SetValue(std::move(text));
    }
}
