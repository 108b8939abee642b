#pragma once
// The networked per-player state of a mission room. The session spawns one on
// the state authority for every player, with that player as input authority;
// the input authority fills it from the signed-in profile, every peer reads
// it (names, account address, readiness, ping, loading progress, the cat's
// appearance, the companion and the player-state record), and it carries the
// player through the backend's game start and game end.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agents/records/PlayerSableBeanDisplayData.h"
#include "agents/records/PlayerStateNetworkData.h"
#include "backend/player/PlayerProfile.h"
#include "backend/records/APIInventorySchemaV2.h"
#include "core/data/PlayerMirelDisplayData.h"
#include "core/hub/events/SessionEvents.h"
#include "core/net/Session.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Signal.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkString.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"

namespace loom::net {
// A reward or fruit travels as a text of 16 characters and its amount: 72 bytes.
template <>
struct RpcArg<Quillmoor::NetworkItem, void> {
    static constexpr size_t MinBytes = 72;
    static void Write(WireWriter& w, const Quillmoor::NetworkItem& item) {
        NetworkString<16> id(item.itemID);
        RpcArg<NetworkString<16>>::Write(w, id);
        w.I32(item.amount);
    }
    static bool Read(WireReader& r, Quillmoor::NetworkItem& out) {
        NetworkString<16> id;
        if (!RpcArg<NetworkString<16>>::Read(r, id)) return false;
        out.itemID = id.Value();
        out.amount = r.I32();
        return r.ok();
    }
};
}  // namespace loom::net

namespace Quillmoor {
// What the inventory hands the session when it saves the player's state.
struct InventoryPlayerState : APIInventorySchemaV2::PlayerState {};
struct InventoryCatCharacter : APIInventorySchemaV2::InvCharacter {};
}  // namespace Quillmoor

namespace Quillmoor::Networking {

struct VerifiedAccount;

// The companion level of an experience value, from the level table.
int32_t SableBeanLevelFor(int32_t exp);

using Text8 = loom::net::NetworkString<8>;

// The cat's appearance part names: 396 bytes.
struct CatTraitData {
    Text8 HH, HA, NE, CLF, FA, E, M, W, B, T, IB;
};
static_assert(sizeof(CatTraitData) == 396);

// The companion's part names and level: 184 bytes.
struct BeanData {
    Text8 B, H, IB, T, F;
    int32_t Level = 0;
};
static_assert(sizeof(BeanData) == 184);

using PlayerSableBeanDisplayData = Quillmoor::PlayerSableBeanDisplayData;

class RoomPlayer final : public loom::net::NetworkBehaviour, public IRoomPlayer {
public:
    LOOM_COMPONENT(RoomPlayer)
    using Image = PlayerProfile::Image;
    using Text32 = loom::net::NetworkString<32>;
    using Text64 = loom::net::NetworkString<64>;

    RoomPlayer();

    // Hosts whose pictures a peer fetches as another player's icon (over
    // verified HTTPS only), and the largest picture taken. Set from the
    // deployment's settings; with none listed no icon is downloaded.
    static inline std::vector<std::string> trustedIconHosts;
    static constexpr size_t kMaxIconBytes = 1 << 20;
    // Whether `url` may be fetched as an icon.
    static bool IsTrustedIconUrl(const std::string& url);

    // IRoomPlayer.
    int32_t CatCharacterID() const override { return netCatCharacterID.Get(); }
    std::vector<std::string> GetAllGearIDsForBackend() const override {
        return netPlayerStateNetworkData.Get().GetAllGearIDsForBackend();
    }
    std::string Address() const override { return netAddress.Get().Value(); }
    PlayerRef InputAuthority() const override { return inputAuthority(); }
    void RPC_SetIsReady(bool ready) override { rpcSetIsReady(ready); }
    void RPC_FetchedGameStartAPI(bool hasSpentEnergy) override { rpcFetchedGameStartAPI(hasSpentEnergy); }

