/*
 * Checks the order in which a world's objects are drawn: root canvases by sort order, then scene
 * by scene, then each parent before its children in sibling order. An inactive object is left out
 * together with what lies under it. The helper turns the result into names, so one comparison
 * covers the whole order.
 */
#include "engine/ui/draw_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "support/world_fixture.h"

namespace {

std::vector<std::string> Names(const engine::World& world) {
    std::vector<std::string> names;
    for (const engine::GameObject* object : engine::DrawOrder(world)) {
        names.push_back(object->Name());
    }
    return names;
}

}  // namespace

TEST(UiDrawOrder, CanvasOrderThenScenesThenDepthFirst) {
    test::WorldFixture world;
    auto& kept = world->CreateObject("kept");
    // Created first, yet listed after page, because this call takes it out of the scene that page
    // belongs to.
    world->DontDestroyOnLoad(kept);
    auto& page = world->CreateObject("page");
    auto& header = page.CreateChild("header");
    header.CreateChild("title");
    page.CreateChild("hidden").SetActive(false);
    page.Find("hidden")->CreateChild("under-hidden");
    page.CreateChild("footer");
    auto& dialogs = world->CreateObject("dialogs");
    // Roots without a canvas fall between back at -1 and dialogs at 10.
    dialogs.AddComponent<engine::Canvas>().SetSortOrder(10);
    auto& back = world->CreateObject("back");
    back.AddComponent<engine::Canvas>().SetSortOrder(-1);
    auto& inner = header.CreateChild("inner");
    inner.AddComponent<engine::Canvas>().SetSortOrder(99);  // below a root: no effect

    EXPECT_EQ(Names(*world), (std::vector<std::string>{"back", "page", "header", "title", "inner",
                                                       "footer", "kept", "dialogs"}));
    // The whole subtree moves: title and inner follow header past footer.
    header.SetAsLastSibling();
    EXPECT_EQ(Names(*world), (std::vector<std::string>{"back", "page", "footer", "header", "title",
                                                       "inner", "kept", "dialogs"}));
}
