/*
 * Formats Key with the given values and writes the result to its label.
 */
#include "client/ui/text_filler.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "engine/text/format.h"

void TextFiller::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Key", Key);
}

void TextFiller::Fill(std::span<const engine::Value> args) {
    // Tried again on each call while no label is found; only the log line is limited to once.
    if (!_text) {
        _text = engine::Ref<engine::Text>(Owner().GetComponent<engine::Text>());
    }
    if (!_text) {
        if (!_reportedNoLabel) {
            _reportedNoLabel = true;
            GetLog().Error("TextFiller on '" + Owner().Name() + "' has no Text to fill");
        }
        return;
    }
    _text->SetValue(engine::Format(Key, args));
}
