/*
 * Finds the canvas an object belongs to by walking up from the object itself, so the nearest one
 * wins, and exposes the sort order and channel bits as fields.
 */
#include "engine/ui/canvas.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace engine {

Canvas* Canvas::Of(const GameObject& object) {
    for (const GameObject* at = &object; at; at = at->Parent()) {
        if (auto* canvas = at->GetComponent<Canvas>()) {
            return canvas;
        }
    }
    return nullptr;
}

void Canvas::Reflect(FieldVisitor& fields) {
    fields.Field("SortOrder", _sortOrder);
    fields.Field("AdditionalShaderChannels", _shaderChannels);
}

}  // namespace engine
