/*
 * Fills one row of the receiver list: the two texts at once, the avatar from a callback.
 */
#include "client/views/dialogs/red_pocket_detail_item.h"

#include "client/services/head_icon.h"
#include "client/ui/view_text.h"
#include "client/views/dialogs/nick_name.h"
#include "engine/core/reflect.h"

void RedPocketDetailItem::Reflect(engine::FieldVisitor& fields) {
    fields.Field("NickName", NickName);
    fields.Field("CreateTime", CreateTime);
    fields.Field("Head", Head);
}

void RedPocketDetailItem::BindData(const BonusPlayerInfo& info) {
    SetLabel(NickName, CutNickName(info.nickName, kNickNameLength));
    SetLabel(CreateTime, info.timeStr);
    if (!Head) {
        return;
    }
    if (const auto& icons = HeadIcon::Instance()) {
        // The callback holds its own copy of the image reference instead of the row's this
        // pointer, and tests it before use, because the row may be destroyed by then.
        icons->GetIcon(info.photo,
                       [head = Head](const std::string&, const engine::TextureSprite& sprite) {
                           if (head) {
                               head->SetTextureSprite(sprite);
                           }
                       });
    }
}
