/*
 * Checks how many particles a ParticleSystem holds, where they are and when it stops playing, as
 * simulated time moves on. Each test sets the emission fields, calls Play and then steps the world
 * by chosen frame lengths. Play already creates the particles due at time zero, so counts are
 * checked before the first step too. The expected values come from exact motion formulas, which is
 * why the result may not depend on how time is cut into frames.
 */
#include "engine/animation/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/world_fixture.h"

using engine::Vector3;

namespace {

struct ParticleSystemTest : ::testing::Test {
    test::WorldFixture world;
    engine::ParticleSystem& particles =
        world->CreateObject("Sparks").AddComponent<engine::ParticleSystem>();

    std::size_t Count() const { return particles.Particles().size(); }
};

// Compares by component with a small tolerance, since directions and positions come from rounded
// float arithmetic.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

}  // namespace

TEST_F(ParticleSystemTest, BurstFliesFallsAndEnds) {
    particles.Duration = 0;
    particles.EmissionCount = 4;
    particles.Lifetime = 1;
    particles.Speed = 10;
    particles.Gravity = {0, -20, 0};
    particles.Play();
    ASSERT_EQ(Count(), 4u);  // all due at once
    // Speed 10 at 45 degrees has equal parts along both axes: 10 / sqrt(2), about 7.07.
    const float h = 10 / std::sqrt(2.0f);
    // Four even shares of a ring around "up": -45, 45, 135 and 225 degrees.
    const Vector3 starts[] = {{h, -h, 0}, {h, h, 0}, {-h, h, 0}, {-h, -h, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        ExpectNear(particles.Particles()[i].velocity, starts[i]);
        EXPECT_EQ(particles.Particles()[i].life, 1);
    }
    world.Step(0.5);
    ASSERT_EQ(Count(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& p = particles.Particles()[i];
        // Gravity adds g * t * t / 2 = -20 * 0.25 / 2 = -2.5 to the height. Adding the new
        // velocity times the frame length would give -5 instead, so this pins down the exact
        // formula.
        ExpectNear(p.position, starts[i] * 0.5f + Vector3{0, -2.5f, 0});
        // The velocity gains g * t = -20 * 0.5 = -10.
        ExpectNear(p.velocity, starts[i] + Vector3{0, -10, 0});
        EXPECT_EQ(p.life, 0.5f);
    }
    EXPECT_TRUE(particles.IsPlaying());
    // Life is now used up exactly, and a particle with no life left is removed in that same frame.
    world.Step(0.5);
    EXPECT_EQ(Count(), 0u);
    EXPECT_FALSE(particles.IsPlaying());
}

TEST_F(ParticleSystemTest, EmitsEvenlyOverTheDurationThenEnds) {
    particles.Duration = 1;
    particles.EmissionCount = 4;  // born at 0, 0.25, 0.5, 0.75
    particles.Lifetime = 0.5;
    particles.Spread = 0;
    particles.Play();
    ASSERT_EQ(Count(), 1u);
    ExpectNear(particles.Particles()[0].velocity, {0, 100, 0});  // straight up, the default
    // Each particle lives half a second. At 0.25 those born at 0 and 0.25 are alive; at 0.5 the
    // first has just ended and a third is born; at 0.75 the last two are left; at 1.0 only the one
    // from 0.75; at 1.25 none.
    for (const std::size_t alive : {2u, 2u, 2u, 1u, 0u}) {
        world.Step(0.25);
        EXPECT_EQ(Count(), alive) << world->GetTime().GameTime();
        EXPECT_EQ(particles.IsPlaying(), alive > 0);
    }
}

TEST_F(ParticleSystemTest, SameParticlesWhateverTheFrameLengths) {
    particles.Loop = true;
    particles.Lifetime = 0.35f;
    particles.Gravity = {0, -50, 0};
    particles.Play();
    // Eight frames of 0.125 add up to the same second that the other world takes in one frame.
    world.Steps(8, 0.125);
    const std::vector<engine::Particle> smooth = particles.Particles();

    test::WorldFixture other;
    auto& same = other->CreateObject("Sparks").AddComponent<engine::ParticleSystem>();
    same.Loop = true;
    same.Lifetime = 0.35f;
    same.Gravity = {0, -50, 0};
    same.Play();
    other.Step(1);
    ASSERT_EQ(same.Particles().size(), smooth.size());
    // Comparing by index also requires both runs to keep the particles in the same order.
    for (std::size_t i = 0; i < smooth.size(); ++i) {
        ExpectNear(same.Particles()[i].position, smooth[i].position);
        EXPECT_NEAR(same.Particles()[i].life, smooth[i].life, 1e-5);
    }
}

TEST_F(ParticleSystemTest, LoopRunsUntilStopAndLongFramesSkipWhatIsOver) {
    particles.Loop = true;
    particles.Duration = 1;
    particles.EmissionCount = 4;
    particles.Lifetime = 0.6f;
    particles.Play();
    world.Step(3600);
    // Only the births of the last 0.6 seconds are alive: 3599.5, 3599.75 and 3600.
    ASSERT_EQ(Count(), 3u);
    // The oldest comes first: born at 3599.5, it has lived 0.5 of its 0.6 seconds.
    EXPECT_NEAR(particles.Particles()[0].life, 0.1f, 1e-5);
    EXPECT_TRUE(particles.IsPlaying());
    particles.Stop();
    EXPECT_EQ(Count(), 0u);
    EXPECT_FALSE(particles.IsPlaying());
}

TEST_F(ParticleSystemTest, AHugeBurstIsCapped) {
    particles.Duration = 0;
    particles.EmissionCount = 2'000'000'000;
    particles.Play();
    // The limit applies to what is alive at once, however many births are due.
    EXPECT_EQ(Count(), 4096u);
    world.Step(1);
    EXPECT_FALSE(particles.IsPlaying());
}
