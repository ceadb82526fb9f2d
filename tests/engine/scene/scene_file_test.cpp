/*
 * Loads scene and template files from a fixture folder into a test world and compares the
 * resulting objects, component fields and references with what the files should give. Tests
 * address objects by slash-separated paths and compare references by address, so a reference to an
 * equal object in another copy does not pass. The failing files run through one parameterised
 * test, which expects a single error line and an empty scene. The last tests copy templates and
 * live objects with Instantiate and check which references move to the copy.
 */
#include "engine/scene/scene_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/probe.h"
#include "support/world_fixture.h"

using engine::GameObject;
using test::Probe;

namespace {

struct SceneFileTest : ::testing::Test {
    // The world reads its assets from this folder, so paths such as "scenes/main.json" in the
    // tests are relative to it.
    test::WorldFixture world{false, std::string(IDLETOWER_TEST_FIXTURES) + "/scene_assets"};

    // The files name components by registered name, so Probe must be registered before a test
    // loads anything.
    SceneFileTest() { world->Types().Register<Probe>("Probe"); }

    // Finds an object by path: the part before the first slash names a root and the rest is looked
    // up below it. For "canvas/list/first" that is the root "canvas" and then Find("list/first").
    // Without a slash the whole path is the root's name.
    GameObject& Object(std::string_view path) {
        const std::size_t slash = path.find('/');
        GameObject* root = world->ActiveScene().FindRoot(path.substr(0, slash));
        GameObject* found =
            root && slash != std::string_view::npos ? root->Find(path.substr(slash + 1)) : root;
        EXPECT_TRUE(found) << path;
        return *found;
    }
    Probe& ProbeAt(std::string_view path) { return *Object(path).GetComponent<Probe>(); }
};

}  // namespace

