/*
 * Maps the tree's action names to two networked flags, whose change handlers switch the matching
 * objects on or off. Respawning takes another path: it writes the agent's health and a tree
 * variable directly.
 */
#include "enemies/attacks/GeneralCharacterAttack.h"

#include "core/services/Logger.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor::Enemies {

GeneralCharacterAttack::GeneralCharacterAttack() {
    // The objects keep their editor state until the first change.
    _showFeetCollider.OnChanged([this](bool, bool shown) { ToggleFeetCollider(shown); });
    _showHitBox.OnChanged([this](bool, bool shown) { ToggleHitBox(shown); });
}

// Only reports; the toggles below skip an object that is not assigned.
void GeneralCharacterAttack::OnValidate() const {
    CharacterAttack::OnValidate();
    if (!_feetCollider) Logger::LogError("GeneralCharacterAttack: the feet collider object is not assigned!");
    if (!_hitBoxObject) Logger::LogError("GeneralCharacterAttack: the hit box object is not assigned!");
}

// The plain and the "Network" hide names lead to the same flag write. An unknown name is ignored
// without an error line.
void GeneralCharacterAttack::Server_InvokeAction(std::string_view actionName) {
    if (actionName == ActionName::SHOW_FEET_COLLIDER) {
        ShowFeetCollider();
    } else if (actionName == ActionName::HIDE_FEET_COLLIDER ||
               actionName == ActionName::NETWORK_HIDE_FEET_COLLIDER) {
        HideFeetCollider();
    } else if (actionName == ActionName::SHOW_HIT_BOX) {
        ShowHitBox();
    } else if (actionName == ActionName::HIDE_HIT_BOX || actionName == ActionName::NETWORK_HIDE_HIT_BOX) {
        HideHitBox();
    } else if (actionName == ActionName::RESPAWN_DUMMY) {
        RespawnDummy();
    }
}

// Health and the tree variable are handled independently, so an agent without one still gets the
// other. The collider and hit box flags are left as they are; showing them again takes their own
// actions.
void GeneralCharacterAttack::RespawnDummy() {
    CharacterAgent* agent = Agent();
    if (!agent) return;
    if (Agents::IHealth* health = agent->GetHealth()) health->Network_SetCurrentHP(health->RuntimeMaxHP());
    Agents::ICharacterBehavior* behavior = nullptr;
    if (agent->TryGetCharacterBehavior(behavior))
        behavior->Server_TrySetBoolVariable(Variables::SHOW_ON_GROUND, true);
}

// A direct call leaves the networked flag alone, so this peer's object may differ from the flag
// until the next change arrives.
void GeneralCharacterAttack::ToggleFeetCollider(bool enabled) {
    if (_feetCollider) _feetCollider->SetActive(enabled);
}

void GeneralCharacterAttack::ToggleHitBox(bool enabled) {
    if (_hitBoxObject) _hitBoxObject->SetActive(enabled);
}

}  // namespace Quillmoor::Enemies
