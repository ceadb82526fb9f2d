// "ui_setting": the sound switch and the player's id. On and Off are two buttons; each has two
// looks (VolumeOn for On, VolumeOff for Off; index 0 selected, 1 not), and the pair shows which
// state is in force. The state is read from the sound service at each entry; a press that
// changes it stores the choice at once, so it lasts across runs.
//
// The switch makes its own click, asked for before the state changes: switching off is heard
// once, before the mute, switching on is silent, and a press for the state already in force makes
// no sound at all. On and Off therefore go without the view manager's button click (Close keeps
// it).
#pragma once

#include <string_view>
#include <vector>

#include "client/ui/views/ui_base.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace engine {
class GameObject;
}

class SettingView : public UIBase {
  public:
    static constexpr std::string_view kViewName = "ui_setting";

    engine::Ref<engine::Button> Close;
    engine::Ref<engine::Button> On;
    engine::Ref<engine::Button> Off;
    /// Looks of On: [0] selected, [1] not.
    std::vector<engine::Ref<engine::GameObject>> VolumeOn;
    /// Looks of Off: [0] selected, [1] not.
    std::vector<engine::Ref<engine::GameObject>> VolumeOff;
    engine::Ref<engine::Text> IDInfo;

    void OnEnter(const engine::ValueList& parms) override;
    /// Switches sound on or off; a press for the state already in force does nothing.
    void ChangeVolume(bool isOn);
    bool SoundOn() const { return _switch; }

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    void InitInfo();
    void SetToggleStates();
    static void Switch(const std::vector<engine::Ref<engine::GameObject>>& objects,
                       std::size_t index);
    void CloseView();

    bool _switch = true;
};