TEST_F(SceneFileTest, LoadsObjectsFieldsReferencesAndNestedTemplates) {
    ASSERT_TRUE(engine::LoadSceneFile(*world, "scenes/main.json"));
    // Counts entries of every level, so even a warning during a good load fails the test.
    EXPECT_EQ(world.log->Entries().size(), 0u);

    Probe& canvas = ProbeAt("canvas");
    EXPECT_EQ(canvas.Count, 7);
    EXPECT_EQ(canvas.Speed, 2.5f);
    EXPECT_TRUE(canvas.Enabled);
    EXPECT_EQ(canvas.Title, "主页");
    EXPECT_EQ(canvas.Feeling, test::Mood::Cheerful);
    EXPECT_EQ(canvas.Offset, (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(canvas.Tint, (engine::Color{1, 0.5f, 0, 0.25f}));
    // The scene's own object points at a child that comes from a template, so the template has to
    // be expanded before this path can resolve.
    EXPECT_EQ(canvas.Target.Get(), &Object("canvas/list/first/label"));
    EXPECT_EQ(canvas.Partner.Get(), &ProbeAt("canvas/list/first"));
    EXPECT_THAT(canvas.Steps, ::testing::ElementsAre(3, 1, 2));
    ASSERT_EQ(canvas.Points.size(), 3u);
    EXPECT_EQ(canvas.Points[0].Get(), &Object("canvas"));
    // An empty reference keeps its place in the list; if it were dropped, "services" would move
    // from index 2 to index 1.
    EXPECT_FALSE(canvas.Points[1]);
    EXPECT_EQ(canvas.Points[2].Get(), &Object("services"));
    EXPECT_EQ(canvas.Prize.Gold, 12.5f);
    EXPECT_EQ(canvas.Prize.Label, "金币");
    // The notes are compared byte for byte, with the UTF-8 text and the final line break included.
    EXPECT_EQ(std::string(canvas.Notes.Bytes().begin(), canvas.Notes.Bytes().end()),
              "hello=你好\n");
    ASSERT_TRUE(canvas.Row.data);
    EXPECT_TRUE(canvas.targetBoundAtAwake) << "Awake runs once the whole tree is bound";

    // Each use of a template has its own copy, references inside pointing into that copy.
    for (const char* row : {"canvas/list/first", "canvas/list/second"}) {
        Probe& probe = ProbeAt(row);
        EXPECT_EQ(probe.Target.Get(), &Object(std::string(row) + "/label"));
        EXPECT_EQ(probe.Partner.Get(), &ProbeAt(std::string(row) + "/badge"));
        EXPECT_EQ(ProbeAt(std::string(row) + "/badge").Title, "icon");
    }
    EXPECT_EQ(Object("canvas/list/first").Transform().localPosition, (engine::Vector3{0, 100, 0}));
    EXPECT_EQ(Object("canvas/list/first").Transform().size, (engine::Vector2{600, 80}));
    EXPECT_FALSE(Object("canvas/list/second").ActiveSelf());
    // The loop above has already checked this row's references, so an inactive object is fully
    // bound even though its Awake has not run.
    EXPECT_FALSE(ProbeAt("canvas/list/second").HasAwoken()) << "inactive objects wait";
    // "canvas" refers to "services" and "services" refers back to "canvas". Neither order of
    // reading the roots would let both resolve at once, so references can be bound only when both
    // objects exist.
    EXPECT_EQ(ProbeAt("services").Target.Get(), &Object("canvas"));
}

TEST_F(SceneFileTest, ATemplateUseAddsAndOverridesInTheUsingFilesTerms) {
    ASSERT_TRUE(engine::LoadSceneFile(*world, "scenes/extended_uses.json"));
    EXPECT_EQ(world.log->Entries().size(), 0u);

    // The root's Probe is the template's, with the use's fields over it; its references are
    // paths of the using file.
    GameObject& row = Object("canvas/row");
    // The use's Probe fields are merged into the template's Probe. Adding them as a new component
    // would give a count of 2.
    EXPECT_EQ(row.ComponentCount(), 1u);
    EXPECT_EQ(ProbeAt("canvas/row").Title, "own");
    // This child is reached by a path that starts at the using file's root "canvas", not at the
    // root of the template.
    EXPECT_EQ(ProbeAt("canvas/row").Target.Get(), &Object("canvas/row/extra"));
    EXPECT_EQ(ProbeAt("canvas/row").Partner.Get(), &ProbeAt("canvas/row/badge"));
    EXPECT_EQ(Object("canvas/row/extra").Transform().localPosition, (engine::Vector3{5, 6, 0}));

    Probe& badge = ProbeAt("canvas/row/badge");
    // Title keeps the template's value while Count takes the use's, so an override replaces the
    // fields it names and leaves the others alone.
    EXPECT_EQ(badge.Title, "icon");
    EXPECT_EQ(badge.Count, 9);
    EXPECT_EQ(Object("canvas/row/badge").Transform().localPosition, (engine::Vector3{1, 2, 0}));
    EXPECT_TRUE(Object("canvas/row/badge").Find("dot"));
    EXPECT_FALSE(Object("canvas/row/label").ActiveSelf());
}

TEST_F(SceneFileTest, ASceneFileCanBeARegisteredScene) {
    engine::RegisterSceneFile(*world, "main", "scenes/main.json");
    world->LoadScene("main");
    // The roots are counted after a step, so the test does not depend on whether LoadScene acts at
    // once or at the next step.
    world.Step();
    EXPECT_EQ(world->ActiveScene().RootCount(), 2u);
}

// One failing scene file and a piece of the message it must produce. The full line is not
// compared, only that it contains this piece and the file's path.
struct BadFile {
    const char* file;
    const char* fragment;

    // GoogleTest finds this function through the type's namespace and uses it to show the
    // parameter. Without it a failing case would be printed as raw bytes.
    friend void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.file; }
};

// Takes the world, the registered Probe and the lookup helpers from SceneFileTest and adds the
// parameter.
class SceneFileErrors : public SceneFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SceneFileErrors, LoadNothingAndSayWhereInOneLine) {
    const std::string file = std::string("scenes/") + GetParam().file;
    EXPECT_FALSE(engine::LoadSceneFile(*world, file));
    // Must be an ASSERT, because the next line reads entry 0 and there would be none if nothing
    // had been logged.
    ASSERT_EQ(world.log->Entries().size(), 1u);
    const std::string& line = world.log->Entries()[0].text;
    EXPECT_EQ(world.log->Entries()[0].level, engine::LogLevel::Error);
    EXPECT_THAT(line, ::testing::HasSubstr(file));
    EXPECT_THAT(line, ::testing::HasSubstr(GetParam().fragment));
    // Also holds for files that fail late, such as one whose reference does not resolve: objects
    // made before the error must not stay in the scene.
    EXPECT_EQ(world->ActiveScene().RootCount(), 0u);
    // Runs a step after the failed load, so anything left half built would have its chance to
    // misbehave here.
    world.Step();
}

