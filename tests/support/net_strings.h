// The one string-table text the request pipeline needs, for tests that run a Network without the
// game's assets: a code-1000 failure shows "net_error".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/services/localization_manager.h"
#include "engine/core/game_object.h"

namespace test {

inline LocalizationManager& AddNetErrorText(engine::GameObject& services) {
    auto& strings = services.AddComponent<LocalizationManager>();
    const std::string table = "net_error=网络连接失败\n";
    strings.Text = {"zhhans.txt",
                    std::make_shared<const std::vector<std::uint8_t>>(table.begin(), table.end())};
    return strings;
}

}  // namespace test