    // Networked values.
    std::string Username() const { return netUsername.Get().Value(); }
    std::string DisplayName() const { return netDisplayName.Get().Value(); }
    bool IsReadyToEnterGame() const { return netIsReadyToEnterGame.Get(); }
    bool IsReadyToExitGame() const { return netIsReadyToExitGame.Get(); }
    int32_t Ping() const { return netPing.Get(); }
    void SetPing(int32_t ping) { netPing = ping; }
    std::string ImageUrl() const { return netImageUrl.Get().Value(); }
    int32_t tokenId() const { return netTokenId.Get(); }
    std::string ContractAddress() const { return netContractAddress.Get().Value(); }
    PlayerStateNetworkData GetPlayerStateNetworkData() const { return netPlayerStateNetworkData.Get(); }
    int32_t LoadingPercentage() const { return netLoadingPercentage.Get(); }
    // The host writes its own progress directly (it is the state authority).
    void SetLoadingPercentage(int32_t percentage) { netLoadingPercentage = percentage; }
    CatTraitData GetCatTraitData() const { return netCatTraitData.Get(); }
    BeanData GetBeanData() const { return netBeanData.Get(); }
    int32_t SableBeanLevel() const { return netBeanData.Get().Level; }

    // Derived.
    Quillmoor::PlayerMirelDisplayData PlayerMirelDisplayData() const;
    const std::optional<PlayerSableBeanDisplayData>& GetPlayerSableBeanDisplayData() const {
        return playerSableBeanDisplayData;
    }
    const std::vector<int32_t>& MissionWeapons() const { return _missionWeapons; }
    const Image& PlayerIcon() const { return _playerIcon; }

    // Round data.
    bool FetchedGameStartAPI() const { return _fetchedGameStartAPI; }
    bool UpdatedFruitData() const { return _updatedFruitData; }
    const std::map<std::string, ResourceInventoryItemQuantity>& Server_Fruits() const {
        return _serverFruits;
    }
    // The state authority's own count of a player's fruit in this round,
    // when it keeps one (the item layer installs it): the stored fruits are
    // then that count, whatever the player's peer reports.
    static inline std::function<std::optional<std::map<std::string, int32_t>>(loom::net::NetworkRunner&,
                                                                              PlayerRef)>
        serverFruitCount;

    // Calls of the other subsystems.
    void RPC_SetLoadingPercentage(int32_t percentage) { rpcSetLoadingPercentage(percentage); }
    void RPC_SetReadyToExitGame() { rpcSetReadyToExitGame(); }
    void RPC_SetPlayerStateNetworkData(const PlayerStateNetworkData& data) {
        rpcSetPlayerStateNetworkData(data);
    }
    void RPC_ServerUpdateClientGameEndResult(int32_t sablePhotonGain, int32_t firsTimeGammaGain,
                                             int32_t characterExp, bool hasLevelUp,
                                             const NetworkLevelUpAtrributes& levelUpAtrributes,
                                             const NetworkValorStat& prevValorStat,
                                             const NetworkValorStat& currentValorStat,
                                             const std::vector<NetworkItem>& networkRewardItems) {
        rpcServerUpdateClientGameEndResult(sablePhotonGain, firsTimeGammaGain, characterExp, hasLevelUp,
                                           levelUpAtrributes, prevValorStat, currentValorStat,
                                           networkRewardItems);
    }
    void SetPlayerStateNetworkData(APIInventorySchemaV2::PlayerState& playerState,
                                   const APIInventorySchemaV2::InvCharacter* currentCatCharacter);
    void SetPlayerNetworkDisplayData();
    void SetPlayerNetworkDisplayData(const Quillmoor::PlayerMirelDisplayData& displayData);
    // Input authority: sends the companion's five codes (each cut to 8
    // characters) and its experience, from which the state authority sets its level.
    void SetPlayerSableBeanDisplayData(const PlayerSableBeanDisplayData& displayData, int32_t exp);
    struct FruitStack {
        std::string itemId;
        int32_t amount = 0;
    };
    void ClientUpdateFruitsToServer(const std::vector<FruitStack>& fruits);
    // This peer's fruit stacks for the end-of-round report, one per item id;
    // the item layer installs it (none reports an empty list).
    static inline std::function<std::vector<FruitStack>()> localFruitStacks;
    void ResetRoomPlayer();
    void Reset();

    // Waits one rendered frame, then calls `callback` when one is given.
    static loom::Routine WaitUntilSessionAndTeamManagerSpawned(std::function<void()> callback = {});

