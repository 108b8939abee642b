#pragma once
// One player's side of the roguelike level-ups: its action context, the
// offer sent to its peer alone, its choice back to the state authority, and
// the history of its executed actions, undone at a quest restart.

#include <cstdint>
#include <memory>
#include <vector>

#include "campaigns/roguelike/RoguelikeActions.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"

namespace Quillmoor::RoguelikeMode {

class RoguelikeManager;

class RoguelikePlayerState final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(RoguelikePlayerState)
    static constexpr int MAX_ACTION_HISTORY = 64;

    class RoguelikeActionContext final : public IRoguelikeActionContext {
    public:
        RoguelikeActionContext(Agents::Agent* playerAgent, RoguelikeWeaponState* weaponState,
                               RoguelikeMode::RoguelikeState* roguelikeState)
            : _playerAgent(playerAgent), _weaponState(weaponState), _roguelikeState(roguelikeState) {}
        Agents::Agent* PlayerAgent() const override { return _playerAgent; }
        RoguelikeWeaponState* WeaponState() const override { return _weaponState; }
        RoguelikeMode::RoguelikeState* RoguelikeState() const override { return _roguelikeState; }

    private:
        Agents::Agent* _playerAgent;
        RoguelikeWeaponState* _weaponState;
        RoguelikeMode::RoguelikeState* _roguelikeState;
    };

    // Configured on the template: the weapon state on the same object.
    RoguelikeWeaponState* _weaponState = nullptr;

    void OnBeforeSpawned(RoguelikeManager* roguelikeManager, Agents::Agent* playerAgent,
                         RoguelikeMode::RoguelikeState* roguelikeState);
    const IRoguelikeActionContext& ActionContext() const;
    Agents::Agent* PlayerAgent() const;
    RoguelikeWeaponState* WeaponState() const { return _weaponState; }
    std::vector<uint8_t> ExecutedActionIDs() const { return _network_executedActionIDs.ToVector(); }
    bool IsChoiceOpen() const { return _server_choiceOpen; }
    const std::vector<uint8_t>& OfferedActionIDs() const { return _server_offeredActionIDs; }

    // State authority: sends this player its drawn options and opens its
    // choice; a player with nothing to choose counts as chosen at once.
    void Server_OpenChoice(const std::vector<uint8_t>& actionIDs);
    // State authority: closes an open choice without recording it.
    void Server_CloseChoice();
    // The panel's click, on the player's peer.
    void Local_OnSelectActionOption(uint8_t actionID);

    loom::net::Rpc<std::vector<uint8_t>> RPC_EnterActionSelection{
        this, "RPC_EnterActionSelection", loom::net::RpcSources::StateAuthority,
        loom::net::RpcTargets::InputAuthority,
        [this](const loom::net::RpcInfo&, const std::vector<uint8_t>& ids) { OnEnterActionSelection(ids); }};
    loom::net::Rpc<uint8_t> RPC_OnPlayerSelectActionOption{
        this, "RPC_OnPlayerSelectActionOption", loom::net::RpcSources::InputAuthority,
        loom::net::RpcTargets::StateAuthority, [this](const loom::net::RpcInfo& info, uint8_t actionID) {
            OnPlayerSelectActionOption(info, actionID);
        }};

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void OnEnterActionSelection(const std::vector<uint8_t>& actionIDs);
    void OnPlayerSelectActionOption(const loom::net::RpcInfo& info, uint8_t actionID);
    void OnRestartQuest();
    RoguelikeManager* Manager() const;

    loom::net::Networked<loom::net::NetworkBehaviourRef<Agents::Agent>> _network_playerAgent{
        this, "_network_playerAgent"};
    loom::net::Networked<loom::net::NetworkBehaviourRef<RoguelikeManager>> _network_roguelikeManager{
        this, "_network_roguelikeManager"};
    loom::net::Networked<loom::net::NetworkBehaviourRef<RoguelikeMode::RoguelikeState>>
        _network_roguelikeState{this, "_network_roguelikeState"};
    loom::net::NetworkLinkedList<uint8_t, MAX_ACTION_HISTORY> _network_executedActionIDs{
        this, "_network_executedActionIDs"};
    std::unique_ptr<RoguelikeActionContext> _local_actionContext;
    std::vector<uint8_t> _server_offeredActionIDs;
    bool _server_choiceOpen = false;
    TokenList _tokenList;
};

}  // namespace Quillmoor::RoguelikeMode
