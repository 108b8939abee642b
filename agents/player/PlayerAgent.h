#pragma once
// The networked cat a human player drives, one per player, spawned with that
// player as input authority in the home space, the social hub and missions.
// It is the hub of the player's parts: on spawn it builds the cat's stat
// block and character skill, takes the weapons and hit points of the scene's
// source (local profile, hub entry or the room player's record), wires its
// parts in a fixed order and announces itself; each tick it brackets the
// humanoid behaviours with an early and a late step; each frame it samples
// local input and the pause and ping keys. In a mission it follows changes
// of the room player's record and writes the agent's state back at the end.
//
// Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agents/Agent.h"
#include "agents/IPlayerAgent.h"
#include "agents/player/Humanoid.h"
#include "agents/player/LocalAimDirectionInput.h"
#include "agents/player/Move.h"
#include "agents/player/PlayerAgentInput.h"
#include "agents/player/PlayerControllers.h"
#include "agents/player/PlayerHealth.h"
#include "agents/player/PlayerKnockback.h"
#include "agents/player/PlayerStateRecord.h"
#include "agents/records/AgentStat.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/SessionEvents.h"
#include "core/wiring/RequiredLink.h"
#include "net/NetworkChangeMapService.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Color.h"
#include "platform/engine/EngineLocal.h"
#include "platform/net/Networked.h"
#include "platform/net/RunnerCallbacks.h"

namespace Quillmoor {
class CatCharacterSO;
}
namespace Quillmoor::Networking {
class RoomPlayer;
}

namespace loom::physics {
class Rigidbody2D;
}
namespace loom::render {
class Text;
}
namespace loom::dialogue {
class MessageSystem;
}

namespace Quillmoor::Agents {

class FactionMember;
class Move;
class Shoot;
class SwitchGun;
class UseItem;
class Revive;
class Interact;
class CollectResource;
class PlayerInteractController;
class PlayerPickupController;
class IWeaponTriggerController;
class ISkillInputController;
class IFruitInventory;
class MoveBehavior;
class AgentMultiplierService;
class RigidbodyMoveBody;

class PlayerAgent : public Agent, public IPlayerAgent, public Networking::ILocalPlayerAgent {
public:
    LOOM_COMPONENT(PlayerAgent)

    // The signed-in player as the home space and the social hub use it: the
    // names, the selected cat (null: none selected) with its six stats, and
    // the current weapon set's first mission weapon and secondary weapon.
    struct LocalPlayerData {
        std::string displayName;
        std::string username;
        const CatCharacterSO* cat = nullptr;
        int32_t strength = 0, tech = 0, occult = 0, agility = 0, vitality = 0, resilience = 0;
        GearChoice primaryWeapon;
        GearChoice augmentSkillWeapon;
    };
    // The social hub's entry of a player.
    struct HubPlayerEntry {
        std::string Name;
        std::string Username;
        PlayerStateNetworkData PlayerState;
    };
    // Installed by the layers that own them; unset reads as "none".
    static inline Wiring::RequiredLink<std::optional<LocalPlayerData>()> localPlayerData{
        "PlayerAgent::localPlayerData", Wiring::Road::Device};
    static inline std::function<std::optional<HubPlayerEntry>(loom::net::PlayerRef)> hubPlayerEntry;
    // The cat definition of an id; the agent data manager's when unset.
    static inline std::function<const CatCharacterSO*(int32_t)> findCatCharacter;

    // A name tag: its text, and whether it takes the local player's colour.
    struct NameTag {
        std::string text;
        bool localColor = false;
    };

    PlayerAgent();
    ~PlayerAgent() override;

