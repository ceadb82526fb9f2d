/*
 * Turns the opening parameters into a starting page and its labels, then moves the player from the
 * closed pocket to the amount. OnEnter stores amount, kind and player before InitInfo, which picks
 * the limit text and the page and hands over to SetPageStates and InitView. SetPageStates does the
 * switching between pages and records the result in _onPageOne, which OnResume reads to decide
 * about the feed ad. The open button gets to page 2 through the end handler of OpenAnimation, and
 * OnClickGet ends the dialog.
 */
#include "client/views/dialogs/show_red_pocket_view.h"

#include "client/model/model.h"
#include "client/platform/sdk_manager.h"
#include "client/services/format_utils.h"
#include "client/services/head_icon.h"
#include "client/ui/view_text.h"
#include "client/views/dialogs/dialog_parms.h"
#include "client/views/dialogs/dialog_widgets.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"

void ShowRedPocketView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Page1", Page1);
    fields.Field("Pop1", Pop1);
    fields.Field("OpenAnimation", OpenAnimation);
    fields.Field("OpenBtn", OpenBtn);
    fields.Field("MaxRmb", MaxRmb);
    fields.Field("Photo", Photo);
    fields.Field("NickName", NickName);
    fields.Field("Page2", Page2);
    fields.Field("Pop2", Pop2);
    fields.Field("GetBtn", GetBtn);
    fields.Field("GetMoney", GetMoney);
}

void ShowRedPocketView::Awake() {
    UIBase::Awake();
    BindClick(OpenBtn, [this] { OnClickOpen(); });
    BindClick(GetBtn, [this] { OnClickGet(); });
}

void ShowRedPocketView::Init() {
    UIBase::Init();
    // Both pages stay hidden until SetPageStates shows exactly one of them, so neither appears
    // before the kind is known.
    SetShown(Page1, false);
    SetShown(Page2, false);
}

void ShowRedPocketView::OnEnter(const engine::ValueList& parms) {
    UIBase::OnEnter(parms);
    const auto amount = FloatParm(parms, 0);
    const auto kind = IntegerParm(parms, 1);
    if (!amount || !kind) {
        GetLog().Error("ui_showredpocket opened without (amount, kind)");
    }
    // A missing parameter is logged but does not stop the dialog: the amount falls back to 0 and
    // the kind to the enumerator value 0.
    _getRmb = amount.value_or(0);
    _type = static_cast<RedPocketType>(kind.value_or(0));
    _player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr;
    InitInfo();
}

void ShowRedPocketView::OnResume(const engine::ValueList&) {
    if (!_onPageOne) {
        if (const auto& sdk = SDKManager::Instance()) {
            sdk->PlayFeedAd();
        }
    }
}

void ShowRedPocketView::InitInfo() {
    // Page 1 is the default, and only Shake changes it. Shake sets no limit text, as that line
    // belongs to the page it skips.
    bool pageOne = true;
    switch (_type) {
        case RedPocketType::RankUp:
            _maxRmb = LocalizedText("redpocket_max_rank");
            break;
        case RedPocketType::RedRain:
            _maxRmb = LocalizedText("redpocket_max_rain");
            break;
        case RedPocketType::Task:
            _maxRmb = LocalizedText("redpocket_max_task");
            break;
        case RedPocketType::Shake:
            // A shake pocket was opened by its video already: straight to the amount.
            pageOne = false;
            break;
    }
    SetPageStates(pageOne);
    InitView();
}

void ShowRedPocketView::SetPageStates(bool isOne) {
    _onPageOne = isOne;
    SetShown(Page1, isOne);
    SetShown(Page2, !isOne);
    if (isOne) {
        RewindOpening();
        PlayPop(Pop1);
        return;
    }
    PlayPop(Pop2);
    if (const auto& sdk = SDKManager::Instance()) {
        sdk->PlayFeedAd();
    }
}

void ShowRedPocketView::InitView() {
    SetLabel(MaxRmb, LocalizedFormat("redpocket_max", {_maxRmb}));
    SetLabel(GetMoney, LocalizedFormat("money_rule", {FormatUtils::Rmb(_getRmb)}));
    if (_player && Photo) {
        if (const auto& icons = HeadIcon::Instance()) {
            // The callback holds its own reference to the image instead of the dialog and tests it
            // first, because the icon may arrive after the dialog is gone.
            icons->GetIcon(_player->Photo(), [photo = Photo](const std::string&,
                                                             const engine::TextureSprite& sprite) {
                if (photo) {
                    photo->SetTextureSprite(sprite);
                }
            });
        }
    }
    SetLabel(NickName, _player ? _player->NickName() : std::string());
}

void ShowRedPocketView::RewindOpening() {
    if (!OpenAnimation || !OpenAnimation->Animation || !OpenAnimation->Clip.data) {
        return;
    }
    // Playing sets the first pose at once and drops the handler of an opening that was cut
    // short; stopping at once keeps the pose without the motion.
    OpenAnimation->Play(nullptr);
    OpenAnimation->Animation->Stop();
}

void ShowRedPocketView::OnClickOpen() {
    // With no animation bound there is no end handler to turn the page, so it turns at once;
    // otherwise the player would be stuck on page 1.
    if (!OpenAnimation) {
        SetPageStates(false);
        return;
    }
    // A second tap while the pocket opens would start the animation over; it opens once.
    if (OpenAnimation->IsPlaying()) {
        return;
    }
    // The page turns when the clip ends, not on the tap. The handler tests a Ref instead of using
    // a bare this, since the dialog may be gone by then.
    OpenAnimation->Play([self = engine::Ref<ShowRedPocketView>(this)] {
        if (self) {
            self->SetPageStates(false);
        }
    });
}

void ShowRedPocketView::OnClickGet() {
    OnClose();
    if (const auto& sdk = SDKManager::Instance()) {
        sdk->CloseFeedAd();
    }
}
