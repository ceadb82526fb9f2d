#include "client/views/account/user_center_view.h"

#include <utility>

#include "client/model/model.h"
#include "client/net/network.h"
#include "client/platform/sdk_manager.h"
#include "client/services/format_utils.h"
#include "client/services/head_icon.h"
#include "client/ui/tips_view.h"
#include "client/ui/view_text.h"
#include "client/ui/views/ui_manager.h"
#include "client/views/account/id_card_check.h"
#include "client/views/account/rule_type.h"
#include "client/views/account/rule_view.h"
#include "client/views/account/setting_view.h"
#include "client/views/account/withdraw_text.h"
#include "client/views/account/withdraw_view.h"
#include "client/views/dialogs/get_gold_view.h"
#include "client/views/dialogs/red_pocket_type.h"
#include "client/views/dialogs/show_red_pocket_view.h"
#include "engine/core/reflect.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "engine/log/log.h"
#include "wire/api_ids.h"

namespace {

template <class View, class... Parms>
void ShowView(Parms&&... parms) {
    if (const auto& manager = UIManager::Instance()) {
        manager->Show<View>(std::forward<Parms>(parms)...);
    }
}

}  // namespace

void UserCenterView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("CloseButton", CloseButton);
    fields.Field("SettingBtn", SettingBtn);
    fields.Field("UserButton", UserButton);
    fields.Field("GotoWithDraw", GotoWithDraw);
    fields.Field("ShowRuleBtn", ShowRuleBtn);
    fields.Field("UserLevel", UserLevel);
    fields.Field("RedPocketProgress", RedPocketProgress);
    fields.Field("MoneyText", MoneyText);
    fields.Field("MySlider", MySlider);
    fields.Field("BtnStates", BtnStates);
    fields.Field("SignTitle", SignTitle);
    fields.Field("SignDes", SignDes);
    fields.Field("SignBtnText", SignBtnText);
    fields.Field("SignBtn", SignBtn);
    fields.Field("SignBtnImage", SignBtnImage);
    fields.Field("TaskTitle", TaskTitle);
    fields.Field("TaskDes", TaskDes);
    fields.Field("TaskBtnText", TaskBtnText);
    fields.Field("TaskBtn", TaskBtn);
    fields.Field("TaskBtnImage", TaskBtnImage);
    fields.Field("CardTitle", CardTitle);
    fields.Field("CardDes", CardDes);
    fields.Field("CardBtnText", CardBtnText);
    fields.Field("CardBtn", CardBtn);
    fields.Field("CardImage", CardImage);
    fields.Field("CardRoot", CardRoot);
    fields.Field("InputName", InputName);
    fields.Field("InputIDCard", InputIDCard);
    fields.Field("BackBtn", BackBtn);
    fields.Field("SendBtn", SendBtn);
    fields.Field("WithdrawGuide", WithdrawGuide);
    fields.Field("RealNameTitle", RealNameTitle);
    fields.Field("RealNameStates", RealNameStates);
    fields.Field("RealNameImage", RealNameImage);
    fields.Field("NickName", NickName);
    fields.Field("HeadImage", HeadImage);
}

void UserCenterView::Awake() {
    UIBase::Awake();
    BindClick(CloseButton, [this] { OnClose(); });
    BindClick(SettingBtn, [this] { OnClickSetting(); });
    BindClick(UserButton, [this] { OnClickSetting(); });
    BindClick(GotoWithDraw, [this] { OnClickMoneyRecord(); });
    BindClick(ShowRuleBtn, [this] { OnClickRule(); });
    BindClick(SignBtn, [this] { OnClickSign(); });
    BindClick(BackBtn, [this] { OnClickBack(); });
    BindClick(SendBtn, [this] { OnClickSend(); });
    BindClick(CardBtn, [this] { OnClickCard(); });
    BindClick(TaskBtn, [this] { OnClickOnlineTaskInfo(); });
}

void UserCenterView::OnDestroy() {
    for (Call* call : {&_refresh, &_schedule, &_signIn, &_task, &_realName}) {
        if (call->request) {
            call->request->Cancel();
        }
        *call = {};
    }
    UIBase::OnDestroy();
}

Player* UserCenterView::GetPlayer() const {
    const auto& model = Model::Instance();
    return model ? model->GetPlayer() : nullptr;
}

bool UserCenterView::Send(Call& call, std::string_view id, const std::string& json,
                          std::function<void(const std::string&)> onAnswer) {
    const auto& network = Network::Instance();
    if (!network || call.out) {
        return false;
    }
    call.out = true;
    call.request = network->Send(
        id, json,
        [&call, onAnswer = std::move(onAnswer)](const std::string& answer) {
            call = {};
            onAnswer(answer);
        },
        [&call] { call = {}; });
    return true;
}

