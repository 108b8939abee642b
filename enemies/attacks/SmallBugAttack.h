/*
 * Declares an attack driven from two sides: the enemy's tree calls in by name through the Server_
 * overrides, and hits on the bug arrive through IHitboxCallback. The bite keeps its progress in
 * one networked tick and two networked flags, while the hug is held as a player reference plus the
 * guid of the buff on that player. Members marked _server_ and _local_ are plain fields that this
 * class does not replicate, so only the _network_ ones can tell other peers what is going on.
 */
#pragma once
// The small bug: a bite on the nearest target after its anticipation, the
// lunge values its tree's lunge task reads, and the face hug — the bug jumps
// on a player's head and clings there, drawn above the player and carried
// along, while the face-hug buff does the harm. A hit on the bug, its death,
// the player's death or the buff ending by itself lets go.

#include <cstdint>
#include <string>
#include <string_view>

#include "agents/CharacterBehaviorUtilities.h"
#include "combat/hits/HitboxCallbacks.h"
#include "core/data/BuffDefinitions.h"
#include "enemies/attacks/AttackSupport.h"
#include "enemies/attacks/CharacterAttack.h"
#include "platform/engine/Guid.h"
#include "platform/engine/Signal.h"
#include "platform/net/Networked.h"

namespace loom {
// Only pointers to these types appear in the class, so forward declarations are enough; code that
// calls into them needs their own headers.
class GameObject;
class Transform;
}  // namespace loom
namespace loom::net {
class NetworkTransform;
}
namespace loom::render {
class SortingGroup;
}

namespace Quillmoor::Enemies {

class CharacterMovement;

class SmallBugAttack final : public CharacterAttack, public Core::Projectiles::IHitboxCallback {
public:
    LOOM_COMPONENT(SmallBugAttack)

    struct ActionName {
        // The text is what has to match the name passed in, not the constant: FACE_HUG may be
        // renamed freely, but "FaceHug" must stay equal to what the tree sends.
        static constexpr const char* BASIC_MELEE = "BasicMelee";
        static constexpr const char* FACE_HUG = "FaceHug";
        static constexpr const char* FADE_OUT = "FadeOut";
        static constexpr const char* DISABLE_FEET_COLLIDER = "DisableFeetCollider";
    };
    struct BoolName {
        // Kept apart from ActionName because these names go to Server_CheckBool, which answers a
        // question instead of starting something.
        static constexpr const char* IS_FACE_HUGGING = "IsFaceHugging";
        static constexpr const char* CAN_FACE_HUG = "CanFaceHug";
    };
    struct StringName {
        static constexpr const char* GENERAL_QUEST_ID = "GeneralQuestId";
    };
    struct Variables {
        // Names of variables in the tree. A changed string here needs the same change in the tree
        // asset.
        static constexpr const char* ATTACK_START_UP = "AttackStartUp";
        static constexpr const char* ATTACK_INTERVAL = "AttackInterval";
        static constexpr const char* ATTACK_RANGE = "AttackRange";
        static constexpr const char* LUNGE_DAMAGE = "LungeDamage";
        static constexpr const char* LUNGE_SPEED = "LungeSpeed";
        static constexpr const char* LUNGE_DISTANCE = "LungeDistance";
    };
    struct AnimationEvent {
        static constexpr const char* BASIC_MELEE_EVENT = "BasicMeleeEvent";
        static constexpr const char* ENTER_FACE_HUG_EVENT = "EnterFaceHugEvent";
        static constexpr const char* EXIT_FACE_HUG_EVENT = "ExitFaceHugEvent";
    };
    static constexpr float FACE_HUG_COOLDOWN = 5.0f;
    static constexpr const char* HUG_SORTING_LAYER = "Character";
    static constexpr int HUG_SORTING_ORDER = 10;

    SmallBugAttack();

    // Editor references.
    std::string _basicAttackEventName;
    // Lifts by 0.15 on y only; x and z stay at zero.
    loom::Vector3 _faceHugPositionOffset{0.0f, 0.15f, 0.0f};
    Agents::FindAgentCondition _findAgentCondition;
    CharacterMovement* _characterMovement = nullptr;
    loom::physics::Collider2D* _feetCollider = nullptr;
    loom::net::NetworkTransform* _networkTransform = nullptr;
    loom::Transform* _interpolationTarget = nullptr;
    loom::Transform* _displayGroup = nullptr;
    loom::render::SortingGroup* _propDisplaySortingGroup = nullptr;
    loom::GameObject* _groundDisplay = nullptr;
    // Pointer to const: the buff's definition is shared data that this class reads but cannot
    // change through it.
    const BuffData* _faceHugBuffData = nullptr;

    // On every peer when the clung-to player changes (null at the end).
    loom::Signal<Agents::Agent*> Local_OnFaceHugTarget;

    void OnValidate() const override;
    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;
    void OnDespawned() override;

    void Server_InvokeAction(std::string_view actionName) override;
    bool Server_CheckBool(std::string_view boolName) override;
    std::string Server_CheckString(std::string_view stringName) override;

    void OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) override;
    // Leaving a hitbox has no effect; only entering one counts.
    void OnExitHitbox(Core::Projectiles::IProjectileActionData&) override {}

    Agents::Agent* FaceHugTarget() const;
    // Reads the networked value, so peers other than the server can use it too.
    loom::Guid FaceHugBuffGuid() const { return _network_faceHugBuffGuid.Get(); }
    // Returns a plain server-side field that starts at 0 and is not replicated by this class, so
    // the number means nothing on a peer that never set it.
    int32_t MeleeDamage() const { return _server_meleeDamage; }
    int32_t AnticipationTicks() const { return _server_anticipateBasicMeleeTicks; }

protected:
    bool RequiresAttackData() const override { return true; }

private:
    void Server_StartBasicMelee();
    void Server_LandBasicMelee();
    void Server_TryFaceHug();
    // Takes the face-hug buff off the player; the next tick's check lets go.
    void Network_RemoveFaceHugBuff();
    void Local_OnFaceHugTargetChanged();
    void Local_StartFaceHug(Agents::Agent& target);
    void Local_EndFaceHug();
    Agents::AgentList& TargetAgents();

    loom::net::Networked<int32_t> _network_basicMeleeAttackTick{this, "_network_basicMeleeAttackTick"};
    loom::net::Networked<bool> _network_startBasicMelee{this, "_network_startBasicMelee"};
    loom::net::Networked<bool> _network_basicMeleeAttacked{this, "_network_basicMeleeAttacked"};
    // A network reference and not a pointer, because an address from one process means nothing in
    // another.
    loom::net::Networked<loom::net::NetworkBehaviourRef<Agents::Agent>> _network_faceHugTargetAgent{
        this, "_network_faceHugTargetAgent"};
    loom::net::Networked<loom::Guid> _network_faceHugBuffGuid{this, "_network_faceHugBuffGuid"};

    int32_t _server_meleeDamage = 0;
    EAttribute _server_meleeDamageAttribute = EAttribute::Strength;
    int32_t _server_anticipateBasicMeleeTicks = 0;
    float _server_faceHugCooldownTick = 0.0f;
    // Layer and order belong together: both have to be put back to restore how the prop was drawn
    // before the hug.
    std::string _local_propDefaultSortingLayerName;
    int _local_propDefaultSortingOrder = 0;
    bool _local_isShowingHug = false;
    DeathSubscription _deathSubscription;
    // TargetAgents() returns a reference, which cannot be null; a list owned by the component
    // lives long enough to be returned when there is no other.
    Agents::AgentList _noTargets;
};

}  // namespace Quillmoor::Enemies
