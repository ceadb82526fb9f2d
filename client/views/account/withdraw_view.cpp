/*
 * Builds one copy of the option template per entry in the player's list and sends the chosen one
 * to the server. Opening the view and a successful withdrawal run the same sequence: ClearView,
 * BindData, InitView. _withDrawObjects holds the copies to destroy, _withDrawToggles the ones that
 * can be selected. A tap travels from a toggle to Switch; a confirm goes through GetMoney,
 * OnGetMoney and the call slot to OnWithDraw, which updates the player record before the rebuild
 * reads it.
 */
#include "client/views/account/withdraw_view.h"

#include <algorithm>
#include <string>
#include <utility>

#include "client/model/config.h"
#include "client/model/model.h"
#include "client/net/network.h"
#include "client/platform/sdk_manager.h"
#include "client/services/format_utils.h"
#include "client/ui/list_start.h"
#include "client/ui/view_text.h"
#include "client/ui/views/ui_manager.h"
#include "client/views/account/money_record_view.h"
#include "client/views/account/rule_type.h"
#include "client/views/account/rule_view.h"
#include "client/views/account/withdraw_text.h"
#include "client/views/account/withdraw_toggle.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/scene/scene_file.h"
#include "wire/api_calls.h"

void WithDrawView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("CloseButton", CloseButton);
    fields.Field("GoToMoneyRecordButton", GoToMoneyRecordButton);
    fields.Field("ShowRuleBtn", ShowRuleBtn);
    fields.Field("GetMoneyBtn", GetMoneyBtn);
    fields.Field("CurrentMoney", CurrentMoney);
    fields.Field("WithDrawGameObject", WithDrawGameObject);
    fields.Field("Content", Content);
    fields.Field("Columns", Columns);
    fields.Field("CellSize", CellSize);
    fields.Field("EmptyTip", EmptyTip);
}

void WithDrawView::Init() {
    _withDrawToggles.clear();
    _withDrawObjects.clear();
}

void WithDrawView::Awake() {
    UIBase::Awake();
    BindClick(CloseButton, [this] { OnClose(); });
    BindClick(GoToMoneyRecordButton, [this] { GoToMoneyRecord(); });
    BindClick(ShowRuleBtn, [this] { ShowRuleView(); });
    BindClick(GetMoneyBtn, [this] { GetMoney(); });
}

void WithDrawView::OnEnter(const engine::ValueList& parms) {
    UIBase::OnEnter(parms);
    ClearView();
    BindData();
    InitView();
    // Comes after InitView, because FitContent may have changed Content's height and position.
    ScrollListToStart(Content);
}

void WithDrawView::ClearView() {
    for (const auto& object : _withDrawObjects) {
        if (object) {
            // Hidden at once: the copy itself goes at the end of the frame.
            object->SetActive(false);
            GetWorld().Destroy(*object);
        }
    }
    _withDrawObjects.clear();
    _withDrawToggles.clear();
}

void WithDrawView::BindData() {
    const Player* player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr;
    SetLabel(CurrentMoney,
             LocalizedFormat("money_rule", {FormatUtils::Rmb(player ? player->Rmb() : 0.0f)}));
}

void WithDrawView::InitView() {
    const Player* player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr;
    if (!player) {
        return;
    }
    if (!WithDrawGameObject || !Content) {
        GetLog().Error("ui_withdraw: no option template or no content node");
        return;
    }
    // The height first, so that the rows are placed from the top edge it leaves.
    FitContent(player->GetWithDrawList().size());
    for (const auto& item : player->GetWithDrawList()) {
        engine::GameObject* copy = engine::Instantiate(*WithDrawGameObject, Content.Get());
        if (!copy) {
            continue;
        }
        // Copies are named by their option, so that each can be told apart by path.
        copy->SetName(WithDrawGameObject->Name() + "_" + std::to_string(item.id));
        // The size before emplace_back is this copy's index, so a failed copy leaves no gap in the
        // grid.
        Place(*copy, _withDrawObjects.size(), player->GetWithDrawList().size());
        _withDrawObjects.emplace_back(copy);
        auto* toggle = copy->GetComponent<WithDrawToggle>();
        // A copy without a toggle is still shown and later destroyed by ClearView, but Switch and
        // GetMoney never see it, so it cannot be selected.
        if (!toggle) {
            GetLog().Error("ui_withdraw: the option template has no WithDrawToggle");
            copy->SetActive(true);
            continue;
        }
        toggle->BindData(item, *this);
        _withDrawToggles.emplace_back(toggle);
        copy->SetActive(true);
    }
    SetShown(EmptyTip, _withDrawObjects.empty());
}

