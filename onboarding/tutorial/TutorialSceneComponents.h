#pragma once
// Small scene components of the tutorials: the equipment stand of the first
// map's outfit lesson, the warrior figure that reports the player stepping
// onto it and off it, and the guard that keeps engine buttons still while the
// pointer is over the user interface.
//
// Main thread only.

#include "platform/engine/AssetRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/physics/Collision2D.h"

namespace loom {
class GameObject;
}
namespace loom::physics {
class Collider2D;
}
namespace loom::render {
class Button;
}
namespace Quillmoor {
class CatCharacterSO;
class BaseWeaponSO;
}  // namespace Quillmoor
namespace Quillmoor::Agents {
class SimpleInteractUI;
}
namespace Quillmoor::Home {
class PlayerMirelData;
class IsoCatDisplay;
}  // namespace Quillmoor::Home

namespace Quillmoor {

// Whether a collider entering a tutorial trigger is the player's feet and,
// when the trigger has a collider, that collider touches the entering
// object's layer.
bool IsPlayerFeetOnTrigger(const loom::physics::Collider2D* trigger, const loom::physics::Collider2D* other);

// The outfit lesson's stand: walking onto it pauses the game and offers its
// one weapon; choosing it dresses the local player in the stand's cat hero,
// gives the weapon and tells the tutorial quest "Common" "EquipOutfit".
class TutorialEquipWeaponOutfit final : public loom::Component, public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(TutorialEquipWeaponOutfit)
    static void Reflect(loom::Fields<TutorialEquipWeaponOutfit>& f) {
        f.Add("_catSO", &TutorialEquipWeaponOutfit::_catReference)
            .Add("_weaponSO", &TutorialEquipWeaponOutfit::_weaponReference);
    }
    const CatCharacterSO* _catSO = nullptr;
    const BaseWeaponSO* _weaponSO = nullptr;
    loom::physics::Collider2D* _collider2D = nullptr;
    // The document's cat hero and weapon, taken when the stand wakes unless
    // set in code.
    loom::AssetRef<CatCharacterSO> _catReference;
    loom::AssetRef<BaseWeaponSO> _weaponReference;

    void Deactivate();
    void ShowWeaponOptionPanel();
    void EquipOutfitAndWeapon();
    void OnTriggerEnter2D(loom::physics::Collider2D* other) override;

protected:
    // A stand made from a document takes the collider on its own object.
    void Awake() override;
};

// A cat hero figure in the scene.
class TutorialWarrior final : public loom::Component, public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(TutorialWarrior)
    Home::PlayerMirelData* _playerMirelData = nullptr;
    Home::IsoCatDisplay* _isoCatDisplay = nullptr;
    loom::physics::Collider2D* _collider2D = nullptr;  // optional
    const CatCharacterSO* _catCharacterSO = nullptr;
    loom::GameObject* _vfxParent = nullptr;  // optional

    void Activate();
    void Deactivate();
    void OnTriggerEnter2D(loom::physics::Collider2D* other) override;
    void OnTriggerExit2D(loom::physics::Collider2D* other) override;

protected:
    void Start() override;
};

// Engine buttons react only while the pointer is not over the user interface.
class CheckEngineButtonClickable final : public loom::Component {
public:
    LOOM_COMPONENT(CheckEngineButtonClickable)
    loom::render::Button* Button = nullptr;                // optional
    Agents::SimpleInteractUI* SimpleInteractUI = nullptr;  // optional

protected:
    void Update() override;
};

}  // namespace Quillmoor
