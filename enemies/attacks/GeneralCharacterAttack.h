#pragma once
// The training dummy's switches: its tree shows or hides the feet collider
// that blocks movement and the hit box that takes hits (every peer follows
// the networked flags), and brings the dummy back at full health.

#include <string_view>

#include "enemies/attacks/CharacterAttack.h"
#include "platform/net/Networked.h"

namespace loom {
class GameObject;
}

namespace Quillmoor::Enemies {

class GeneralCharacterAttack final : public CharacterAttack {
public:
    LOOM_COMPONENT(GeneralCharacterAttack)

    struct ActionName {
        static constexpr const char* SHOW_FEET_COLLIDER = "ShowFeetCollider";
        static constexpr const char* HIDE_FEET_COLLIDER = "HideFeetCollider";
        static constexpr const char* NETWORK_HIDE_FEET_COLLIDER = "NetworkHideFeetCollider";
        static constexpr const char* SHOW_HIT_BOX = "ShowHitBox";
        static constexpr const char* HIDE_HIT_BOX = "HideHitBox";
        static constexpr const char* NETWORK_HIDE_HIT_BOX = "NetworkHideHitBox";
        static constexpr const char* RESPAWN_DUMMY = "RespawnDummy";
    };
    struct Variables {
        static constexpr const char* SHOW_ON_GROUND = "ShowOnGround";
    };

    GeneralCharacterAttack();

    // Editor references: the objects holding the feet collider and the hit box.
    loom::GameObject* _feetCollider = nullptr;
    loom::GameObject* _hitBoxObject = nullptr;

    void OnValidate() const override;
    void Server_InvokeAction(std::string_view actionName) override;

    // For editor-bound events.
    void ShowFeetCollider() { _showFeetCollider = true; }
    void HideFeetCollider() { _showFeetCollider = false; }
    void NetworkHideFeetCollider() { _showFeetCollider = false; }
    void ShowHitBox() { _showHitBox = true; }
    void HideHitBox() { _showHitBox = false; }
    void NetworkHideHitBox() { _showHitBox = false; }
    // Full health again, and the tree's "ShowOnGround" on.
    void RespawnDummy();
    // This peer only, without networking.
    void ToggleFeetCollider(bool enabled);
    void ToggleHitBox(bool enabled);

private:
    loom::net::Networked<bool> _showFeetCollider{this, "_showFeetCollider"};
    loom::net::Networked<bool> _showHitBox{this, "_showHitBox"};
};

}  // namespace Quillmoor::Enemies
