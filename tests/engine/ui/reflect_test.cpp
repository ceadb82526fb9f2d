/*
 * Builds each UI component by its type name through the registry and checks which fields it
 * reports. RegisterUiComponents has to run first, since Create and NameOf look types up in that
 * registry. A FieldNames visitor passed to Reflect then collects the names for comparison with the
 * table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/component_types.h"
#include "engine/ui/ui_components.h"
#include "support/field_visitors.h"
#include "support/world_fixture.h"

namespace {

struct FieldList {
    const char* type;
    std::vector<std::string> fields;
};

// The name lists are compared whole, so order counts as well as spelling. Adding, renaming or
// moving a field in a component's Reflect needs the same edit here.
const FieldList kFieldLists[] = {
    {"Canvas", {"SortOrder", "AdditionalShaderChannels"}},
    {"Image", {"Sprite", "Color", "FillMethod", "FillAmount", "Material", "RaycastTarget"}},
    {"Text",
     {"Value", "FontSize", "Color", "Alignment", "Wrap", "Overflow", "MinFontSize", "RaycastTarget",
      "Material"}},
    {"Button", {"Interactable", "Target"}},
    {"Toggle", {"Interactable", "Target", "IsOn", "Checkmark"}},
    {"Slider", {"Value", "Fill"}},
    {"InputField",
     {"Interactable", "Target", "Text", "CharacterLimit", "ContentType", "TextComponent",
      "Placeholder"}},
    {"VerticalLayoutGroup", {"Spacing", "Padding", "Enabled", "FitHeight", "BottomPadding"}},
    {"ScrollView",
     {"Content", "Vertical", "Horizontal", "Inertia", "DecelerationRate", "Elasticity",
      "ScrollSensitivity", "ScrollBar"}},
};

}  // namespace

TEST(UiReflect, EveryWidgetIsRegisteredAndListsItsSceneFields) {
    test::WorldFixture world;
    engine::ComponentTypes types;
    engine::RegisterUiComponents(types);
    for (const auto& list : kFieldLists) {
        SCOPED_TRACE(list.type);
        auto& object = world->CreateObject(list.type);
        engine::Component* widget = types.Create(list.type, object);
        // Stops the test here, because the lines below dereference the pointer.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(*types.NameOf(*widget), list.type);
        test::FieldNames names;
        widget->Reflect(names);
        EXPECT_EQ(names.names, list.fields);
    }
    EXPECT_EQ(world.log->Entries().size(), 0u) << "defaults pass every check";
}
