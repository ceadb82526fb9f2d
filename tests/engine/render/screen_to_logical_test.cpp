/*
 * Sends logical points to pixels and back through a fitted ScreenSpace and expects to land where
 * they began, within a thousandth of a unit.
 */
#include "engine/render/screen_to_logical.h"

#include <gtest/gtest.h>

namespace {

TEST(RenderScreenToLogical, UndoesTheLetterboxFitOfAnyOutput) {
    struct Case {
        int width, height;
    };
    // The first two share the 9:16 shape of the logical screen; 900x800 leaves bars at the sides,
    // 450x1600 above and below.
    const Case outputs[] = {{720, 1280}, {360, 640}, {900, 800}, {450, 1600}};
    const engine::Vector3 points[] = {{0, 0, 0}, {-360, 640, 0}, {360, -640, 0}, {123, -45, 0}};
    for (const Case& output : outputs) {
        const auto screen = engine::ScreenSpace::Fit(output.width, output.height);
        for (const auto& point : points) {
            const auto back = engine::ToLogical(screen, screen.ToPixels(point));
            EXPECT_NEAR(back.x, point.x, 1e-3) << output.width << "x" << output.height;
            EXPECT_NEAR(back.y, point.y, 1e-3) << output.width << "x" << output.height;
        }
    }
    // A pixel on the left bar of a wide output lies beyond the screen's left edge.
    EXPECT_LT(engine::ToLogical(engine::ScreenSpace::Fit(900, 800), {100, 400}).x, -360);
}

}  // namespace
