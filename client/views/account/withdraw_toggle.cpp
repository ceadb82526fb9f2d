/*
 * Fills an option's labels from one configured withdrawal item and reports taps. A tap changes no
 * look here: OnClick passes the id from BindData to the view's Switch, which calls SetIsOn on its
 * toggles, so selecting one option unselects the others.
 */
#include "client/views/account/withdraw_toggle.h"

#include "client/ui/view_text.h"
#include "client/views/account/withdraw_view.h"
#include "engine/core/reflect.h"

void WithDrawToggle::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Button", Button);
    fields.Field("Active", Active);
    fields.Field("UnActive", UnActive);
    fields.Field("Amount", Amount);
    fields.Field("ActualAmount", ActualAmount);
    fields.Field("ActiveAmount", ActiveAmount);
}

void WithDrawToggle::Awake() {
    if (Button) {
        _click = Button->onClick.Connect([this] { OnClick(); });
    }
}

void WithDrawToggle::BindData(const Config::WithDrawItem& withDrawItem, WithDrawView& view) {
    _view = engine::Ref<WithDrawView>(&view);
    const std::string amount = LocalizedFormat("money_rule", {withDrawItem.amount});
    SetLabel(Amount, amount);
    SetLabel(ActiveAmount, amount);
    SetLabel(ActualAmount, LocalizedFormat("withdraw_tips2", {withDrawItem.actualAmount}));
    _id = withDrawItem.id;
}

void WithDrawToggle::SetIsOn(bool isOn) {
    // A fresh copy holds false, so SetIsOn(false) on it returns here and leaves both looks as the
    // template has them.
    if (isOn == _isOn) {
        return;
    }
    _isOn = isOn;
    SetShown(Active, isOn);
    SetShown(UnActive, !isOn);
}

void WithDrawToggle::OnClick() {
    if (_view) {
        _view->Switch(_id);
    }
}
