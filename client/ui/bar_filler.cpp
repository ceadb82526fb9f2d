#include "client/ui/bar_filler.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/ui/field_checks.h"

void BarFiller::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Max", Max);
    fields.Field("Min", Min);
}

void BarFiller::Fill(float ratio) {
    const float clamped = engine::Clamp01(ratio);
    // Every object carries its rectangle, so there is nothing to look up or miss.
    Owner().Transform().size.x = Min + clamped * (Max - Min);
}
