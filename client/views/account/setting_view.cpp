#include "client/views/account/setting_view.h"

#include <initializer_list>

#include "client/model/model.h"
#include "client/services/audio_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

void SettingView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Close", Close);
    fields.Field("On", On);
    fields.Field("Off", Off);
    fields.Field("VolumeOn", VolumeOn);
    fields.Field("VolumeOff", VolumeOff);
    fields.Field("IDInfo", IDInfo);
}

void SettingView::Awake() {
    UIBase::Awake();
    // The switch sounds through ChangeVolume alone. The view manager gave every button under it
    // its click when it started, before any view is first shown (and so before this); on the
    // switch that click would sound on a press that changes nothing and double the click of
    // switching off.
    for (const engine::Ref<engine::Button>& button : {On, Off}) {
        if (button) {
            button->onClick.RemoveAllListeners();
        }
    }
    BindClick(Close, [this] { CloseView(); });
    BindClick(On, [this] { ChangeVolume(true); });
    BindClick(Off, [this] { ChangeVolume(false); });
}

void SettingView::OnEnter(const engine::ValueList& parms) {
    UIBase::OnEnter(parms);
    InitInfo();
}

void SettingView::InitInfo() {
    const auto& audio = AudioManager::Instance();
    _switch = !audio || audio->GetSoundInfo() == 0;
    SetToggleStates();
    if (IDInfo) {
        const auto& model = Model::Instance();
        const Player* player = model ? model->GetPlayer() : nullptr;
        IDInfo->SetValue(player ? player->PlayerId() : std::string());
    }
}

void SettingView::SetToggleStates() {
    if (_switch) {
        Switch(VolumeOn, 0);
        Switch(VolumeOff, 1);
    } else {
        Switch(VolumeOn, 1);
        Switch(VolumeOff, 0);
    }
}

void SettingView::Switch(const std::vector<engine::Ref<engine::GameObject>>& objects,
                         std::size_t index) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]) {
            objects[i]->SetActive(i == index);
        }
    }
}

void SettingView::ChangeVolume(bool isOn) {
    if (isOn == _switch) {
        return;
    }
    const auto& audio = AudioManager::Instance();
    _switch = isOn;
    // Asked for before the state changes: switching off clicks, switching on is silent.
    if (audio) {
        audio->Click();
    }
    SetToggleStates();
    if (audio) {
        audio->ChangeSoundStates(isOn);
    }
}

void SettingView::CloseView() {
    OnClose();
}
