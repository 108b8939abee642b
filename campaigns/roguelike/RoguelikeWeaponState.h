#pragma once
// One player's weapon progress in the roguelike mode: an upgrade level and
// the buff the next upgrade adds, for the primary and the secondary weapon;
// and the weapon selections of the round, where the player takes one of the
// offered weapons (already upgraded) into an open slot. The state authority
// keeps what it offered each player and equips only that, at the level and
// with the buffs it recorded.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/hub/EventType.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/MissionEvents.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Reflection.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"

namespace Quillmoor {
class BaseWeaponSO;
class BuffData;
struct UI_WeaponOptionProps;
}  // namespace Quillmoor
namespace Quillmoor::Agents {
class Agent;
}
namespace Quillmoor::Weapons {
class AgentWeaponController;
}

namespace Quillmoor::RoguelikeMode {

class RoguelikeWeaponState final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(RoguelikeWeaponState)
    static constexpr uint8_t WEAPON_DISABLE_SOURCE = 0;
    static constexpr int MAX_OFFERED_WEAPONS = 8;
    static constexpr int MAX_OFFERED_BUFFS = 16;

    // Configured: the buff an upgrade adds when the weapon offers none.
    loom::AssetRef<BuffData> _fallbackWeaponBuff;
    static void Reflect(loom::Fields<RoguelikeWeaponState>& f) {
        f.Add("_fallbackWeaponBuff", &RoguelikeWeaponState::_fallbackWeaponBuff);
    }

    // The players whose weapon choice has been recorded in the current
    // selection, over every weapon state of the device.
    static inline loom::DeviceValue<std::vector<loom::net::PlayerRef>> SelectedOptionPlayers;

    void OnBeforeSpawned(Agents::Agent* playerAgent);
    Agents::Agent* PlayerAgent() const;
    Weapons::AgentWeaponController* WeaponController() const;

    int32_t CurrentPrimaryWeaponUpgradeLevel() const {
        return _network_currentPrimaryWeaponUpgradeLevel.Get();
    }
    int32_t CurrentSecondaryWeaponUpgradeLevel() const {
        return _network_currentSecondaryWeaponUpgradeLevel.Get();
    }
    uint8_t NextPrimaryWeaponBuff() const { return _network_nextPrimaryWeaponBuffID.Get(); }
    uint8_t NextSecondaryWeaponBuff() const { return _network_nextSecondaryWeaponBuffID.Get(); }
    int32_t Local_EnterWeaponSelectionCount() const { return _local_enterWeaponSelectionCount; }
    bool IsSelectionOpen() const { return _server_offer.has_value(); }
    // The last options shown on this peer.
    const std::vector<uint16_t>& Local_ShownWeaponIDs() const { return _local_shownWeaponIDs; }

    // The primary and secondary weapon ids; none without a weapon there.
    std::optional<uint16_t> PrimaryWeaponID() const;
    std::optional<uint16_t> SecondaryWeaponID() const;

    void Server_SelectNextPrimaryWeaponBuff();
    void Server_SelectNextSecondaryWeaponBuff();
    void Server_LevelUpPrimaryWeaponAndAddNextBuff();
    void Server_LevelUpSecondaryWeaponAndAddNextBuff();
    void OnRestartQuest();
    // Whether the active weapon is off through this mode's source.
    bool IsActiveWeaponSwitchedOff() const;

    // The buff the next upgrade of that weapon adds.
    uint8_t SelectNextWeaponBuff(uint16_t weaponID) const;

