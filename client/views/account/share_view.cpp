/*
 * Turns a press on either share button into a fixed type and channel pair, which ShareTo passes to
 * the host SDK along with the player's id. Without an SDK manager a press just closes the view.
 */
#include "client/views/account/share_view.h"

#include "client/model/model.h"
#include "client/platform/host_records.h"
#include "client/platform/sdk_manager.h"
#include "engine/core/reflect.h"
#include "engine/json/json_writer.h"

void ShareView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Close", Close);
    fields.Field("Shadow", Shadow);
    fields.Field("Wshare", Wshare);
    fields.Field("PYQ", PYQ);
}

void ShareView::Awake() {
    UIBase::Awake();
    BindClick(Close, [this] { Cancel(); });
    BindClick(Shadow, [this] { Cancel(); });
    BindClick(Wshare, [this] { WxShare(); });
    BindClick(PYQ, [this] { PyqShare(); });
}

void ShareView::Cancel() {
    OnClose();
}

void ShareView::WxShare() {
    ShareTo(1, "Wx");
}

void ShareView::PyqShare() {
    ShareTo(2, "TimeLine");
}

void ShareView::ShareTo(std::int32_t type, const std::string& channel) {
    ShareJson share;
    if (const auto& model = Model::Instance(); model && model->GetPlayer()) {
        share.playerId = model->GetPlayer()->PlayerId();
    }
    const std::string json = engine::ToJson(share);
    // The JSON is ready by now, and what follows uses only locals and arguments, so nothing is
    // read from the view once it has closed.
    OnClose();
    if (const auto& sdk = SDKManager::Instance()) {
        sdk->Share(type, json);
        sdk->UpShare(channel);
    }
}
