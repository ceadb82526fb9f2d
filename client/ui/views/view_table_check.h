// Checks a loaded scene against a table of view names, the names the game opens (the main
// scene's table is MainSceneViews): every name must have exactly one view (an object of that name
// carrying a UIBase, shown or hidden), and that view must lie under the view manager's node, where
// the manager collects its views. ViewsOutsideTable is the converse, so that a view added to the
// scene but not to the table is caught too. Meant for tests of the scene data and for development
// runs.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/type_name.h"
#include "engine/scene/component_types.h"

namespace engine {
class Scene;
}

/// A list of view classes: their names (each class's kViewName), in list order, and their
/// registration for scene files under their class names. The classes are listed once and the
/// rest follows from them.
template <class... Views>
struct ViewTypes {
    static constexpr std::array<std::string_view, sizeof...(Views)> kNames = {Views::kViewName...};

    static void Register(engine::ComponentTypes& types) {
        (types.Register<Views>(engine::TypeName<Views>()), ...);
    }

    static constexpr bool Distinct() {
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            for (std::size_t j = i + 1; j < kNames.size(); ++j) {
                if (kNames[i] == kNames[j]) {
                    return false;
                }
            }
        }
        return true;
    }
    static_assert(Distinct(), "two view classes of the list declare the same kViewName");
};

/// One line per fault, in table order ("ui_rule: no view", "ui_rule: 2 views",
/// "ui_rule: not under the view manager"); empty when the scene fits the table. A scene without
/// a view manager reports that once, first.
std::vector<std::string> CheckViewTable(const engine::Scene& scene,
                                        std::span<const std::string_view> names);

/// The names of the views the manager holds that the table does not name, in the manager's
/// order; empty without a manager.
std::vector<std::string> ViewsOutsideTable(const engine::Scene& scene,
                                           std::span<const std::string_view> names);