    loom::Signal<PlayerRef, int32_t> OnPingChangedCallback;
    loom::Signal<Quillmoor::PlayerMirelDisplayData, std::function<void()>> OnCatTraitChangedCallback;
    loom::Signal<const MessageHubEvents::PlayerStateNetworkDataChangedEvent&>
        Local_OnPlayerStateNetworkDataChanged;

    int32_t PingCheckCount() const { return _pingCheckCount; }
    bool HasRoutine() const { return static_cast<bool>(_routine); }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    // On a server that verified this player: writes its account's names and
    // address and returns the account; null elsewhere.
    const VerifiedAccount* TakeVerifiedAccount();
    // A verified player's record from its client is a request: a switch of
    // weapon set, taken with the account's own levels and stats.
    void TakeRecordRequest(const VerifiedAccount& account, const PlayerStateNetworkData& asked);
    loom::Routine CheckPing();
    void OnImageUrlChanged(const std::string& url);
    void OnCatCharacterIDChanged(int32_t id);
    void OnBeanDataChanged(const BeanData& data);
    void StoreCatTraits(const std::vector<std::string>& parts);

    // Networked state, in this order (469 words).
    loom::net::Networked<Text32> netUsername{this, "Username"};
    loom::net::Networked<Text32> netDisplayName{this, "DisplayName"};
    loom::net::Networked<bool> netIsReadyToEnterGame{this, "IsReadyToEnterGame"};
    loom::net::Networked<bool> netIsReadyToExitGame{this, "IsReadyToExitGame"};
    loom::net::Networked<int32_t> netPing{this, "Ping"};
    loom::net::Networked<Text64> netAddress{this, "Address"};
    loom::net::Networked<Text64> netImageUrl{this, "ImageUrl"};
    loom::net::Networked<int32_t> netCatCharacterID{this, "CatCharacterID"};
    loom::net::Networked<int32_t> netTokenId{this, "tokenId"};
    loom::net::Networked<Text64> netContractAddress{this, "contract_address"};
    loom::net::Networked<PlayerStateNetworkData> netPlayerStateNetworkData{this, "PlayerStateNetworkData"};
    loom::net::Networked<int32_t> netLoadingPercentage{this, "LoadingPercentage"};
    loom::net::Networked<CatTraitData> netCatTraitData{this, "_catTraitData"};
    loom::net::Networked<BeanData> netBeanData{this, "_beanData"};

    using S = loom::net::RpcSources;
    using T = loom::net::RpcTargets;
    using Info = loom::net::RpcInfo;
    using Str = std::string;

    // Remote calls, numbered in this order.
    loom::net::Rpc<bool> rpcSetIsReady;
    loom::net::Rpc<Str, Str, Text64> rpcSetPlayerData;
    loom::net::Rpc<int32_t> rpcSetLoadingPercentage;
    loom::net::Rpc<Text64> rpcSetImageUrl;
    loom::net::Rpc<> rpcSetReadyToExitGame;
    loom::net::Rpc<int32_t, int32_t, int32_t, bool, NetworkLevelUpAtrributes, NetworkValorStat,
                   NetworkValorStat, std::vector<NetworkItem>>
        rpcServerUpdateClientGameEndResult;
    loom::net::Rpc<PlayerStateNetworkData> rpcSetPlayerStateNetworkData;
    loom::net::Rpc<std::vector<NetworkItem>> rpcClientUpdateFruits;
    loom::net::Rpc<int32_t, Str, Str, Str, Str, Str, Str, Str, Str, Str, Str, Str, Str>
        rpcSetNFTCatDisplayData;
    loom::net::Rpc<int32_t, Str, Str, Str, Str, Str, Str, Str, Str, Str, Str, Str>
        rpcSetCharacterCatDisplayData;
    loom::net::Rpc<Str, Str, Str, Str, Str, int32_t> rpcCreateBeanTraitData;
    loom::net::Rpc<bool> rpcFetchedGameStartAPI;

    Image _playerIcon;
    std::optional<PlayerSableBeanDisplayData> playerSableBeanDisplayData;
    std::vector<int32_t> _missionWeapons;
    loom::RoutineHandle _routine;
    int32_t _pingCheckCount = 1;
    bool _fetchedGameStartAPI = false;
    bool _updatedFruitData = false;
    std::map<std::string, ResourceInventoryItemQuantity> _serverFruits;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Quillmoor::Networking
