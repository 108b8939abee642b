#pragma once

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"

namespace loom::ui::test {

// An engine on a hand-stepped clock with the sample package added.
struct UIFixtureBase {
    Engine engine{loom::ManualClockOptions()};
    UIRoot* root = nullptr;
    UIFixtureBase() {
        UIPackage::SetContentRoot(QUILLMOOR_TEST_DATA);
        root = UIRoot::inst();
    }
    void Frames(int frames, double dt = 0.1) { engine.RunFrames(frames, dt); }
};

}  // namespace loom::ui::test
