/*
 * Gives a label its text from a small string table and checks when that happens. The label is
 * empty until the first step, then shows the entry for its LanguageKey, and later changes to the
 * label are left alone.
 */
#include "client/ui/ui_localize.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client/services/localization_manager.h"
#include "engine/ui/text.h"
#include "support/world_fixture.h"

TEST(UILocalizeTest, TakesItsTextFromTheStringTableBeforeTheFirstFrame) {
    test::WorldFixture world;
    {
        engine::World::CreationBatch batch(*world);
        auto& strings = world->CreateObject("strings").AddComponent<LocalizationManager>();
        const std::string_view table = "hello=你好\n";
        strings.Text = {"zhhans.txt", std::make_shared<const std::vector<std::uint8_t>>(
                                          table.begin(), table.end())};
    }
    auto& labelled = world->CreateObject("title");
    auto& label = labelled.AddComponent<engine::Text>();
    labelled.AddComponent<UILocalize>().LanguageKey = "hello";
    // This object has no Text to fill; the count of zero errors below shows that the component
    // accepts that silently.
    auto& bare = world->CreateObject("bare");
    bare.AddComponent<UILocalize>().LanguageKey = "hello";
    EXPECT_EQ(label.Value(), "");
    world.Step();
    EXPECT_EQ(label.Value(), "你好");
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 0);

    label.SetValue("changed");
    world.Step();
    EXPECT_EQ(label.Value(), "changed") << "only once";
}
