/*
 * Multiplies the alphas of the groups met on the way from an object up to its root: without a
 * group the result is 1, and groups of 0.5 and 0.4 give 0.2.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace engine {

void CanvasGroup::Reflect(FieldVisitor& fields) {
    fields.Field("Alpha", Alpha);
}

float HierarchyAlpha(const GameObject& object) {
    float alpha = 1;
    for (const GameObject* at = &object; at; at = at->Parent()) {
        // An object may carry more than one group; each counts.
        for (std::size_t i = 0; i < at->ComponentCount(); ++i) {
            if (const auto* group = dynamic_cast<const CanvasGroup*>(&at->ComponentAt(i))) {
                // Clamped on reading, since the public field can hold a value outside the range.
                alpha *= std::clamp(group->Alpha, 0.0f, 1.0f);
            }
        }
    }
    return alpha;
}

}  // namespace engine
