// "ui_usercenter": the player's account page. It shows the avatar, nickname, level, cash balance
// and the progress towards the bonus building, three tasks (today's sign-in, the daily online
// task, the one-time real-name check) and the doors to the withdrawal, settings and rule views.
// Every reward is the server's: a task button checks its precondition, asks, and applies the
// answer to the player record. Each opening refreshes the balance and the progress from the
// server and everything else from the player record.
//
// The real name and the ID-card number typed into the panel are checked here (IdCardCheck),
// sent only in "submitRealName" (enciphered like every payload), and never logged or stored;
// the fields are emptied when the panel opens and once the answer is in. While a task's call is
// out its button ignores further taps, so one tap never claims twice. Calls still out when the
// view goes are dropped.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/model/player.h"
#include "client/net/server_call.h"
#include "client/ui/views/ui_base.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite_asset.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"
#include "wire/account_records.h"

class UserCenterView : public UIBase {
  public:
    static constexpr std::string_view kViewName = "ui_usercenter";

    /// The looks of the task buttons: [0] to do, [1] done, [2] ready or finished (which row
    /// state uses which look is CheckBtnStates').
    static constexpr std::size_t kStateTodo = 0;
    static constexpr std::size_t kStateDone = 1;
    static constexpr std::size_t kStateReady = 2;

    engine::Ref<engine::Button> CloseButton;
    engine::Ref<engine::Button> SettingBtn;
    engine::Ref<engine::Button> UserButton;
    engine::Ref<engine::Button> GotoWithDraw;
    engine::Ref<engine::Button> ShowRuleBtn;
    engine::Ref<engine::Text> UserLevel;
    engine::Ref<engine::Text> RedPocketProgress;
    engine::Ref<engine::Text> MoneyText;
    engine::Ref<engine::Slider> MySlider;
    std::vector<engine::SpriteAsset> BtnStates;
    engine::Ref<engine::Text> SignTitle;
    engine::Ref<engine::Text> SignDes;
    engine::Ref<engine::Text> SignBtnText;
    engine::Ref<engine::Button> SignBtn;
    engine::Ref<engine::Image> SignBtnImage;
    engine::Ref<engine::Text> TaskTitle;
    engine::Ref<engine::Text> TaskDes;
    engine::Ref<engine::Text> TaskBtnText;
    engine::Ref<engine::Button> TaskBtn;
    engine::Ref<engine::Image> TaskBtnImage;
    engine::Ref<engine::Text> CardTitle;
    engine::Ref<engine::Text> CardDes;
    engine::Ref<engine::Text> CardBtnText;
    engine::Ref<engine::Button> CardBtn;
    engine::Ref<engine::Image> CardImage;
    /// The real-name entry panel.
    engine::Ref<engine::GameObject> CardRoot;
    engine::Ref<engine::InputField> InputName;
    engine::Ref<engine::InputField> InputIDCard;
    engine::Ref<engine::Button> BackBtn;
    engine::Ref<engine::Button> SendBtn;
    /// Shown while some open withdrawal option is covered by the balance.
    engine::Ref<engine::GameObject> WithdrawGuide;
    engine::Ref<engine::Text> RealNameTitle;
    /// [0] not verified, [1] verified.
    std::vector<engine::SpriteAsset> RealNameStates;
    engine::Ref<engine::Image> RealNameImage;
    engine::Ref<engine::Text> NickName;
    engine::Ref<engine::Image> HeadImage;

    void OnEnter(const engine::ValueList& parms) override;

    void OnClickSign();
    void OnClickOnlineTaskInfo();
    void OnClickCard();
    void OnClickBack();
    void OnClickSend();
    /// The ID-card field passes isIdCardNo.
    bool CheckID() const;
    /// The name field is one or more common CJK ideographs.
    bool CheckName() const;

    static bool isIdCardNo(std::string_view cardid);
    static bool isDate8(std::string_view sDate);
    static bool isDate6(std::string_view sDate);

    /// Percent towards the bonus building, as the server last said.
    float Progress() const { return _progress; }
    /// The avatar once it has arrived (the image keeps its default picture meanwhile).
    const std::optional<engine::TextureSprite>& HeadSprite() const { return _headSprite; }

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;
    void Update() override;

  private:
    using SignInResp = wire::SignInResp;
    using GetOnlineTaskRewardResp = wire::GetOnlineTaskRewardResp;
    using SubmitRealNameReq = wire::SubmitRealNameReq;
    using SubmitRealNameResp = wire::SubmitRealNameResp;

    Player* GetPlayer() const;
    void RefreshRMB();
    void GetProgressInfo();
    void ReadProgressInfo(const wire::BonusBuildingScheduleResp& answer);
    void BindData();
    void BindTaskData();
    void CheckBtnStates();
    void BindUserData();
    void OnClickSetting();
    void OnClickMoneyRecord();
    void OnClickRule();
    void ReadSignInfo(const SignInResp& answer);
    void ReadOnlineTaskInfo(const GetOnlineTaskRewardResp& answer);
    void ReadCallInfo(const SubmitRealNameResp& answer);
    void SetState(const engine::Ref<engine::Image>& image, std::size_t state) const;
    void EmptyInputs();

    float _progress = 0;
    CallSlot _refresh;
    CallSlot _schedule;
    CallSlot _signIn;
    CallSlot _task;
    CallSlot _realName;
    /// Digest of the name and number the last real-name call was sent with.
    std::size_t _realNameTexts = 0;
    std::optional<engine::TextureSprite> _headSprite;
};
