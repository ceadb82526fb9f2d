// "ui_withdraw": the cash balance and one option per withdrawal amount still offered to the
// player. The player selects one option and confirms; the view checks that an option is chosen
// and that the balance covers it (equal is enough), then asks "withdraw". The answer sets the
// balance and the options still offered, the options are rebuilt (none selected) and the host
// hears of the withdrawal. Every opening rebuilds the options from the player record. While a
// withdrawal is out, further confirms are ignored, so one tap never withdraws twice; a failed
// request is the pipeline's to report and leaves the view as it was.
//
// The option copies are laid out in rows of Columns cells of CellSize from the top edge of
// Content, each row centred, and Content's height is set to hold the rows, so that the area it
// scrolls in shows any number of options; Columns 0 leaves them where the template stands. Each
// opening starts at the first row; EmptyTip shows while no option is offered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/net/server_call.h"
#include "client/ui/views/ui_base.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "wire/account_records.h"

class WithDrawToggle;

class WithDrawView : public UIBase {
  public:
    static constexpr std::string_view kViewName = "ui_withdraw";

    using WithDrawReq = wire::WithDrawView::WithDrawReq;
    using WithDrawResp = wire::WithDrawView::WithDrawResp;

    engine::Ref<engine::Button> CloseButton;
    engine::Ref<engine::Button> GoToMoneyRecordButton;
    engine::Ref<engine::Button> ShowRuleBtn;
    engine::Ref<engine::Button> GetMoneyBtn;
    engine::Ref<engine::Text> CurrentMoney;
    /// Template of one option (hidden), carrying a WithDrawToggle.
    engine::Ref<engine::GameObject> WithDrawGameObject;
    /// Parent of the option copies.
    engine::Ref<engine::GameObject> Content;
    /// Options per row of the grid; 0 for no layout.
    std::int32_t Columns = 0;
    /// One cell of the grid (the option and its gaps).
    engine::Vector2 CellSize{200, 140};
    /// Shown while no option is offered; optional.
    engine::Ref<engine::GameObject> EmptyTip;

    void Init() override;
    void OnEnter(const engine::ValueList& parms) override;

    /// Selects the option of this id and unselects every other.
    void Switch(std::int32_t id);
    /// Confirms the selected option (0 when none is selected).
    void GetMoney();
    void OnGetMoney(std::int32_t id);

    /// The options shown, in display order.
    const std::vector<engine::Ref<WithDrawToggle>>& Toggles() const { return _withDrawToggles; }

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    void ClearView();
    void BindData();
    void InitView();
    void Place(engine::GameObject& copy, std::size_t index, std::size_t count) const;
    /// Gives Content the height of `count` options' rows.
    void FitContent(std::size_t count) const;
    void OnWithDraw(const WithDrawResp& answer, std::int32_t id);
    void GoToMoneyRecord();
    void ShowRuleView();

    std::vector<engine::Ref<WithDrawToggle>> _withDrawToggles;
    std::vector<engine::Ref<engine::GameObject>> _withDrawObjects;
    /// One withdrawal at a time.
    CallSlot _withdraw;
    /// The option of the slot's last call.
    std::int32_t _withdrawOption = -1;
};
