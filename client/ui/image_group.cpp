/*
 * Writes Alpha into the images below its object every frame, from a list gathered once.
 */
#include "client/ui/image_group.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

void ImageGroup::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Alpha", Alpha);
}

void ImageGroup::LateUpdate() {
    if (!_collected) {
        _collected = true;
        for (engine::Image* image : Owner().GetComponentsInChildren<engine::Image>()) {
            _images.emplace_back(image);
        }
    }
    for (const auto& image : _images) {
        // The list is kept across frames and not gathered again, so each reference is tested
        // before use.
        if (image) {
            engine::Color color = image->GetColor();
            color.a = Alpha;
            image->SetColor(color);
        }
    }
}
