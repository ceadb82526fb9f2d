/*
 * Shows the player's account and lets them collect the sign-in and online-task rewards and submit
 * their real name. OnEnter sends two requests and, without waiting, fills the view from the Player
 * held by Model. That Player is the shared state: the sign-in, task and real-name answers are
 * written to it first, and the buttons are then redrawn from it. A press sends its call only if
 * the player's data allow it and the same call is not already in flight. Without a player, the
 * Bind methods leave the view as it is.
 */
#include "client/views/account/user_center_view.h"

#include <functional>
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
#include "engine/log/log.h"
#include "wire/api_calls.h"

namespace {

// Opens a view through the UI manager and does nothing while there is none. The arguments become
// the view's opening parameters, so their order must be the one that view reads.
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

// Null while there is no model or no player, so callers test the result. The player is looked up
// at each use rather than kept in the view, which leaves no old pointer behind if the model
// changes it.
Player* UserCenterView::GetPlayer() const {
    const auto& model = Model::Instance();
    return model ? model->GetPlayer() : nullptr;
}

void UserCenterView::OnEnter(const engine::ValueList& parms) {
    UIBase::OnEnter(parms);
    RefreshRMB();
    GetProgressInfo();
    BindData();
    BindTaskData();
    CheckBtnStates();
    // The calls above use only data already at hand, so the view is filled at once; the schedule
    // answer runs BindData again when it comes.
    BindUserData();
    // Also before the first frame, so that the opening frame shows the right hint.
    Update();
}

// The hint is worked out afresh on each run, so it follows any change of the player's money
// without the answer handlers having to touch it. Without a player it is hidden.
void UserCenterView::Update() {
    const Player* player = GetPlayer();
    SetShown(WithdrawGuide, player && player->CanWithDraw());
}

void UserCenterView::RefreshRMB() {
    // A newer opening asks again; the older answer is not needed.
    _refresh = CallServer(*this, wire::api::Refresh{}, [this](const wire::RefreshResp& answer) {
        // The player is looked up when the answer arrives, not when the call is made, since it may
        // have changed in between. The handler only stores the amount; MoneyText takes it up at
        // the next BindData.
        if (Player* player = GetPlayer()) {
            player->SetRmb(answer.rmb);
        }
    });
}

void UserCenterView::GetProgressInfo() {
    _schedule =
        CallServer(*this, wire::api::GetBonusBuildingSchedule{}, &UserCenterView::ReadProgressInfo);
}

void UserCenterView::ReadProgressInfo(const wire::BonusBuildingScheduleResp& answer) {
    // Stored before the redraw because BindData reads _progress; until this answer the view shows
    // the value it already held.
    _progress = answer.schedule;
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
    // The schedule is in percent while the slider gets a hundredth of it; the label above formats
    // the undivided value.
    if (MySlider) {
        MySlider->SetValue(_progress / 100);
    }
    SetLabel(MoneyText, LocalizedFormat("money_rule", {FormatUtils::Rmb(player->Rmb())}));
    // Index into RealNameStates: 0 for a player not yet verified, 1 for a verified one. A list too
    // short for the index leaves the image as it was.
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
    // The needed count is passed twice, as first and third argument: with 2 of 5 rewards taken the
    // text receives 5, 2, 5.
    SetLabel(TaskDes,
             LocalizedFormat("online_des", {task.dailyNeedCount, task.todayOnlineRewardCount,
                                            task.dailyNeedCount}));
    SetLabel(CardTitle, LocalizedText("id_title"));
    SetLabel(CardDes, LocalizedText("id_des"));
}

// A state beyond the end of BtnStates, or an unbound image, changes nothing, so a scene with fewer
// sprites keeps the picture it has.
void UserCenterView::SetState(const engine::Ref<engine::Image>& image, std::size_t state) const {
    if (image && state < BtnStates.size()) {
        image->SetSprite(BtnStates[state]);
    }
}

// Reads only the player, so a handler must store its answer there before calling this, or the
// buttons show the old state.
void UserCenterView::CheckBtnStates() {
    const Player* player = GetPlayer();
    if (!player) {
        return;
    }
    const bool signed_ = player->GetSignInData().todaySigned;
    SetLabel(SignBtnText, LocalizedText(signed_ ? "sign_finish" : "sign_unfinished"));
    SetState(SignBtnImage, signed_ ? kStateReady : kStateTodo);

    const auto& task = player->OnlineDailyInfo();
    // The collected flag is tested first, since the count still meets the need after the reward is
    // taken. Before that, with a need of 5, a count of 4 gives kStateTodo and a count of 5 gives
    // kStateReady.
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
    // Without an icon service or a photo, HeadImage keeps whatever it shows.
    if (!icons || player->Photo().empty()) {
        return;
    }
    // The callback holds a Ref and tests it before use, because the icon may arrive when the view
    // is already gone.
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
    // RuleView reads this through RuleTypeParm and so opens with the three building rules.
    ShowView<RuleView>(RuleType::Build);
}

void UserCenterView::OnClickSign() {
    const Player* player = GetPlayer();
    // The in-flight test covers the time between the press and the answer, when todaySigned is
    // still false and a second press would otherwise send again.
    if (!player || player->GetSignInData().todaySigned || _signIn.InFlight()) {
        return;
    }
    _signIn.Send(*this, wire::api::SignIn{}, &UserCenterView::ReadSignInfo);
}

void UserCenterView::ReadSignInfo(const SignInResp& answer) {
    Player* player = GetPlayer();
    if (!player) {
        return;
    }
    player->SetMoney(answer.money);
    // Must come before CheckBtnStates, which reads todaySigned from the player to redraw the
    // button.
    player->SetSignInData(answer.signInData);
    ShowView<GetGoldView>(static_cast<float>(answer.signInData.rewardMoney), false);
    CheckBtnStates();
    // Reported to the host only here, after the server has answered, so a press whose call brings
    // no answer is not counted as a sign-in.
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
    // The same limits that CheckBtnStates draws: with a need of 5, a press at 4 is ignored and one
    // at 5 sends, unless the reward has been taken or is being asked for.
    if (task.hasGet || task.todayOnlineRewardCount < task.dailyNeedCount || _task.InFlight()) {
        return;
    }
    _task.Send(*this, wire::api::GetOnlineTaskReward{}, &UserCenterView::ReadOnlineTaskInfo);
}

void UserCenterView::ReadOnlineTaskInfo(const GetOnlineTaskRewardResp& answer) {
    Player* player = GetPlayer();
    if (!player) {
        return;
    }
    // The new task data, including the collected flag, go into the player first, so that
    // CheckBtnStates below redraws the button from them.
    player->SetOnlineDailyInfo(answer.taskInfo);
    player->SetRmb(answer.totalRMB);
    ShowView<ShowRedPocketView>(answer.currentPocketRMB, RedPocketType::Task);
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
    // A verified player cannot open the form again; the button then only shows the state.
    if (!player || player->HasRealName()) {
        return;
    }
    SetShown(CardRoot, true);
    // Each opening of the form starts with blank fields, so text left by an earlier attempt that
    // was backed out of does not reappear.
    EmptyInputs();
}

void UserCenterView::OnClickBack() {
    SetShown(CardRoot, false);
}

bool UserCenterView::CheckID() const {
    // An unbound field counts as an invalid one, which also means OnClickSend reads the texts only
    // after both fields are known to exist.
    return InputIDCard && isIdCardNo(InputIDCard->GetText());
}

bool UserCenterView::CheckName() const {
    return InputName && IdCardCheck::IsRealName(InputName->GetText());
}

// A bad number or name gives a toast and sends nothing. A valid pair is sent only for an
// unverified player with no submission in flight. BindData runs in either case.
void UserCenterView::OnClickSend() {
    if (!CheckID() || !CheckName()) {
        CashToast(LocalizedText("checkIdCard"));
    } else if (const Player* player = GetPlayer();
               player && !player->HasRealName() && !_realName.InFlight()) {
        // Other texts are another submission, not a retry of the last one. Only a digest of
        // them is kept.
        const std::size_t texts =
            std::hash<std::string>{}(InputName->GetText() + '\n' + InputIDCard->GetText());
        // The line break joined between name and number keeps differently split pairs apart: "ab"
        // with "c" and "a" with "bc" would otherwise give the same digest.
        if (texts != _realNameTexts) {
            _realName.NewAction();
            _realNameTexts = texts;
        }
        // The one place the name and number leave the fields: the enciphered request body.
        _realName.Send(*this, wire::api::SubmitRealName{},
                       SubmitRealNameReq{InputName->GetText(), InputIDCard->GetText()},
                       &UserCenterView::ReadCallInfo);
    }
    BindData();
}

void UserCenterView::ReadCallInfo(const SubmitRealNameResp& answer) {
    Player* player = GetPlayer();
    if (!player) {
        return;
    }
    // Both values are stored before the redraws below, since CheckBtnStates and BindData take the
    // verified state from the player.
    player->SetHasRealName(answer.hasRealName);
    player->SetMoney(answer.playerTotalMoney);
    ShowView<GetGoldView>(answer.rewardMoney, false);
    CheckBtnStates();
    OnClickBack();
    // Clears the name and number from the fields once the server has answered, as hiding the form
    // alone would leave them there.
    EmptyInputs();
    BindData();
}

// Forwards to IdCardCheck, as do the two date checks below, so the rules themselves are changed
// there and not in the view.
bool UserCenterView::isIdCardNo(std::string_view cardid) {
    return IdCardCheck::isIdCardNo(cardid);
}

bool UserCenterView::isDate8(std::string_view sDate) {
    return IdCardCheck::isDate8(sDate);
}

bool UserCenterView::isDate6(std::string_view sDate) {
    return IdCardCheck::isDate6(sDate);
}
