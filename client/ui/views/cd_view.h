// The cool-down notice of the gold button: a feed-ad view whose Close button closes it.
#pragma once

#include <string_view>

#include "client/ui/views/ui_feed.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"

class CDView : public UIFeed {
  public:
    static constexpr std::string_view kViewName = "ui_cdview";

    engine::Ref<engine::Button> Close;

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;
};