// Row and column come from dividing the index, and x is measured from the middle of the row's own
// options. With 3 columns, cells 200 wide and 5 options, index 4 is in row 1, which holds 2: x =
// (1 - 0.5) * 200 = 100, and index 3 gets -100. Needs index < count, so that the unsigned count -
// row * columns is at least 1 and inRow - 1 cannot wrap.
void WithDrawView::Place(engine::GameObject& copy, std::size_t index, std::size_t count) const {
    if (Columns <= 0) {
        return;
    }
    const auto columns = static_cast<std::size_t>(Columns);
    const std::size_t row = index / columns;
    const std::size_t inRow = std::min(columns, count - row * columns);
    const float column = static_cast<float>(index % columns);
    const engine::RectTransform& content = Content->Transform();
    // Centre of the first row, relative to Content's pivot: at pivot 0.5, height 280 and cells 140
    // high, the top edge is at 140, so row 0 lies at 70 and row 1 at -70.
    const float top = (1 - content.pivot.y) * content.size.y - CellSize.y / 2;
    auto& position = copy.Transform().localPosition;
    position.x = (column - static_cast<float>(inRow - 1) / 2) * CellSize.x;
    position.y = top - static_cast<float>(row) * CellSize.y;
}

void WithDrawView::FitContent(std::size_t count) const {
    if (Columns <= 0 || !Content) {
        return;
    }
    const auto columns = static_cast<std::size_t>(Columns);
    // Rounds up: 7 options in 3 columns give (7 + 2) / 3 = 3 rows, and 0 options give 0 rows and
    // no height.
    const std::size_t rows = (count + columns - 1) / columns;
    engine::RectTransform& content = Content->Transform();
    // The top edge stays where it is, whatever the pivot.
    const float top = content.localPosition.y + (1 - content.pivot.y) * content.size.y;
    content.size.y = static_cast<float>(rows) * CellSize.y;
    // Makes up for the growth around the pivot: at pivot 0.5 and y 0, going from height 280 to 420
    // keeps the top at 140 by moving y to -70.
    content.localPosition.y = top - (1 - content.pivot.y) * content.size.y;
}

void WithDrawView::Switch(std::int32_t id) {
    for (const auto& toggle : _withDrawToggles) {
        if (toggle) {
            // An id that no toggle has unselects them all; tapping the selected option again keeps
            // it selected.
            toggle->SetIsOn(toggle->GetId() == id);
        }
    }
}

void WithDrawView::GetMoney() {
    // 0 stands for no selection, which OnGetMoney answers with a toast, so a real option's id must
    // not be 0.
    std::int32_t id = 0;
    for (const auto& toggle : _withDrawToggles) {
        if (toggle && toggle->IsOn()) {
            id = toggle->GetId();
            break;
        }
    }
    OnGetMoney(id);
}

void WithDrawView::OnGetMoney(std::int32_t id) {
    if (id == 0) {
        CashToast(LocalizedText("choose_money"));
        return;
    }
    const auto& config = Config::Instance();
    const Config::WithDrawItem* item = config ? config->GetDrawItemById(id) : nullptr;
    if (!item) {
        return;
    }
    const Player* player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr;
    if (!player) {
        return;
    }
    if (player->Rmb() < item->amount) {
        CashToast(LocalizedText("not_sufficient_funds"));
        return;
    }
    // Tested before _withdrawOption is written, so that field keeps naming the option of the call
    // still out.
    if (_withdraw.InFlight()) {
        return;
    }
    // Another option is another action, even right after a call whose outcome is unknown.
    if (id != _withdrawOption) {
        _withdraw.NewAction();
        _withdrawOption = id;
    }
    _withdraw.Send(*this, wire::api::Withdraw{}, WithDrawReq{id},
                   [this, id](const WithDrawResp& answer) { OnWithDraw(answer, id); });
}

void WithDrawView::OnWithDraw(const WithDrawResp& answer, std::int32_t id) {
    Player* player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr;
    if (!player) {
        return;
    }
    // Both record updates come before BindData and InitView, which read the balance and the list
    // back from the player.
    player->SetRmb(answer.rmb);
    player->UpdateWithDrawList(answer.withDrawList);
    CashToast(LocalizedText("withdraw_success"));
    ClearView();
    BindData();
    InitView();
    const auto& config = Config::Instance();
    // The amount for the host is looked up by the id sent with the call, since the rebuilt toggles
    // no longer show which option was chosen.
    const Config::WithDrawItem* item = config ? config->GetDrawItemById(id) : nullptr;
    if (item && SDKManager::Instance()) {
        SDKManager::Instance()->WithDraw(item->amount);
    }
}

void WithDrawView::GoToMoneyRecord() {
    if (const auto& manager = UIManager::Instance()) {
        manager->Show<MoneyRecordView>();
    }
}

void WithDrawView::ShowRuleView() {
    if (const auto& manager = UIManager::Instance()) {
        manager->Show<RuleView>(RuleType::GetMoney);
    }
}
