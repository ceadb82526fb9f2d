// The fault-injecting front of a game server lives with the game's exploration runs
// (app/explore/fault_server.h); the tests know it under their own namespace.
#pragma once

#include "app/explore/fault_server.h"

namespace test {

using app::Fault;
using app::FaultPlan;
using app::FaultServer;

}  // namespace test
