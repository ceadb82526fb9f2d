// One withdrawal option of the withdrawal view: a button that selects it, the looks of the
// selected and the unselected option, and its amounts. It starts unselected; writing IsOn
// switches the look only when the value changes. A tap asks the view that made it to select
// this option's id (a toggle whose view has gone does nothing).
#pragma once

#include <cstdint>

#include "client/model/config.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class WithDrawView;

class WithDrawToggle : public engine::Component {
  public:
    engine::Ref<engine::Button> Button;
    /// The look of the selected option.
    engine::Ref<engine::GameObject> Active;
    /// The look of an option not selected.
    engine::Ref<engine::GameObject> UnActive;
    /// The amount, on the unselected look.
    engine::Ref<engine::Text> Amount;
    /// The amount the player receives.
    engine::Ref<engine::Text> ActualAmount;
    /// The amount, on the selected look.
    engine::Ref<engine::Text> ActiveAmount;

    void BindData(const Config::WithDrawItem& withDrawItem, WithDrawView& view);
    std::int32_t GetId() const { return _id; }
    bool IsOn() const { return _isOn; }
    void SetIsOn(bool isOn);
    void OnClick();

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    std::int32_t _id = 0;
    engine::Ref<WithDrawView> _view;
    bool _isOn = false;
    engine::ScopedListener _click;
};
