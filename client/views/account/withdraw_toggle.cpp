#include "client/views/account/withdraw_toggle.h"

#include "client/views/account/withdraw_text.h"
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
        _clickButton = Button;
        _click = Button->onClick.AddListener([this] { OnClick(); });
    }
}

void WithDrawToggle::OnDestroy() {
    if (_clickButton) {
        _clickButton->onClick.RemoveListener(_click);
    }
    _clickButton.Reset();
}

void WithDrawToggle::BindData(const Config::WithDrawItem& withDrawItem, WithDrawView& view) {
    _view = engine::Ref<WithDrawView>(&view);
    const std::string amount = CashFormat("money_rule", {withDrawItem.amount});
    SetCashLabel(Amount, amount);
    SetCashLabel(ActiveAmount, amount);
    SetCashLabel(ActualAmount, CashFormat("withdraw_tips2", {withDrawItem.actualAmount}));
    _id = withDrawItem.id;
}

void WithDrawToggle::SetIsOn(bool isOn) {
    if (isOn == _isOn) {
        return;
    }
    _isOn = isOn;
    SetCashShown(Active, isOn);
    SetCashShown(UnActive, !isOn);
}

void WithDrawToggle::OnClick() {
    if (_view) {
        _view->Switch(_id);
    }
}
