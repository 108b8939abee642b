// The release configuration of the store choice: compiled without the
// development tools, the build carries no test store.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

// The build's sources of the store choice, compiled here as a release build
// compiles them.
#undef QUILLMOOR_DEVELOPMENT_TOOLS
#include "shop/store/LocalTestStore.cpp"
#include "shop/store/PlatformStore.cpp"

#include "backend/records/Json.h"

namespace Quillmoor::Store {
// Compiles only while the header declares no test store in this configuration.
struct LocalTestStore {};
}  // namespace Quillmoor::Store

TEST(ReleaseStore, AReleaseBuildHasNoTestStoreAndTheReleasePresetSwitchesTheToolsOff) {
    EXPECT_EQ(Quillmoor::IAPManager::MakePlatformStore(R"({"localPrices":{"a":"1"}})"), nullptr);
    std::ifstream file(std::string(QUILLMOOR_SOURCE_DIR) + "/CMakePresets.json");
    std::stringstream text;
    text << file.rdbuf();
    const auto presets = Quillmoor::Json::parse(text.str());
    bool found = false;
    for (const auto& preset : presets.at("configurePresets")) {
        if (preset.value("name", "") != "release") continue;
        found = true;
        EXPECT_EQ(preset.at("cacheVariables").value("QUILLMOOR_DEVELOPMENT_TOOLS", ""), "OFF");
    }
    EXPECT_TRUE(found);
}