    // Scene set-up (the template's references). Unset ones are taken from
    // the object's components before the spawn.
    void SetControllers(IAgentWeaponController* weapons, IAgentSkillController* skills,
                        IAgentGearController* gear, IPlayerBeingRevivedController* beingRevived,
                        IAgentRevivingOthersController* revivingOthers);
    void SetRuntimeStatService(IRuntimeStatService* service) { _runtimeStatService = service; }
    void SetCatDisplay(ICatDisplay* display) { _catDisplay = display; }
    // Builds Move (first of the early-tick group) and the knockback over
    // the object's body, which the object's NetworkRigidbody2D keeps.
    void EnableMovement(loom::physics::Rigidbody2D* body);
    Agents::Move* Move() const { return _move.get(); }
    // Builds the action behaviours into the humanoid's groups; call after
    // EnableMovement and after the dash has attached, before the spawn.
    // UseItem runs in the per-frame group (it reads this device's own
    // controls and inventory, so it acts on the player's device only);
    // CollectResource, Interact (over the object's interact controller,
    // when it has one), Revive and SwitchGun follow Move and the dash in the
    // early-tick group; Shoot alone holds the late-tick group, after
    // everything else of the tick.
    void EnableActions();
    // The trigger and skill input of the weapon and skill layers. Unset, the
    // agent takes those its object carries when it spawns.
    void SetActionControllers(IWeaponTriggerController* weapons, ISkillInputController* skills) {
        _weaponTrigger = weapons;
        _skillInput = skills;
    }
    IWeaponTriggerController* WeaponTrigger() const { return _weaponTrigger; }
    ISkillInputController* SkillInput() const { return _skillInput; }
    // This device's fruit inventory as item use reads it; the inventory
    // layer installs it.
    static inline loom::DeviceValue<IFruitInventory*> localFruitInventory;
    Agents::UseItem* UseItemBehavior() const { return _useItem.get(); }
    // The speed and damage-reduction multipliers (networked behaviours of
    // the object); unset reads as 1.
    void SetMultiplierServices(AgentMultiplierService* speed, AgentMultiplierService* damageReduction) {
        _speedMultiplierService = speed;
        _damageReductionMultiplierService = damageReduction;
    }

    // This device's controls as the input authority samples them once per
    // rendered frame; false while there are none.
    using ControlsSource = std::function<bool(PlayerInputState&)>;
    static inline loom::DeviceValue<ControlsSource> localControls;
    void SetFactionMember(Agents::FactionMember* member) { _factionMember = member; }

    // Run by the spawner's before-spawn callback, on the state authority.
    void OnBeforeSpawned();

    void InitCatCharacterStatAndSkill(const CatCharacterSO* cat, int32_t strength, int32_t tech,
                                      int32_t occult, int32_t agility, int32_t vitality, int32_t resilience);
    void InitCatCharacterStatAndSkill(const CatCharacterSO* cat) {
        InitCatCharacterStatAndSkill(cat, 0, 0, 0, 0, 0, 0);
    }
    void InitWeaponAndGearComponentsFromCurrentWeaponSet();
    void Local_ForceUpdatePlayerUI();
    // ILocalPlayerAgent: the agent's hit points and weapons into its room
    // player's record (a mission only).
    void Local_UpdateRoomPlayerPlayerStateData() override;
    // The mission-start screen's choice, on the local room player.
    static void UpdateCharacterStatAndWeapon(const CatCharacterSO* cat, int32_t valorLevel, int32_t strength,
                                             int32_t tech, int32_t occult, int32_t agility, int32_t vitality,
                                             int32_t resilience, uint16_t primaryWeaponID,
                                             uint16_t augmentSkillWeaponID, uint8_t primaryWeaponLevel,
                                             uint8_t augmentSkillWeaponLevel);

    // The components' networked parts into the words. Ticks do it by
    // themselves; a change the state authority makes outside a tick (a
    // record change, a late hub entry) is stored with this, or the next tick
    // starts from the words without it.
    void SaveNetworkState();

    // Record changes during a mission (every peer).
    void OnPlayerStateNetworkDataChangedEvent(const PlayerStateNetworkData& newRecord,
                                              const PlayerStateNetworkData& oldRecord);

