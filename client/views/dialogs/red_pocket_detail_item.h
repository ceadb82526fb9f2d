// One row of the red-pocket detail view: a recent receiver's avatar, nickname (cut to five
// characters) and time text as the server wrote it. The avatar comes later through the avatar
// loader; a row destroyed before it arrives ignores it.
#pragma once

#include <cstddef>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "wire/account_records.h"

class RedPocketDetailItem : public engine::Component {
  public:
    using BonusPlayerInfo = wire::RedPocketDetailView::BonusPlayerInfo;

    static constexpr std::size_t kNickNameLength = 5;

    engine::Ref<engine::Text> NickName;
    engine::Ref<engine::Text> CreateTime;
    engine::Ref<engine::Image> Head;

    void BindData(const BonusPlayerInfo& info);
    void Reflect(engine::FieldVisitor& fields) override;
};
