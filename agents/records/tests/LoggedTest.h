#pragma once
// A test with an engine and the game's logger, so that what the records log
// can be checked.

#include <gtest/gtest.h>

#include <memory>

#include "core/services/Logger.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Quillmoor::testing {

class LoggedTest : public ::testing::Test {
protected:
    LoggedTest()
        : engine([] {
              loom::EngineOptions o;
              o.clock = std::make_unique<loom::ManualClock>();
              return o;
          }()) {
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
    }
    loom::Engine engine;
    loom::ScopedLogCapture log;
};

}  // namespace Quillmoor::testing