void UserCenterView::OnEnter(const engine::ValueList& parms) {
    UIBase::OnEnter(parms);
    RefreshRMB();
    GetProgressInfo();
    BindData();
    BindTaskData();
    CheckBtnStates();
    BindUserData();
    // Also before the first frame, so that the opening frame shows the right hint.
    Update();
}

void UserCenterView::Update() {
    const Player* player = GetPlayer();
    SetShown(WithdrawGuide, player && player->CanWithDraw());
}

void UserCenterView::RefreshRMB() {
    // A newer opening asks again; the older answer is not needed.
    if (_refresh.request) {
        _refresh.request->Cancel();
    }
    _refresh = {};
    Send(_refresh, wire::api::kRefresh, "", [this](const std::string& json) {
        const auto answer = engine::FromJson<wire::RefreshResp>(json);
        if (!answer) {
            GetLog().Error("refresh answer: " + answer.error);
            return;
        }
        if (Player* player = GetPlayer()) {
            player->SetRmb(answer.value.rmb);
        }
    });
}

void UserCenterView::GetProgressInfo() {
    if (_schedule.request) {
        _schedule.request->Cancel();
    }
    _schedule = {};
    Send(_schedule, wire::api::kGetBonusBuildingSchedule, "",
         [this](const std::string& json) { ReadProgressInfo(json); });
}

void UserCenterView::ReadProgressInfo(const std::string& json) {
    const auto answer = engine::FromJson<wire::BonusBuildingScheduleResp>(json);
    if (!answer) {
        GetLog().Error("getBonusBuildingSchedule answer: " + answer.error);
        return;
    }
    _progress = answer.value.schedule;
    BindData();
}

void UserCenterView::BindData() {
    const Player* player = GetPlayer();
    if (!player) {
        return;
    }
    SetLabel(UserLevel, LocalizedFormat("level", {player->Level()}));
    SetLabel(RedPocketProgress,
             LocalizedFormat("redpocket_progress", {FormatUtils::Percent(_progress)}));
    if (MySlider) {
        MySlider->SetValue(_progress / 100);
    }
    SetLabel(MoneyText, LocalizedFormat("money_rule", {FormatUtils::Rmb(player->Rmb())}));
    const std::size_t realName = player->HasRealName() ? 1 : 0;
    if (RealNameImage && realName < RealNameStates.size()) {
        RealNameImage->SetSprite(RealNameStates[realName]);
    }
    SetLabel(RealNameTitle, LocalizedText(player->HasRealName() ? "id_title_yes" : "id_title_no"));
}

void UserCenterView::BindTaskData() {
    const Player* player = GetPlayer();
    if (!player) {
        return;
    }
    const auto& sign = player->GetSignInData();
    const auto& task = player->OnlineDailyInfo();
    SetLabel(SignTitle, LocalizedFormat("sign_title", {sign.signInDays}));
    SetLabel(SignDes, LocalizedFormat("sign_des", {sign.rewardMoney}));
    SetLabel(TaskTitle, LocalizedText("online_title"));
    SetLabel(TaskDes,
             LocalizedFormat("online_des", {task.dailyNeedCount, task.todayOnlineRewardCount,
                                            task.dailyNeedCount}));
    SetLabel(CardTitle, LocalizedText("id_title"));
    SetLabel(CardDes, LocalizedText("id_des"));
}

void UserCenterView::SetState(const engine::Ref<engine::Image>& image, std::size_t state) const {
    if (image && state < BtnStates.size()) {
        image->SetSprite(BtnStates[state]);
    }
}

void UserCenterView::CheckBtnStates() {
    const Player* player = GetPlayer();
    if (!player) {
        return;
    }
    const bool signed_ = player->GetSignInData().todaySigned;
    SetLabel(SignBtnText, LocalizedText(signed_ ? "sign_finish" : "sign_unfinished"));
    SetState(SignBtnImage, signed_ ? kStateReady : kStateTodo);

    const auto& task = player->OnlineDailyInfo();
    if (task.hasGet) {
        SetLabel(TaskBtnText, LocalizedText("online_getted"));
        SetState(TaskBtnImage, kStateDone);
    } else {
        SetLabel(TaskBtnText, LocalizedText("online_get"));
        SetState(TaskBtnImage,
                 task.todayOnlineRewardCount < task.dailyNeedCount ? kStateTodo : kStateReady);
    }

    const bool verified = player->HasRealName();
    SetLabel(CardBtnText, LocalizedText(verified ? "id_btn_yes" : "id_btn_no"));
    SetState(CardImage, verified ? kStateReady : kStateTodo);
}

