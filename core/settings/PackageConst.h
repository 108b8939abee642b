/*
 * Sorts user-interface packages into three fixed lists and answers, for a package name, whether it
 * is on one of them. The three Is...Package functions pass their own list to the shared Contains
 * search, so they follow the same matching rule. The lists are independent and may overlap, so a
 * yes from one function says nothing about the other two. Everything is constexpr, which lets the
 * questions be answered at compile time and leaves no state to set up.
 */
#pragma once
// The user-interface package lists of the per-screen package handling.
// Membership is exact and case-sensitive.

#include <array>
#include <string_view>

namespace Quillmoor::Settings::PackageConst {

// Shared by many screens; the per-screen handling neither adds nor removes them.
inline constexpr std::array<std::string_view, 15> commonPackages = {"Common",
                                                                    "GenericPopUp",
                                                                    "GenericAnnouncementTicker",
                                                                    "GenericItemInfo",
                                                                    "GenericToast",
                                                                    "FriendList",
                                                                    "News",
                                                                    "HomeSideMenu",
                                                                    "CommonResource",
                                                                    "Chat",
                                                                    "Loading",
                                                                    "MailBox",
                                                                    "Achievement",
                                                                    "Leaderboard",
                                                                    "UseItemPopup"};

// Loaded from the application's own resources instead of the content bundles.
inline constexpr std::array<std::string_view, 36> isLocalPackages = {"Init",
                                                                     "Backpack",
                                                                     "BossCutscene",
                                                                     "Common",
                                                                     "CommonResource",
                                                                     "Campaign",
                                                                     "GenericPopUp",
                                                                     "GenericAnnouncementTicker",
                                                                     "GenericItemInfo",
                                                                     "GenericToast",
                                                                     "Loading",
                                                                     "TeleportTransition",
                                                                     "Login",
                                                                     "News",
                                                                     "GameSettings",
                                                                     "MissionStart",
                                                                     "MissionComplete",
                                                                     "LootPage",
                                                                     "ResultPanel",
                                                                     "Game",
                                                                     "Dialog",
                                                                     "Control",
                                                                     "GameTutorial",
                                                                     "TutorialRewardClaim",
                                                                     "LoadingDefault",
                                                                     "LoadingGame",
                                                                     "LoadingSableBean",
                                                                     "LoadingHomeSpace",
                                                                     "OnboardingTutorial",
                                                                     "MailBox",
                                                                     "Achievement",
                                                                     "Leaderboard",
                                                                     "EnquiryForm",
                                                                     "LoadingMatchMaking",
                                                                     "UseItemPopup",
                                                                     "MissionSelection"};

// Loaded together with another screen's packages, never on their own.
inline constexpr std::array<std::string_view, 4> subPackages = {"EquipWeaponPanel", "GameSettings",
                                                                "Inventory", "Shop"};

// N is deduced from the array, so lists of 4, 15 and 36 names share this one search. An array's
// declared size has to move with its entries: too many names fail to compile, while too few leave
// empty views at the end, and an empty name would then be found.
template <size_t N>
constexpr bool Contains(const std::array<std::string_view, N>& list, std::string_view name) {
    // A linear scan that stops at the first match, so a name listed twice would do no harm and the
    // order of entries affects only the number of comparisons. Whole names are compared: "Load"
    // does not match "Loading".
    for (std::string_view p : list)
        if (p == name) return true;
    // Reached for a name that is not listed, including an empty one, since the lists hold no empty
    // entry.
    return false;
}
// Being common does not imply being local: "Chat" and "FriendList" are common but not in
// isLocalPackages, while "Common" and "News" are in both.
constexpr bool IsCommonPackage(std::string_view name) {
    return Contains(commonPackages, name);
}
// Tells where a package is loaded from, so adding or removing a name in the list changes its
// source. "Login" is local without being common, and "Shop" is neither.
constexpr bool IsLocalPackage(std::string_view name) {
    return Contains(isLocalPackages, name);
}
// A sub package can also be local: "GameSettings" is on both lists, whereas "Inventory", "Shop"
// and "EquipWeaponPanel" are on this one alone.
constexpr bool IsSubPackage(std::string_view name) {
    return Contains(subPackages, name);
}

}  // namespace Quillmoor::Settings::PackageConst
