#pragma once
// The stage of the equip-weapon scene: the player's chosen cat as a full
// networked model on its rarity stage, holding the weapon the equip-weapon
// screen is about, filmed by its own camera. The screen drives it through
// hub events: the chosen cat (spawned once, later only its look, stage and
// weapon change; an unchanged look is neither reloaded nor animated), the
// main page and the select-character page (the model and the camera move
// over half a second). Guns play their equip sound, and on the main page the
// shown weapon fires a volley of harmless shots. The model goes with the
// scene.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

namespace loom {
class GameObject;
class Transform;
namespace net {
class NetworkObject;
}
namespace render {
class Camera;
}
}  // namespace loom

namespace Quillmoor {

class BaseWeaponSO;
class IMessageHub;
struct PlayerMirelDisplayData;
struct UpdateMirelInEquipWeaponPanelEvent;

namespace Weapons {
class AgentWeaponController;
}

// The panel's own event: no part of the game publishes it; the panel's
// operation of the same name is called directly.
struct ShowCharacterSelectionEffectEvent {
    bool IsShow = false;
    explicit ShowCharacterSelectionEffectEvent(bool isShow) : IsShow(isShow) {}
};

namespace Home {

class IsoCatDisplay;

// The networked cat model the stage spawns.
inline constexpr const char* kEquipWeaponMirelTemplate = "Home/EquipWeaponMirel";
// The harmless shot its shown gun fires.
inline constexpr const char* kEquipWeaponFakeShotTemplate = "Home/EquipWeaponFakeShot";
inline constexpr const char* kEquipWeaponSceneName = "Scenes/Additive/EquipWeaponPanelAdditiveScene";
inline constexpr const char* kGunEquipSound = "Play_01000_Combat_GunEquip01";

class CharacterPanel final : public loom::Component {
public:
    LOOM_COMPONENT(CharacterPanel)

    static constexpr float kMoveSeconds = 0.5f;

    // Scene values.
    loom::Handle<loom::GameObject> _characterSelectionEffect;
    loom::Handle<loom::Transform> _mirelCamera;
    loom::Vector3 _cameraPositionInMainPage;
    loom::Vector3 _cameraPositionInCharacterSelectPage;
    std::string _mirel = kEquipWeaponMirelTemplate;
    loom::Handle<loom::Transform> _MirelSpawnParent;
    loom::Vector3 _catDisplayPositionInMainPage;
    loom::Vector3 _catDisplayPositionInCharacterSelectPage;

    void DisplayWeapon(int32_t weaponID);
    void ShowCharacterSelectionEffectEvent(bool isShow);

    loom::net::NetworkObject* currentMirel() const { return _currentMirel.Get(); }
    IsoCatDisplay* currentMirelDisplay() const { return _currentMirelDisplay.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static IMessageHub* Hub();
    void OnUpdateMirelInEquipWeaponPanelEvent(const UpdateMirelInEquipWeaponPanelEvent& e);
    void OnUpdateEquipWeaponMainPageEvent();
    void OnUpdateSelectCharacterPageEvent();
    void DisplayMirel(std::shared_ptr<PlayerMirelDisplayData> displayData);
    void PlayEquipWeaponSFX(const BaseWeaponSO* weaponSO);
    void Network_TryToggleActiveWeapon(bool isEnabled);
    Weapons::AgentWeaponController* WeaponController() const;

    loom::Handle<loom::net::NetworkObject> _currentMirel;
    loom::Handle<IsoCatDisplay> _currentMirelDisplay;
    TokenList _tokenList;
};

// Registers the stage's cat model and the equip-weapon scene (the stage, its
// camera and positions); safe to call more than once.
void RegisterEquipWeaponScene();

}  // namespace Home
}  // namespace Quillmoor
