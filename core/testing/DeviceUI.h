#pragma once
// The UI driver of one device's stage in a test that plays several devices
// (platform/engine/testing/Devices.h). Clicks run the device's callbacks, so
// drive it inside that device's `Enter` scope.

#include <cstddef>

#include "platform/engine/testing/Devices.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor::testing {

inline loom::ui::UIDriver DeviceUI(loom::testing::Devices& devices, size_t index) {
    auto in = devices.Enter(index);
    return loom::ui::UIDriver(loom::ui::UIRoot::inst());
}

}  // namespace Quillmoor::testing
