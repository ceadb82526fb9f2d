#include "engine/animation/animation_components.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/reflect.h"
#include "engine/scene/component_types.h"
#include "support/world_fixture.h"

using ::testing::ElementsAreArray;

namespace {

// Notes every name a Reflect lists; methods get "()".
class FieldNames final : public engine::FieldVisitor {
  public:
    std::vector<std::string> names;

    void Visit(std::string_view name, bool&) override { Note(name); }
    void Visit(std::string_view name, std::int32_t&) override { Note(name); }
    void Visit(std::string_view name, std::int64_t&) override { Note(name); }
    void Visit(std::string_view name, float&) override { Note(name); }
    void Visit(std::string_view name, double&) override { Note(name); }
    void Visit(std::string_view name, std::string&) override { Note(name); }
    void Visit(std::string_view name, engine::Vector2&) override { Note(name); }
    void Visit(std::string_view name, engine::Vector3&) override { Note(name); }
    void Visit(std::string_view name, engine::Color&) override { Note(name); }
    void Visit(std::string_view name, const engine::ObjectSlot&) override { Note(name); }
    void Visit(std::string_view name, const engine::AssetSlot&) override { Note(name); }
    void Visit(std::string_view name, const engine::ListSlot&) override { Note(name); }
    void Visit(std::string_view name, const engine::RecordSlot&) override { Note(name); }
    void Method(std::string_view name, std::function<void()>) override {
        names.push_back(std::string(name) + "()");
    }

  private:
    void Note(std::string_view name) { names.emplace_back(name); }
};

}  // namespace

TEST(AnimationComponents, RegisteredByNameWithTheirFields) {
    test::WorldFixture world;
    engine::ComponentTypes types;
    engine::RegisterAnimationComponents(types);
    const struct {
        const char* type;
        std::vector<std::string> fields;
    } cases[] = {
        {"Animation", {"Clips"}},
        {"Animator", {"Triggers"}},
        {"ParticleSystem",
         {"Duration", "EmissionCount", "Lifetime", "Speed", "Angle", "Spread", "Gravity", "Loop",
          "Play()", "Stop()"}},
        {"CanvasGroup", {"Alpha"}},
    };
    auto& object = world->CreateObject("Holder");
    for (const auto& c : cases) {
        engine::Component* component = types.Create(c.type, object);
        ASSERT_TRUE(component) << c.type;
        ASSERT_TRUE(types.NameOf(*component));
        EXPECT_EQ(*types.NameOf(*component), c.type);
        FieldNames names;
        component->Reflect(names);
        EXPECT_THAT(names.names, ElementsAreArray(c.fields)) << c.type;
    }
}

TEST(AnimationComponents, TriggerRecordsListNameAndClip) {
    engine::AnimatorTrigger trigger;
    FieldNames names;
    trigger.Reflect(names);
    EXPECT_THAT(names.names, ElementsAreArray({"Name", "Clip"}));
}