// A number outside the field's range gives the same message as a value of the wrong type.
// "missing.json" covers an absent scene file, while "bad_template.json" exists and names an absent
// template; in that case too the line must contain the scene file's path.
INSTANTIATE_TEST_SUITE_P(
    Files, SceneFileErrors,
    ::testing::Values(BadFile{"bad_unknown_type.json", "a: unknown component type \"Nope\""},
                      BadFile{"bad_unknown_field.json", "a, Probe: unknown field \"Colour\""},
                      BadFile{"bad_wrong_type.json", "field \"Count\" must be a whole number"},
                      BadFile{"bad_out_of_range.json", "field \"Count\" must be a whole number"},
                      BadFile{"bad_path.json", "path \"a/c\" does not resolve"},
                      BadFile{"bad_component_missing.json", "has no component of the field's type"},
                      BadFile{"bad_template.json",
                              "template \"prefabs/none.json\": file not found"},
                      BadFile{"bad_json.json", "not valid JSON"},
                      BadFile{"bad_key.json", "unknown key \"colour\""},
                      BadFile{"bad_asset_path.json", "not a path inside the assets folder"},
                      BadFile{"bad_part.json", "the template has no object \"nope\""},
                      BadFile{"missing.json", "file not found"}));

TEST_F(SceneFileTest, CopiesOfATemplateAreAwakeAndSeparate) {
    auto& parent = world->CreateObject("parent");
    const engine::PrefabAsset row{"prefabs/row.json", {}};
    GameObject* first = engine::Instantiate(*world, row, &parent);
    GameObject* second = engine::Instantiate(*world, row, &parent);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(parent.ChildCount(), 2u);
    // No step has run since the copy was made, so Instantiate itself must have woken it.
    EXPECT_TRUE(first->GetComponent<Probe>()->HasAwoken());
    // Each copy's Target must be its own label. If the copies shared one target, at least one of
    // these two lines would fail.
    EXPECT_EQ(first->GetComponent<Probe>()->Target.Get(), first->Find("label"));
    EXPECT_EQ(second->GetComponent<Probe>()->Target.Get(), second->Find("label"));

    EXPECT_EQ(engine::Instantiate(*world, engine::PrefabAsset{"prefabs/none.json", {}}, &parent),
              nullptr);
    // Counts errors over the whole test: the missing template gives one, and the two good copies
    // gave none.
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 1);
}

TEST_F(SceneFileTest, ACopyOfALiveObjectRemapsInsideReferencesAndKeepsOutsideOnes) {
    ASSERT_TRUE(engine::LoadSceneFile(*world, "scenes/main.json"));
    GameObject& canvas = Object("canvas");
    // Changed after loading, so the copy can show this title only if it is taken from the live
    // object and not read from the file again.
    ProbeAt("canvas").Title = "changed at run time";
    GameObject* copy = engine::Instantiate(canvas, nullptr);
    ASSERT_TRUE(copy);
    // With no parent given, the copy becomes a root: "canvas", "services" and the copy make three.
    ASSERT_EQ(world->ActiveScene().RootCount(), 3u);

    Probe& copied = *copy->GetComponent<Probe>();
    EXPECT_EQ(copied.Title, "changed at run time");
    EXPECT_EQ(copied.Count, 7);
    EXPECT_EQ(copied.Prize.Label, "金币");
    EXPECT_THAT(copied.Steps, ::testing::ElementsAre(3, 1, 2));
    EXPECT_EQ(copied.Target.Get(), copy->Find("list/first/label"));
    EXPECT_EQ(copied.Partner.Get(), copy->Find("list/first")->GetComponent<Probe>());
    // In the original this reference points at the copied object itself, so the top of the copied
    // tree must be remapped as well as the objects below it.
    EXPECT_EQ(copied.Points[0].Get(), copy);
    EXPECT_EQ(copied.Points[2].Get(), &Object("services")) << "outside references stay";
    EXPECT_TRUE(copied.targetBoundAtAwake);
    EXPECT_FALSE(copy->Find("list/second")->ActiveSelf());
    // Rows share a name; the copy's references still find the right one.
    GameObject* copiedFirst = copy->Find("list/first");
    EXPECT_EQ(copiedFirst->GetComponent<Probe>()->Target.Get(), copiedFirst->Find("label"));
}

TEST_F(SceneFileTest, CopyingAnUnregisteredComponentFailsCleanly) {
    // Local to this test and never registered, so the copy has no type description to work from.
    class Unlisted : public engine::Component {};
    auto& object = world->CreateObject("object");
    object.AddComponent<Unlisted>();
    EXPECT_EQ(engine::Instantiate(object, nullptr), nullptr);
    EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Error, "has no registered type"), 1);
    // Only the original is left; the failed copy must not leave a partly built object among the
    // roots.
    EXPECT_EQ(world->ActiveScene().RootCount(), 1u);
}
