/*
 * Wires the Close button to the inherited OnClose, which also closes the feed ad.
 */
#include "client/ui/views/cd_view.h"

#include "engine/core/reflect.h"

void CDView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Close", Close);
}

void CDView::Awake() {
    UIFeed::Awake();
    BindClick(Close, [this] { OnClose(); });
}
