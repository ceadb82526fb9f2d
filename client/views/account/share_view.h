// "ui_share": invites a WeChat friend (Wshare) or the WeChat timeline (PYQ) through the host.
// A share closes the view first, then hands the host the share type (1 friend, 2 timeline) with
// the ShareJson of the player's id, then reports the channel ("Wx" or "TimeLine"). Close and the
// shade behind the dialog (Shadow) close the view. The view holds no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "client/ui/views/ui_base.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"

class ShareView : public UIBase {
  public:
    static constexpr std::string_view kViewName = "ui_share";

    engine::Ref<engine::Button> Close;
    engine::Ref<engine::Button> Shadow;
    engine::Ref<engine::Button> Wshare;
    engine::Ref<engine::Button> PYQ;

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    void Cancel();
    void WxShare();
    void PyqShare();
    void ShareTo(std::int32_t type, const std::string& channel);
};