    // Components.
    Agents::Humanoid& Humanoid() { return humanoid; }
    // Appends a behaviour another layer builds (the emote control) to the
    // per-frame group; the agent keeps it for its life.
    void AddLocalBehavior(std::unique_ptr<Agents::HumanoidBehavior> behavior) {
        if (!behavior) return;
        humanoid.behaviorDict.push_back({behavior->Type(), behavior.get()});
        _addedBehaviors.push_back(std::move(behavior));
    }
    PlayerAgentInput& Input() { return playerAgentInput; }
    Agents::PlayerHealth& PlayerHealth() { return playerHealth; }
    Agents::PlayerKnockback* PlayerKnockback() const { return _ownedKnockback.get(); }
    Agents::FactionMember* FactionMember() const { return _factionMember; }
    IAgentWeaponController* WeaponController() const { return _weaponController; }
    IAgentSkillController* SkillController() const { return _skillController; }
    IAgentGearController* GearController() const { return _gearController; }
    IAgentRevivingOthersController* RevivingOthersController() const { return _revivingOthersController; }
    Agents::CatCharacterStat* CatCharacterStat() const { return _catCharacterStat; }
    const std::string& Username() const { return _username; }
    const std::string& Displayname() const { return _displayname; }
    const NameTag& MainNameTag() const { return _mainNameTag; }
    const NameTag& MinimapNameTag() const { return _minimapNameTag; }
    // The chat bubble over the cat: the public line last received for this
    // player's user name, shown by the bubble's animator ("Display").
    void ReceivedMessage(const std::string& message);
    const std::string& ChatBubbleText() const { return _chatBubbleText; }
    // The template's bubble: its animator and its text label (either may be
    // missing, as on a dedicated server's stand-in).
    void SetChatBubble(loom::animation::Animator* animator, loom::render::Text* content);
    void SetChatBubbleAnimator(loom::animation::Animator* animator) { _chatBubbleAnimator = animator; }
    bool GameSceneOnlyUIsShown() const { return _gameSceneOnlyUIsShown; }
    bool IsViewingPing() const { return _isViewingPing; }
    // The input authority's aim (null elsewhere) and what it asks of the
    // weapons, skills and auto-aim, which their subsystems install.
    LocalAimDirectionInput* AimDirectionInput() const { return _localAimDirectionInput.get(); }
    static inline std::function<LocalAimDirectionInput::Queries(PlayerAgent&)> aimQueries;
    // The installed queries, with the nearest-hostile and quadrant queries
    // filled from the object's auto-aim when they leave them unset.
    LocalAimDirectionInput::Queries AimQueries();

    // A hit through the damage formula: the instigator's faction picks the
    // map's friendly-fire or enemy scaling, the gear's defence, the cat's
    // negation and the damage-reduction multipliers apply. Runs on every
    // peer that simulates the agent.
    void Network_DealDamage(const DamageRecords::Hit& hit);
    // The bar above the agent (presentation; none on a dedicated server).
    void SetHealthBar(IHealthBar* bar) { _healthBar = bar; }
    // Editor switches for testing: never die; log every hit's figures.
    bool DEBUG_CANNOT_DIE = false;
    bool DEBUG_DEAL_DAMAGE = false;

    // Damage instigator.
    loom::net::PlayerRef PlayerRef() const { return inputAuthority(); }
    uint32_t ObjectID() const;
    const Core::Projectiles::IAttackStatGetter* AttackStat() const;

    // Agent.
    IRuntimeStatService* RuntimeStat() const override { return _runtimeStatService; }
    IHealth* GetHealth() override;

    // IPlayerAgent.
    void Network_DisableHumanoidBehaviors(EDisableHumanoidBehaviorSource source,
                                          const std::vector<EHumanoidBehaviorType>& behaviors) override;
    void Network_EnableHumanoidBehaviors(EDisableHumanoidBehaviorSource source,
                                         const std::vector<EHumanoidBehaviorType>& behaviors) override;
    void Local_DisableHumanoidBehaviors(ELocalDisableHumanoidBehaviorSource source,
                                        const std::vector<EHumanoidBehaviorType>& behaviors) override;
    void Local_EnableHumanoidBehaviors(ELocalDisableHumanoidBehaviorSource source,
                                       const std::vector<EHumanoidBehaviorType>& behaviors) override;
    void Move_StopAndSetKinematic(EDisableDynamicRigidbodySource source) override;
    void Move_SetDynamic(EDisableDynamicRigidbodySource source) override;
    void PlayerHealth_Network_Revive() override;
    void SkillController_Network_ResetAllSkillCooldownAndStack() override;
    bool Pickup_IsHoldingItem() const override;
    float Pickup_HeldItemSlowFactor() const override { return 1.0f; }
    void Pickup_Server_DropHeldItem() override;
    void Weapons_AddDisableSource(uint8_t source) override;
    void Weapons_RemoveDisableSource(uint8_t source) override;
    ICatDisplay* CatDisplay() override { return _catDisplay; }
    IAgentBeingRevivedController* BeingRevivedController() override { return _beingRevivedController; }

