// A World for tests: a manual clock, the log captured instead of printed, a data folder of its
// own that goes with it, and frames stepped with chosen lengths.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "support/scratch_folder.h"

namespace test {

struct WorldFixture {
    explicit WorldFixture(bool developmentRun = false, std::filesystem::path assetsFolder = {}) {
        auto manual = std::make_unique<engine::ManualClock>();
        clock = manual.get();
        engine::WorldSettings settings;
        settings.developmentRun = developmentRun;
        settings.logToStderr = false;
        settings.dataFolder = data.Path();
        settings.assetsFolder = std::move(assetsFolder);
        world = std::make_unique<engine::World>(std::move(settings), std::move(manual));
        log = &world->GetLog().AddSink<engine::CaptureLogSink>();
    }

    void Step(double seconds = 1.0 / 60) {
        clock->Advance(seconds);
        world->Step();
    }

    void Steps(int frames, double seconds = 1.0 / 60) {
        for (int i = 0; i < frames; ++i) {
            Step(seconds);
        }
    }

    engine::World& operator*() { return *world; }
    engine::World* operator->() { return world.get(); }

    ScratchFolder data;
    engine::ManualClock* clock = nullptr;
    std::unique_ptr<engine::World> world;
    engine::CaptureLogSink* log = nullptr;
};

}  // namespace test
