/*
 * Checks which UI packages PackageManager loads and unloads when one is asked for, both directly
 * and through view changes, and that the shipped packages can be found in the content catalogue.
 * Asking for one package can bring a list of companions, and removing it walks such a list in
 * order. The screen tests use the real package documents through ScreenTest, while the catalogue
 * test reads the source tree and needs no engine.
 */
#include <filesystem>

#include "ScreenTestFixture.h"
#include "core/settings/PackageConst.h"

using namespace Quillmoor;
using E = EViewLogicID;

namespace {
class PackageManagerTest : public test::ScreenTest {
protected:
    PackageManagerTest() { StartScreens(); }
};
}  // namespace

TEST_F(PackageManagerTest, HomeSpaceBringsItsCompanionsAndTakesThemAway) {
    const char* companions[] = {"EquipWeaponPanel", "MailBox", "ShopPack", "Shop", "Inventory", "HomeSpace"};
    // Establishes that starting the screens has not loaded these already, so the later checks
    // measure the view change.
    for (auto* p : companions) EXPECT_FALSE(Loaded(p)) << p;
    ViewHelper::ChangeView(E::HomeSpace);
    for (auto* p : companions) EXPECT_TRUE(Loaded(p)) << p;
    ViewHelper::AddPopup(E::Shop);  // its package came with the home space
    EXPECT_TRUE(UIService::viewManager()->GetViewLogic(E::Shop)->IsCreated());
    hub->Publish(RemoveAllViewsEvent{false});
    for (auto* p : companions) EXPECT_FALSE(Loaded(p)) << p << " (MailBox too: the list names it)";
    EXPECT_TRUE(Loaded("GenericPopUp"));
}

TEST_F(PackageManagerTest, CommonAndSubPackagesAreLeftAloneAndOthersComeAndGo) {
    // The start has loaded this package, so it must be removed first for the refused AddPackage to
    // be visible.
    loom::ui::UIPackage::RemovePackage("GenericPopUp");
    PackageManager::AddPackage("GenericPopUp");
    EXPECT_FALSE(Loaded("GenericPopUp")) << "a common package comes only from the start list";
    PackageManager::AddPackage("Shop");
    // Shop is a sub package: a direct request does nothing, and it arrives with an owner such as
    // the home space.
    EXPECT_FALSE(Loaded("Shop"));
    PackageManager::AddPackage("GameSettingsV2");
    for (auto* p : {"Tutorial", "GameSettings", "GameSettingsV2", "Control"}) EXPECT_TRUE(Loaded(p)) << p;
    PackageManager::RemovePackage("GameSettingsV2");
    for (auto* p : {"Tutorial", "GameSettings", "GameSettingsV2", "Control"}) EXPECT_FALSE(Loaded(p)) << p;
    PackageManager::LateInitCommonFairyPackages();
    for (auto* p : {"Chat", "FriendList", "HomeSideMenu"}) EXPECT_TRUE(Loaded(p)) << p;
    // The map selection's team room brings the friend list and leaves it for the home space.
    loom::ui::UIPackage::RemovePackage("FriendList");
    // FriendList was removed just above, so finding it afterwards proves that MapSelection brought
    // it.
    PackageManager::AddPackage("MapSelection");
    for (auto* p : {"FriendList", "MapSelection"}) EXPECT_TRUE(Loaded(p)) << p;
    PackageManager::RemovePackage("MapSelection");
    EXPECT_FALSE(Loaded("MapSelection"));
    EXPECT_TRUE(Loaded("FriendList"));
}

TEST_F(PackageManagerTest, AFailedRemovalStopsTheListAndIsLogged) {
    PackageManager::AddPackage("Game");
    // Removing a package that is not loaded fails, which gives the list a failure in its middle:
    // GameSettings comes before Campaign and Game after it.
    loom::ui::UIPackage::RemovePackage("Campaign");  // the second of the list is gone already
    loom::ScopedLogCapture log;
    PackageManager::RemovePackage("Game");
    EXPECT_FALSE(Loaded("GameSettings"));
    EXPECT_TRUE(Loaded("Game")) << "the packages after the failure stay";
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error,
                              "RemovePackage error: Game. See following exception log for more info"));
    // Two entries are logged: an error naming the package asked for, and an exception naming the
    // one that failed.
    EXPECT_TRUE(log->Contains(loom::LogLevel::Exception, "Campaign"));
}

// A package that is not the application's own is read through the content
// catalogue once the content system takes over; one shipped without an entry
// would fail to open in the real game.
TEST(ShippedPackages, EveryBundlePackageHasACatalogueEntry) {
    const std::filesystem::path content = std::filesystem::path(QUILLMOOR_SOURCE_DIR) / "content";
    std::ifstream in(content / "catalog.json");
    std::stringstream catalogue;
    // If the catalogue cannot be read the text stays empty, and each package that needs an entry
    // is then reported.
    catalogue << in.rdbuf();
    for (const auto& entry : std::filesystem::directory_iterator(content / "ui")) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        if (Settings::PackageConst::IsLocalPackage(name)) continue;
        // For Shop this gives "ui/Shop/Shop.json" with its quotes, which tie the match to a whole
        // JSON string and not to part of a longer path.
        const std::string key = "\"ui/" + name + "/" + name + ".json\"";
        EXPECT_NE(catalogue.str().find(key), std::string::npos) << name << " has no catalogue entry";
    }
}