    // The per-frame keys: whether pause and view-ping are down this frame.
    void Local_HandleFrameKeys(bool pausePressed, bool viewPingPressed);
    // The dialogue and quest system's messages on this device, which hear
    // "EnterZone" and "ExitZone" from sender "Player" with the zone's name;
    // the narrative layer installs it.
    static inline loom::DeviceValue<loom::dialogue::MessageSystem*> zoneMessages;
    // Where the zone messages go while none is installed above: the device's
    // dialogue system, which the narrative layer finds.
    static inline std::function<loom::dialogue::MessageSystem*()> findZoneMessages;
    // `zoneMessages`, else what `findZoneMessages` finds; null for neither.
    static loom::dialogue::MessageSystem* ZoneMessages() {
        if (loom::dialogue::MessageSystem* installed = zoneMessages.Get()) return installed;
        return findZoneMessages ? findZoneMessages() : nullptr;
    }
    // The current map's revive health scaling; 1 while the maps layer
    // installs none.
    static inline std::function<float()> reviveHealthScaling;
    // Raised when the pause key goes down in a mission (the settings toggle).
    static inline Wiring::RequiredLink<void()> onPausePressed{"PlayerAgent::onPausePressed",
                                                              Wiring::Road::Device | Wiring::Road::Mission};

    // Shows or hides every object of GameSceneOnlyUIs.
    void ToggleGameSceneOnlyUIs(bool isOn);

    // Template data: the name-tag colours of the local player's own cat and of
    // the others, the two name-tag labels (either may be missing) and the
    // objects shown only when the round asks for them.
    loom::Color _localPlayerNameTagColor = loom::Color::white();
    loom::Color _otherPlayerNameTagColor = loom::Color::white();
    void SetNameTagLabels(loom::render::Text* main, loom::render::Text* minimap);
    std::vector<loom::Handle<loom::GameObject>> GameSceneOnlyUIs;

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void BeforeTick() override;
    void FixedUpdateNetwork() override;
    void AfterTick() override;
    void Render() override;
    bool LogsColliderUpdates() const override { return true; }

private:
    class HealthView;
    // The four driven controllers that are set, by value (a step may set
    // them anew), without a heap list: they are walked every tick and frame.
    struct Controllers {
        std::array<IPlayerAgentController*, 4> items{};
        size_t count = 0;
        IPlayerAgentController* const* begin() const { return items.data(); }
        IPlayerAgentController* const* end() const { return items.data() + count; }
    };
    Controllers DrivenControllers() const;

    void OnEarlyFixedUpdate();
    void OnLateFixedUpdate();
    void OnEarlyRender();
    void InitPlayerData();
    void LoadPlayerStateData();
    bool TryLoadSocialHubPlayerData();
    void InitAgentComponentsFromNetworkPlayerState(const PlayerStateNetworkData& record);
    void ApplyWeapons(GearChoice primary, GearChoice augment);
    void SetupPlayerName(const std::string& displayname, const std::string& username);
    void InitFromLocalPlayer();
    void InitFallbackCat();
    void SetCharacterSkillOf(const CatCharacterSO* cat, bool warnWhenMissing);
    void RegisterCharacterStates();
    void InitHealth(int32_t hp, int32_t maxHP);
    void Local_PublishHitPointChanges();
    // New entries of the damage ring since this peer's last frame: numbers
    // and one hurt effect on the bar, the hurt voice, the camera shake.
    void Local_RenderDamage();
    void Network_OnAgentDead();
    // Each tick: the fall and the revival as this peer's hit points show them.
    void Local_ObserveDeath();
    void LoadNetworkState();
    // Fills the controllers not set at scene set-up from the object.
    void ResolveControllers();
    void Local_FollowAim(const Humanoid::Group& group, EHumanoidBehaviorType type, const InputData& record);
    void FollowAim(const InputData& record);
    void WireActions();
    void Local_RefreshFruitInventory(bool force);
    void Local_OnEnterZone(const std::string& zoneName);
    void Local_OnExitZone(const std::string& zoneName);
    static const CatCharacterSO* FindCat(int32_t id);

