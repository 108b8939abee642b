#pragma once
// Hub events of the loadout screens and the home-space scene that shows the
// cat beside them.

#include <functional>
#include <optional>
#include <vector>

#include "core/data/GearLevelUpRequirement.h"
#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"

namespace Quillmoor {

class CreateGameParameters;

// Opens (or, with IsOpen false, tells the station to unload) the
// equip-weapon panel.
struct OpenEquipWeaponPanelEvent {
    QM_EVENT(OpenEquipWeaponPanelEvent);
    bool IsOpen = false;
    std::shared_ptr<::Quillmoor::CreateGameParameters> CreateGameParameters;
    std::optional<ViewInfo> ExtraViewInfo;
    std::function<void()> OnEquipWeaponPanelLoaded;

    OpenEquipWeaponPanelEvent& WithMultiplayerGameMode() {
        if (!ExtraViewInfo) ExtraViewInfo.emplace();
        (*ExtraViewInfo)["IsMultiplayer"] = true;
        return *this;
    }
    OpenEquipWeaponPanelEvent& WithOnLoadedCallback(std::function<void()> callback) {
        OnEquipWeaponPanelLoaded = std::move(callback);
        return *this;
    }
};

// The panel's scene shows the current cat.
struct UpdateMirelInEquipWeaponPanelEvent {
    QM_EVENT(UpdateMirelInEquipWeaponPanelEvent);
    bool IsMissionMode = false;
};
struct UpdateEquipWeaponMainPageEvent {
    QM_EVENT(UpdateEquipWeaponMainPageEvent);
};
struct UpdateEquipWeaponSelectCharacterPageEvent {
    QM_EVENT(UpdateEquipWeaponSelectCharacterPageEvent);
};

// Entry k is the cost from level-from-0 k to k + 1.
struct FetchGearLevelUpRequirementsSuccessEvent {
    QM_EVENT(FetchGearLevelUpRequirementsSuccessEvent);
    std::vector<GearLevelUpRequirement> GearLevelUpRequirements;
};
struct UpgradeWeaponAnimationCompletedEvent {
    QM_EVENT(UpgradeWeaponAnimationCompletedEvent);
};

}  // namespace Quillmoor
