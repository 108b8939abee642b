// The main of every test program. Each process gets a device data folder of
// its own (QUILLMOOR_DATA_DIR): the game keeps its saves, preferences and
// content caches there, and ctest runs the cases of one program side by side,
// each in a process of its own, which must not see each other's device.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "platform/testing/TempFolder.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::optional<loom::TempFolder> device;
    if (!GTEST_FLAG_GET(list_tests)) {
        device.emplace("quillmoor-device");
        ::setenv("QUILLMOOR_DATA_DIR", device->string().c_str(), 1);
    }
    return RUN_ALL_TESTS();
}
