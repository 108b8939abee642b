/*
 * Expands a screen's name into the packages it needs and adds or removes them in list order.
 * AddPackage and RemovePackage get their lists from AddList and RemoveList, and AddUIPackage then
 * decides for each name whether it is read from the local folder or through the bundle loader. The
 * loader and the hand-written class registrations are shared state that outlives the calls.
 * SetBundleLoadFunc has to come before the first package that is not local, since such a package
 * is otherwise logged and skipped.
 */
#include "core/ui/PackageManager.h"

#include <exception>
#include <vector>

#include "core/settings/Const.h"
#include "core/settings/PackageConst.h"
#include "generated/ui/UIBindings.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

namespace PackageConst = Settings::PackageConst;
namespace Const = Settings::Const;

namespace {

loom::ui::UIPackage::LoadFunc& BundleLoad() {
    static loom::ui::UIPackage::LoadFunc load;
    return load;
}

// Kept after they have run, because each UIBinding runs the whole list again.
std::vector<std::function<void()>>& ComponentClasses() {
    static std::vector<std::function<void()>> registrations;
    return registrations;
}

// Companions stand before the package that uses them. "Init" gives LoadingDefault, then Init; off
// mobile, GameSettingsV2 is followed by Control.
std::vector<std::string> AddList(const std::string& name) {
    if (name == "Init") return {"LoadingDefault", "Init"};
    if (name == "GameSettingsV2") {
        std::vector<std::string> list{"Tutorial", "GameSettings", "GameSettingsV2"};
        if (!Const::IsMobile) list.push_back("Control");
        return list;
    }
    // The friend list is a common package; the home space's panels need it even before its late start.
    if (name == "HomeSpace")
        return {"FriendList", "EquipWeaponPanel", "MailBox", "ShopPack", "Shop", "Inventory", "HomeSpace"};
    if (name == "Game") return {"GameSettings", "Campaign", "Game"};
    // The team room shows the friend list and its search panel.
    if (name == "MapSelection") return {"FriendList", "MapSelection"};
    return {name};
}

// Where no case differs, removal mirrors the add list: "Game" takes out GameSettings, Campaign and
// Game.
std::vector<std::string> RemoveList(const std::string& name) {
    if (name == "HomeSpace")
        return {"HomeSpace", "EquipWeaponPanel", "MailBox", "ShopPack", "Shop", "Inventory"};
    // The friend list stays: the home space shows it too.
    if (name == "MapSelection") return {"MapSelection"};
    return AddList(name);
}

}  // namespace

void PackageManager::SetBundleLoadFunc(loom::ui::UIPackage::LoadFunc load) {
    BundleLoad() = std::move(load);
}

void PackageManager::UIBinding() {
    static const char* kStart[] = {"Common",
                                   "CommonResource",
                                   "Campaign",
                                   "Init",
                                   "GenericPopUp",
                                   "GenericAnnouncementTicker",
                                   "UseItemPopup",
                                   "GenericToast",
                                   "News",
                                   "Loading",
                                   "Backpack",
                                   "MissionStart",
                                   "ResultPanel",
                                   "Dialog",
                                   "GameTutorial",
                                   "TutorialRewardClaim",
                                   "TeleportTransition",
                                   "Achievement",
                                   "EnquiryForm",
                                   "Leaderboard"};
    for (auto* name : kStart) AddUIPackage(name);
    BindAllUIPackages();
    // Hand-written classes register after the generated ones so that theirs is the registration
    // that counts for the same item.
    for (auto& registration : ComponentClasses()) registration();
}

void PackageManager::AddComponentClasses(std::function<void()> registration) {
    // An empty function would throw when called, here or in a later UIBinding.
    if (!registration) return;
    registration();
    ComponentClasses().push_back(std::move(registration));
}

void PackageManager::AddUIPackage(const std::string& name) {
    if (PackageConst::IsLocalPackage(name)) {
        loom::ui::UIPackage::AddPackage(std::string(LocalPackageFolder) + "/" + name + "/" + name);
        return;
    }
    if (!BundleLoad()) {
        loom::Log::Error("PackageManager.AddUIPackage: no content-bundle loader for " + name);
        return;
    }
    // The bundle address has no folder in front: "Shop" is asked for as "Shop/Shop", while a local
    // package of that name would be "ui/Shop/Shop".
    loom::ui::UIPackage::AddPackage(name + "/" + name, BundleLoad());
}

void PackageManager::AddPackage(const std::string& name) {
    // Only the requested name is tested, not the members of its list, so FriendList still comes in
    // with HomeSpace although asking for it by itself does nothing here.
    if (PackageConst::IsCommonPackage(name) || PackageConst::IsSubPackage(name)) return;
    for (auto& p : AddList(name)) AddUIPackage(p);
}

void PackageManager::RemovePackage(const std::string& name) {
    if (PackageConst::IsCommonPackage(name) || PackageConst::IsSubPackage(name)) return;
    // If MailBox throws while HomeSpace is removed, HomeSpace and EquipWeaponPanel are already
    // gone and ShopPack, Shop and Inventory stay loaded.
    try {
        for (auto& p : RemoveList(name)) loom::ui::UIPackage::RemovePackage(p);
    } catch (const std::exception& e) {
        loom::Log::Error("RemovePackage error: " + name + ". See following exception log for more info");
        loom::Log::Exception(e);
    }
}

void PackageManager::LateInitCommonFairyPackages() {
    // Goes straight to AddUIPackage because AddPackage turns common packages away.
    for (auto* name : {"Chat", "FriendList", "HomeSideMenu"}) AddUIPackage(name);
}

}  // namespace Quillmoor
