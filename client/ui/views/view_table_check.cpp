/*
 * Compares a table of names with a scene in both directions: table to scene for absent, duplicate
 * or misplaced views, and manager to table for views no name covers. Both read the AllUI list that
 * the manager fills in its Awake, so that must have run first; before it the list is empty.
 */
#include "client/ui/views/view_table_check.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "client/ui/views/ui_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace {

std::vector<UIBase*> ViewsOf(const engine::Scene& scene) {
    std::vector<UIBase*> views;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        const auto found = scene.Root(i).GetComponentsInChildren<UIBase>(true);
        views.insert(views.end(), found.begin(), found.end());
    }
    return views;
}

const UIManager* ManagerOf(const engine::Scene& scene) {
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        const auto found = scene.Root(i).GetComponentsInChildren<UIManager>(true);
        if (!found.empty()) {
            return found.front();
        }
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> CheckViewTable(const engine::Scene& scene,
                                        std::span<const std::string_view> names) {
    std::vector<std::string> faults;
    const UIManager* manager = ManagerOf(scene);
    if (!manager) {
        // The checks by name go on without a manager, but the placement check is skipped, so a
        // missing manager gives one line, not one per name.
        faults.emplace_back("no UIManager");
    }
    const std::vector<UIBase*> views = ViewsOf(scene);
    for (const std::string_view name : names) {
        const std::string label(name);
        std::vector<UIBase*> named;
        std::copy_if(views.begin(), views.end(), std::back_inserter(named),
                     [name](const UIBase* view) { return view->Owner().Name() == name; });
        if (named.empty()) {
            faults.push_back(label + ": no view");
            // Without this, an absent view would also be reported as not under the manager.
            continue;
        }
        if (named.size() > 1) {
            faults.push_back(label + ": " + std::to_string(named.size()) + " views");
        }
        // One bound view of the name is enough. With two views of ui_rule, one of them under the
        // manager, the count is the sole fault; with neither there, two lines come out.
        const bool bound = manager && std::any_of(manager->AllUI.begin(), manager->AllUI.end(),
                                                  [&named](const engine::Ref<UIBase>& view) {
                                                      return std::find(named.begin(), named.end(),
                                                                       view.Get()) != named.end();
                                                  });
        if (manager && !bound) {
            faults.push_back(label + ": not under the view manager");
        }
    }
    return faults;
}

std::vector<std::string> ViewsOutsideTable(const engine::Scene& scene,
                                           std::span<const std::string_view> names) {
    std::vector<std::string> outside;
    const UIManager* manager = ManagerOf(scene);
    if (!manager) {
        return outside;
    }
    for (const engine::Ref<UIBase>& view : manager->AllUI) {
        // A reference whose view is gone is skipped. Two views sharing a name the table lacks give
        // two entries.
        if (view && std::find(names.begin(), names.end(), view->Owner().Name()) == names.end()) {
            outside.push_back(view->Owner().Name());
        }
    }
    return outside;
}
