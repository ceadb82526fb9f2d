/*
 * Checks that an AssetFolder turns relative paths into files below its root and refuses the rest.
 * Resolve only judges the path, so its root need not exist. LoadText also reads the file, and
 * reports a refused path and a missing file with different errors.
 */
#include "engine/assets/asset_folder.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "support/scratch_folder.h"

TEST(AssetFolder, PathsCannotLeaveTheRoot) {
    engine::Log log;
    const engine::AssetFolder assets("/game/assets", log);
    EXPECT_EQ(assets.Resolve("scenes/main.json"), "/game/assets/scenes/main.json");
    // The path "scenes/../../x" starts inside: its first ".." returns to the root and the second
    // one leaves it.
    for (const char* refused : {"", "/etc/passwd", "../secret", "scenes/../../x", ".."}) {
        EXPECT_FALSE(assets.Resolve(refused)) << refused;
    }
}

TEST(AssetFolder, LoadsBytesAndLogsAMissingFileOnce) {
    test::ScratchFolder folder;
    test::WriteFile(folder / "zhhans.txt", "a=b");
    engine::Log log;
    auto& capture = log.AddSink<engine::CaptureLogSink>();
    const engine::AssetFolder assets(folder.Path(), log);

    const auto text = assets.LoadText("zhhans.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->Bytes().begin(), text->Bytes().end()), "a=b");

    EXPECT_FALSE(assets.LoadText("missing.txt"));
    // The file name exists below the root, but the path points above it and is refused before that
    // matters.
    EXPECT_FALSE(assets.LoadText("../zhhans.txt"));
    EXPECT_EQ(capture.Count(engine::LogLevel::Error, "asset missing.txt: file not found"), 1);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error, "asset path refused: ../zhhans.txt"), 1);
}