    Agents::Humanoid humanoid;
    PlayerAgentInput playerAgentInput;
    Agents::PlayerHealth playerHealth;
    ICatDisplay* _catDisplay = nullptr;
    Agents::FactionMember* _factionMember = nullptr;
    IRuntimeStatService* _runtimeStatService = nullptr;
    IAgentWeaponController* _weaponController = nullptr;
    IAgentSkillController* _skillController = nullptr;
    IAgentGearController* _gearController = nullptr;
    IPlayerBeingRevivedController* _beingRevivedController = nullptr;
    IAgentRevivingOthersController* _revivingOthersController = nullptr;
    std::unique_ptr<RigidbodyMoveBody> _moveBody;
    std::unique_ptr<Agents::Move> _move;
    std::unique_ptr<MoveBehavior> _moveBehavior;
    std::unique_ptr<Agents::PlayerKnockback> _ownedKnockback;
    std::unique_ptr<HealthView> _healthView;
    std::unique_ptr<LocalAimDirectionInput> _localAimDirectionInput;
    std::unique_ptr<Agents::Shoot> _shoot;
    std::unique_ptr<Agents::SwitchGun> _switchGun;
    std::unique_ptr<Agents::UseItem> _useItem;
    std::vector<std::unique_ptr<Agents::HumanoidBehavior>> _addedBehaviors;
    std::unique_ptr<Agents::Revive> _revive;
    std::unique_ptr<Agents::Interact> _interact;
    std::unique_ptr<Agents::CollectResource> _collectResource;
    IWeaponTriggerController* _weaponTrigger = nullptr;
    ISkillInputController* _skillInput = nullptr;
    PlayerPickupController* _pickupController = nullptr;
    IFruitInventory* _local_fruitInventory = nullptr;
    // The runner's poll of this device's input reaches the input component.
    struct InputPoll final : loom::net::RunnerCallbacks {
        PlayerAgentInput* input = nullptr;
        void OnInput(loom::net::NetworkRunner&, loom::net::NetworkInput& record) override {
            input->OnInput(record);
        }
    };
    InputPoll _inputPoll;
    loom::net::NetworkRunner* _pollRunner = nullptr;

    // Networked state: the last known input record and Move's state, loaded
    // into the components before each tick and stored after it, so a
    // rollback resets them with the body.
    loom::net::Networked<InputData> _network_lastKnownInput{this, "_lastKnownInput"};
    loom::net::Networked<Move::NetworkState> _network_moveState{this, "_network_moveState"};
    loom::net::Networked<Agents::PlayerHealth::NetworkState> _network_healthState{this,
                                                                                  "_network_healthState"};
    loom::net::Networked<Agents::PlayerKnockback::NetworkState> _network_knockbackState{
        this, "_network_knockbackState"};
    loom::net::Networked<Agents::Humanoid::NetworkState> _network_humanoidState{this,
                                                                                "_network_humanoidState"};
    // Item use's disable list (the buffs that forbid eating).
    loom::net::Networked<NetworkSourceList<4>> _network_useItemDisabledList{this,
                                                                            "_network_useItemDisabledList"};
    // The hit points this peer last showed, for the change events.
    int32_t _local_shownHP = -1;
    int32_t _local_shownMaxHP = -1;
    bool _local_isDead = false;
    AgentMultiplierService* _speedMultiplierService = nullptr;
    AgentMultiplierService* _damageReductionMultiplierService = nullptr;

    NameTag _mainNameTag;
    NameTag _minimapNameTag;
    std::string _chatBubbleText;
    loom::Handle<loom::animation::Animator> _chatBubbleAnimator;
    loom::Handle<loom::render::Text> _chatBubbleContent;
    loom::Handle<loom::render::Text> _mainNameTagText;
    loom::Handle<loom::render::Text> _minimapNameTagText;
    bool _gameSceneOnlyUIsShown = true;
    bool _isViewingPing = false;
    bool _isPausePressed = false;
    bool _waitingForHubEntry = false;
    bool _installedAsLocal = false;
    Networking::RoomPlayer* _roomPlayer = nullptr;
    loom::SignalConnection _roomPlayerConnection;
    std::string _username;
    std::string _displayname;
    Agents::CatCharacterStat* _catCharacterStat = nullptr;
    TokenList _tokenList;
    IHealthBar* _healthBar = nullptr;
    std::vector<loom::SignalConnection> _zoneConnections;
};

}  // namespace Quillmoor::Agents