void UserCenterView::BindUserData() {
    const Player* player = GetPlayer();
    if (!player) {
        return;
    }
    SetLabel(NickName, player->NickName());
    const auto& icons = HeadIcon::Instance();
    if (!icons || player->Photo().empty()) {
        return;
    }
    icons->GetIcon(player->Photo(), [self = engine::Ref<UserCenterView>(this)](
                                        const std::string&, const engine::TextureSprite& sprite) {
        if (self) {
            self->_headSprite = sprite;
            if (self->HeadImage) {
                self->HeadImage->SetTextureSprite(sprite);
            }
        }
    });
}

void UserCenterView::OnClickSetting() {
    ShowView<SettingView>();
}

void UserCenterView::OnClickMoneyRecord() {
    ShowView<WithDrawView>();
}

void UserCenterView::OnClickRule() {
    ShowView<RuleView>(RuleType::Build);
}

void UserCenterView::OnClickSign() {
    const Player* player = GetPlayer();
    if (!player || player->GetSignInData().todaySigned) {
        return;
    }
    Send(_signIn, wire::api::kSignIn, "", [this](const std::string& json) { ReadSignInfo(json); });
}

void UserCenterView::ReadSignInfo(const std::string& json) {
    const auto answer = engine::FromJson<SignInResp>(json);
    Player* player = GetPlayer();
    if (!answer) {
        GetLog().Error("signin answer: " + answer.error);
        return;
    }
    if (!player) {
        return;
    }
    player->SetMoney(answer.value.money);
    player->SetSignInData(answer.value.signInData);
    ShowView<GetGoldView>(static_cast<float>(answer.value.signInData.rewardMoney), false);
    CheckBtnStates();
    if (const auto& sdk = SDKManager::Instance()) {
        sdk->SignDay();
    }
}

void UserCenterView::OnClickOnlineTaskInfo() {
    const Player* player = GetPlayer();
    if (!player) {
        return;
    }
    const auto& task = player->OnlineDailyInfo();
    if (task.hasGet || task.todayOnlineRewardCount < task.dailyNeedCount) {
        return;
    }
    Send(_task, wire::api::kGetOnlineTaskReward, "",
         [this](const std::string& json) { ReadOnlineTaskInfo(json); });
}

void UserCenterView::ReadOnlineTaskInfo(const std::string& json) {
    const auto answer = engine::FromJson<GetOnlineTaskRewardResp>(json);
    Player* player = GetPlayer();
    if (!answer) {
        GetLog().Error("getOnlineTaskReward answer: " + answer.error);
        return;
    }
    if (!player) {
        return;
    }
    player->SetOnlineDailyInfo(answer.value.taskInfo);
    player->SetRmb(answer.value.totalRMB);
    ShowView<ShowRedPocketView>(answer.value.currentPocketRMB, RedPocketType::Task);
    CheckBtnStates();
}

void UserCenterView::EmptyInputs() {
    if (InputName) {
        InputName->SetText("");
    }
    if (InputIDCard) {
        InputIDCard->SetText("");
    }
}

void UserCenterView::OnClickCard() {
    const Player* player = GetPlayer();
    if (!player || player->HasRealName()) {
        return;
    }
    SetShown(CardRoot, true);
    EmptyInputs();
}

void UserCenterView::OnClickBack() {
    SetShown(CardRoot, false);
}

bool UserCenterView::CheckID() const {
    return InputIDCard && isIdCardNo(InputIDCard->GetText());
}

bool UserCenterView::CheckName() const {
    return InputName && IdCardCheck::IsRealName(InputName->GetText());
}

void UserCenterView::OnClickSend() {
    if (!CheckID() || !CheckName()) {
        CashToast(LocalizedText("checkIdCard"));
    } else if (const Player* player = GetPlayer(); player && !player->HasRealName()) {
        // The one place the name and number leave the fields: the enciphered request body.
        Send(_realName, wire::api::kSubmitRealName,
             engine::ToJson(SubmitRealNameReq{InputName->GetText(), InputIDCard->GetText()}),
             [this](const std::string& json) { ReadCallInfo(json); });
    }
    BindData();
}

void UserCenterView::ReadCallInfo(const std::string& json) {
    const auto answer = engine::FromJson<SubmitRealNameResp>(json);
    Player* player = GetPlayer();
    if (!answer) {
        GetLog().Error("submitRealName answer: " + answer.error);
        return;
    }
    if (!player) {
        return;
    }
    player->SetHasRealName(answer.value.hasRealName);
    player->SetMoney(answer.value.playerTotalMoney);
    ShowView<GetGoldView>(answer.value.rewardMoney, false);
    CheckBtnStates();
    OnClickBack();
    EmptyInputs();
    BindData();
}

bool UserCenterView::isIdCardNo(std::string_view cardid) {
    return IdCardCheck::isIdCardNo(cardid);
}

bool UserCenterView::isDate8(std::string_view sDate) {
    return IdCardCheck::isDate8(sDate);
}

bool UserCenterView::isDate6(std::string_view sDate) {
    return IdCardCheck::isDate6(sDate);
}
