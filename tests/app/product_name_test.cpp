// The program names the product, and the user's data folder follows from that name: it must stay
// where earlier versions kept the player's store and device id.
#include "app/product_name.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/autoplay/autoplay_run.h"
#include "app/run_options.h"
#include "engine/platform/data_folder.h"

TEST(ProductName, KeepsTheDataFolderOfEveryRunWhereItWas) {
    const auto parsed = app::ParseFlags({"--headless"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(app::AutoplayRunSettings{}.productName, parsed.options->productName);

    const char* old = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
    const std::filesystem::path folder = engine::DefaultDataFolder(parsed.options->productName);
    if (saved) {
        ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(folder, "/data/xdg/idletower");
}