    loom::net::Rpc<uint16_t, int32_t, std::vector<uint8_t>> RPC_TryEquipNewPrimaryWeapon{
        this, "RPC_TryEquipNewPrimaryWeapon", loom::net::RpcSources::InputAuthority,
        loom::net::RpcTargets::StateAuthority,
        [this](const loom::net::RpcInfo& info, uint16_t weaponID, int32_t level,
               const std::vector<uint8_t>& buffs) { OnTryEquip(info, true, weaponID, level, buffs); }};
    loom::net::Rpc<uint16_t, int32_t, std::vector<uint8_t>> RPC_TryEquipNewSecondaryWeapon{
        this, "RPC_TryEquipNewSecondaryWeapon", loom::net::RpcSources::InputAuthority,
        loom::net::RpcTargets::StateAuthority,
        [this](const loom::net::RpcInfo& info, uint16_t weaponID, int32_t level,
               const std::vector<uint8_t>& buffs) { OnTryEquip(info, false, weaponID, level, buffs); }};
    loom::net::Rpc<> RPC_KeepExistingWeapons{
        this, "RPC_KeepExistingWeapons", loom::net::RpcSources::InputAuthority,
        loom::net::RpcTargets::StateAuthority,
        [this](const loom::net::RpcInfo& info) { OnKeepExistingWeapons(info); }};
    loom::net::Rpc<> RPC_ExitWeaponsSelection{
        this, "RPC_ExitWeaponsSelection", loom::net::RpcSources::StateAuthority, loom::net::RpcTargets::All,
        [this](const loom::net::RpcInfo&) { OnExitWeaponsSelection(); }};
    // The state authority's offer to this player alone: the weapon ids, the
    // upgrade level, the buff ids (the same count for every weapon, weapon
    // after weapon) and the selection's number, which decides the open slots.
    loom::net::Rpc<std::vector<uint16_t>, int32_t, std::vector<uint8_t>, int32_t> RPC_EnterWeaponSelection{
        this, "RPC_EnterWeaponSelection", loom::net::RpcSources::StateAuthority,
        loom::net::RpcTargets::InputAuthority,
        [this](const loom::net::RpcInfo&, const std::vector<uint16_t>& weaponIDs, int32_t level,
               const std::vector<uint8_t>& buffs,
               int32_t selectionCount) { Local_ShowWeaponOptions(weaponIDs, level, buffs, selectionCount); }};

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    struct Offer {
        std::vector<uint16_t> WeaponIDs;
        int32_t UpgradeLevel = 0;
        std::vector<std::vector<uint8_t>> BuffIDs;  // per weapon
        int32_t SelectionCount = 0;                 // which slots are open
    };

    void Network_TryToggleActiveWeapon(bool isEnabled);
    void Network_ResetPrimaryWeaponLevelAndRemoveExistingBuffs();
    void Network_ResetSecondaryWeaponLevelAndRemoveExistingBuffs();
    void AddWeaponBuff(bool primary, uint8_t buffID);
    void OnEnterWeaponSelection(const EnterWeaponSelectionEvent& e);
    void Local_ChooseWeapon(bool primary, const UI_WeaponOptionProps& option);
    void OnTryEquip(const loom::net::RpcInfo& info, bool primary, uint16_t weaponID, int32_t level,
                    const std::vector<uint8_t>& buffs);
    void OnKeepExistingWeapons(const loom::net::RpcInfo& info);
    void Local_ShowWeaponOptions(const std::vector<uint16_t>& weaponIDs, int32_t level,
                                 const std::vector<uint8_t>& buffs, int32_t selectionCount);
    void Server_TryEndWeaponSelection();
    bool IsFromOwner(const loom::net::RpcInfo& info, const char* call) const;
    void Server_OnPlayerSelectedWeaponOption(loom::net::PlayerRef player);
    void OnExitWeaponsSelection();

    loom::net::Networked<loom::net::NetworkBehaviourRef<Agents::Agent>> _network_playerAgent{
        this, "_network_playerAgent"};
    loom::net::Networked<int32_t> _network_currentPrimaryWeaponUpgradeLevel{
        this, "_network_currentPrimaryWeaponUpgradeLevel"};
    loom::net::Networked<uint8_t> _network_nextPrimaryWeaponBuffID{this, "_network_nextPrimaryWeaponBuffID"};
    loom::net::Networked<int32_t> _network_currentSecondaryWeaponUpgradeLevel{
        this, "_network_currentSecondaryWeaponUpgradeLevel"};
    loom::net::Networked<uint8_t> _network_nextSecondaryWeaponBuffID{this,
                                                                     "_network_nextSecondaryWeaponBuffID"};
    int32_t _local_enterWeaponSelectionCount = 0;
    std::optional<Offer> _server_offer;
    std::vector<uint16_t> _local_shownWeaponIDs;
    TokenList _tokenList;
};

}  // namespace Quillmoor::RoguelikeMode
