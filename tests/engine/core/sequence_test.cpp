#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/world_fixture.h"

using ::testing::ElementsAre;

namespace {

// A component whose sequences note what happened, with the frame number.
class Runner : public engine::Component {
  public:
    std::vector<std::string> notes;

    void Note(const std::string& what) {
        notes.push_back(what + "@" + std::to_string(GetTime().FrameCount()));
    }

    engine::Sequence Frames() {
        Note("begin");
        co_await engine::NextFrame{};
        Note("next");
        co_await engine::EndOfFrame{};
        Note("end");
        co_await engine::EndOfFrame{};
        Note("end again");
    }

    engine::Sequence Wait(float seconds) {
        co_await engine::Seconds{seconds};
        Note("waited");
    }

    engine::Sequence Forever(std::string name) {
        for (;;) {
            Note(name);
            co_await engine::NextFrame{};
        }
    }

    engine::Sequence Inner() {
        Note("inner");
        co_await engine::NextFrame{};
        Note("inner done");
    }

    engine::Sequence Outer() {
        co_await Inner();
        Note("outer done");
    }

    engine::Sequence StopsItself() {
        Note("before");
        StopSequence("self");
        Note("rest of step");
        co_await engine::NextFrame{};
        Note("never");
    }

    engine::Sequence Throws() {
        co_await engine::NextFrame{};
        throw std::runtime_error("broken");
    }

  protected:
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }
};

struct SequenceTest : ::testing::Test {
    test::WorldFixture world;
    Runner& runner = world->CreateObject("runner").AddComponent<Runner>();
};

}  // namespace

TEST_F(SequenceTest, FrameAndEndOfFrameWaits) {
    world.Step();  // frame 1
    runner.notes.clear();
    runner.StartSequence(runner.Frames());
    world.Steps(2);
    EXPECT_THAT(runner.notes, ElementsAre("begin@1", "update@2", "next@2", "late@2", "end@2",
                                          "update@3", "late@3", "end again@3"));
}

TEST_F(SequenceTest, SecondsFollowGameTime) {
    runner.StartSequence(runner.Wait(0.5f));
    world.Step(0.25);
    world.Step(0.125);
    EXPECT_TRUE(runner.IsSequenceRunning({}));
    EXPECT_EQ(runner.notes.back(), "late@2");
    world.Step(0.125);
    EXPECT_EQ(runner.notes[runner.notes.size() - 2], "waited@3");

    world->GetTime().SetTimeScale(0.5f);
    runner.notes.clear();
    runner.StartSequence(runner.Wait(1));
    world.Step(1.5);
    world.Step(0.5);
    EXPECT_EQ(std::count(runner.notes.begin(), runner.notes.end(), "waited@5"), 1)
        << "two seconds at half speed are one second of game time";
}

TEST_F(SequenceTest, WaitUntilGoesOnAtOnceOrInTheFrameItHolds) {
    bool open = true;
    auto gate = [&]() -> engine::Sequence {
        co_await engine::WaitUntil{[&] { return open; }};
        runner.Note("through");
    };
    runner.StartSequence(gate());
    EXPECT_EQ(runner.notes.back(), "through@0");
    open = false;
    runner.StartSequence(gate());
    world.Step();
    open = true;
    world.Step();
    EXPECT_EQ(runner.notes[runner.notes.size() - 2], "through@2");
}

TEST_F(SequenceTest, AWaitWhoseConditionOwnsStateReleasesItOnce) {
    auto gate = std::make_shared<bool>(false);
    auto wait = [&](std::shared_ptr<bool> open) -> engine::Sequence {
        const engine::WaitUntil opened{[open] { return *open; }};
        co_await opened;
        runner.Note("opened");
    };
    runner.StartSequence(wait(gate));
    world.Step();
    *gate = true;
    world.Step();
    EXPECT_EQ(runner.notes[runner.notes.size() - 2], "opened@2");
    EXPECT_EQ(gate.use_count(), 1) << "the sequence's copies are gone";
}

TEST_F(SequenceTest, NestedSequencesRunInsideTheirCaller) {
    runner.StartSequence("outer", runner.Outer());
    EXPECT_TRUE(runner.IsSequenceRunning("outer"));
    world.Step();
    EXPECT_THAT(runner.notes,
                ElementsAre("inner@0", "update@1", "inner done@1", "outer done@1", "late@1"));
    EXPECT_FALSE(runner.IsSequenceRunning("outer"));
}

TEST_F(SequenceTest, StopByNameStopsOnlyThatName) {
    runner.StartSequence("a", runner.Forever("a"));
    runner.StartSequence("b", runner.Forever("b"));
    world.Step();
    runner.StopSequence("a");
    runner.notes.clear();
    world.Step();
    EXPECT_THAT(runner.notes, ElementsAre("update@2", "b@2", "late@2"));
    runner.StopAllSequences();
    EXPECT_EQ(world->Sequences().RunningCount(), 0);
}

TEST_F(SequenceTest, StoppingItselfFinishesTheCurrentStep) {
    runner.StartSequence("self", runner.StopsItself());
    world.Steps(2);
    EXPECT_THAT(runner.notes, ElementsAre("before@0", "rest of step@0", "update@1", "late@1",
                                          "update@2", "late@2"));
}

TEST_F(SequenceTest, SequencesEndWithTheirOwner) {
    runner.StartSequence("a", runner.Forever("a"));
    runner.StartSequence(runner.Outer());
    world->Destroy(runner.Owner());
    world.Step();
    EXPECT_EQ(world->Sequences().RunningCount(), 0);
}

TEST_F(SequenceTest, AFailingSequenceIsLoggedAndEnds) {
    runner.StartSequence("bad", runner.Throws());
    world.Step();
    EXPECT_EQ(world.log->Count(engine::LogLevel::Error, "sequence \"bad\" failed: broken"), 1);
    EXPECT_FALSE(runner.IsSequenceRunning("bad"));
}
