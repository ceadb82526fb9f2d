// Checks a loaded scene against the view-name table: every name must have exactly one view (an
// object of that name carrying a UIBase, shown or hidden) and that view must be bound in the
// view manager's AllUI. Meant for tests of the scene data and for development runs.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Scene;
}

/// One line per fault, in table order ("ui_rule: no view", "ui_rule: 2 views",
/// "ui_rule: not in AllUI"); empty when the scene fits the table. A scene without a view
/// manager reports that once, first.
std::vector<std::string> CheckViewTable(const engine::Scene& scene);
