/*
 * Finds the scroll view around a list's content and rewinds it.
 */
#include "client/ui/list_start.h"

#include "engine/ui/scroll_view.h"

engine::ScrollView* ScrollViewOf(const engine::GameObject& content) {
    // Starts at the parent, so a ScrollView on the content object itself is not considered.
    for (engine::GameObject* above = content.Parent(); above; above = above->Parent()) {
        if (auto* scroll = above->GetComponent<engine::ScrollView>()) {
            return scroll;
        }
    }
    return nullptr;
}

void ScrollListToStart(const engine::Ref<engine::GameObject>& content) {
    if (!content) {
        return;
    }
    if (engine::ScrollView* scroll = ScrollViewOf(*content)) {
        scroll->ScrollToStart();
    }
}
