/*
 * Keeps one player's shared state in a room: the player's client sends its names, cat, companion,
 * fruit and weapon record by RPC, the state authority stores them in net fields, and change hooks
 * turn those fields into hub events, icons and display data. Where the connection was seated with
 * a verified account, the state authority takes identity, record, cat and companion level from
 * that account instead of from the client's arguments. Spawned fills in and sends the first
 * values, ResetRoomPlayer prepares the next round, and Despawned clears up. Work that finishes
 * later holds a copy of the shared _alive flag and checks it before touching the player.
 */
#include "net/RoomPlayer.h"

#include "agents/records/PlayerUtilities.h"

#include <algorithm>
#include <cctype>

#include "backend/player/UserRuntimeData.h"
#include "core/content/FileService.h"
#include "core/data/CharacterDefinitions.h"
#include "core/hub/events/AccountEvents.h"
#include "core/ui/UIToggleMediator.h"
#include "net/ConnectionUtilities.h"
#include "net/PlayerVerification.h"
#include "net/Session.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"
#include "platform/render/Image.h"
#include "platform/render/Sprite.h"

namespace Quillmoor::Networking {

using namespace MessageHubEvents;
using loom::net::RpcInfo;

namespace {
std::string PartOrEmpty(const std::string& part) {
    return part;
}

std::string Value(const Text8& text) {
    return text.Value();
}

// Null while there is no instance, so the callers here test the result before using it.
UserRuntimeData* Runtime() {
    return UserRuntimeData::Instance.get();
}

// "primary/augment/mission..." levels of a record's gear, for the log.
std::string WeaponLevels(const PlayerStateNetworkData& record) {
    // Primary level 3, augment level 2 and two pieces of gear at level 1 give "3/2/1/1".
    std::string out =
        std::to_string(record.PrimaryWeapon._level) + "/" + std::to_string(record.AugmentSkillWeapon._level);
    for (const auto& gear : record.MissionWeapons) out += "/" + std::to_string(gear._level);
    return out;
}
}  // namespace

// The constructor does all the wiring. Each rpc member gets its name, who may send it, who runs it
// and the handler to run there; the body then hooks the net fields' changes. A handler aimed at
// the state authority is the one place where a client's arguments become shared state, so a check
// on what a client may claim belongs in the handler, not in the method that sends.
RoomPlayer::RoomPlayer()
    : rpcSetIsReady(this, "RPC_SetIsReady", S::InputAuthority, T::StateAuthority,
                    [this](bool ready) { netIsReadyToEnterGame = ready; }),
      rpcSetPlayerData(this, "RPC_SetPlayerData", S::InputAuthority, T::StateAuthority,
                       [this](const Str& username, const Str& displayName, const Text64& address) {
                           // A verified player is who its account is, whatever its client says.
                           if (const VerifiedAccount* account = TakeVerifiedAccount()) {
                               // The claimed address is compared only for the log.
                               // TakeVerifiedAccount has already written the account's names and
                               // address into the net fields, so returning below leaves those in
                               // place and drops all three arguments.
                               if (address.Value() != account->address)
                                   loom::Log::Warning(loom::Format(
                                       "RoomPlayer.RPC_SetPlayerData: player {0} claims another address than "
                                       "its verified account {1}; it plays as its account",
                                       inputAuthority().playerId(), account->address));
                               return;
                           }
                           // A room seated without a verifier (a device's, a test's) takes the
                           // client's word.
                           netUsername = Text32(username);
                           netDisplayName = Text32(displayName);
                           netAddress = address;
                       }),
      rpcSetLoadingPercentage(
          this, "RPC_SetLoadingPercentage", S::InputAuthority, T::StateAuthority,
          [this](int32_t percentage) {
              loom::Log::Info(
                  loom::Format("RoomPlayer.RPC_SetLoadingPercentage(): PlayerID: {0}. Percentage: {1}%",
                               inputAuthority().playerId(), percentage));
              netLoadingPercentage = percentage;
          }),
      rpcSetImageUrl(this, "RPC_SetImageUrl", S::InputAuthority, T::StateAuthority,
                     [this](const Text64& url) { netImageUrl = url; }),
      rpcSetReadyToExitGame(this, "RPC_SetReadyToExitGame", S::InputAuthority, T::StateAuthority,
                            [this] {
                                // Set before the event goes out, so that a listener that reads the
                                // flags while handling it finds this player counted.
                                netIsReadyToExitGame = true;
                                detail::Publish(CheckAllPlayersReadyToLeaveGameEvent{});
                            }),
      rpcServerUpdateClientGameEndResult(
          this, "RPC_ServerUpdateClientGameEndResult", S::StateAuthority, T::InputAuthority,
          [](int32_t photon, int32_t gamma, int32_t exp, bool hasLevelUp,
             const NetworkLevelUpAtrributes& levelUp, const NetworkValorStat& prev,
             const NetworkValorStat& current, const std::vector<NetworkItem>& items) {
              // Runs on the player's own side: the round's results, sent by the state authority,
              // are packed into one hub event, and nothing of them is kept in this object.
              ReceiveGameEndResultFromServerEvent e;
              e.SablePhotonGain = photon;
              e.FirstTimeGammaGain = gamma;
              e.CharacterExp = exp;
              e.HasLevelUp = hasLevelUp;
              e.LevelUpAttributes = levelUp;
              e.PrevValorStat = prev;
              e.CurrentValorStat = current;
              e.RewardItems = items;
              detail::Publish(std::move(e));
          }),
      // A player sends its own record, the state authority anyone's; the
      // runner drops a record another client sends for this player.
      rpcSetPlayerStateNetworkData(this, "RPC_SetPlayerStateNetworkData",
                                   S::InputAuthority | S::StateAuthority, T::StateAuthority,
                                   [this](const RpcInfo& info, const PlayerStateNetworkData& data) {
                                       loom::Log::Info("RoomPlayer.RPC_SetPlayerStateNetworkData: " +
                                                       std::to_string(data.CatCharacterID));
                                       // The account check applies only to a record a real player
                                       // sent. A record from any other source, or from a player
                                       // seated without an account, falls through and is stored as
                                       // it came.
                                       if (info.source.IsRealPlayer()) {
                                           if (const VerifiedAccount* account = TakeVerifiedAccount()) {
                                               TakeRecordRequest(*account, data);
                                               return;
                                           }
                                       }
                                       netPlayerStateNetworkData = data;
                                   }),
      rpcClientUpdateFruits(this, "RPC_ClientUpdateFruits", S::InputAuthority, T::StateAuthority,
                            [this](const std::vector<NetworkItem>& fruits) {
                                // A count from the serverFruitCount hook takes precedence over the
                                // client's list. Without the hook, without a runner, or when the
                                // hook answers nothing, the client's list is used.
                                auto counted = serverFruitCount && runner()
                                                   ? serverFruitCount(*runner(), inputAuthority())
                                                   : std::nullopt;
                                if (counted) {
                                    // The count is the whole stock, so the old entries go first;
                                    // an item missing from it must not keep its earlier amount. If
                                    // the client sends 5 of an item and the count says 2, then 2
                                    // is stored. An empty count leaves no fruit, yet still marks
                                    // the data as updated.
                                    _serverFruits.clear();
                                    for (const auto& [id, amount] : *counted)
                                        _serverFruits[id].quantity = amount;
                                    _updatedFruitData = true;
                                    return;
                                }
                                // The client's list is merged, not swapped in: after {1: 5}, an
                                // update of {2: 3} leaves both items, and an update of {1: 4}
                                // changes item 1 to 4.
                                for (const auto& fruit : fruits) {
                                    ResourceInventoryItemQuantity quantity;
                                    quantity.quantity = fruit.amount;
                                    // A repeated id in a second update replaces the stored amount.
                                    _serverFruits[fruit.itemID] = quantity;
                                }
                                _updatedFruitData = true;
                            }),
      rpcSetNFTCatDisplayData(this, "RPC_SetNFTCatDisplayData", S::InputAuthority, T::StateAuthority,
                              [this](int32_t token, const Str& contract, const Str& HH, const Str& HA,
                                     const Str& NE, const Str& CLF, const Str& FA, const Str& E, const Str& M,
                                     const Str& W, const Str& B, const Str& T_, const Str& IB) {
                                  netTokenId = token;
                                  netContractAddress = Text64(contract);
                                  // StoreCatTraits assigns by position, so this list must keep the
                                  // order of its field table; two entries swapped here would
                                  // compile and show the wrong traits.
                                  StoreCatTraits({HH, HA, NE, CLF, FA, E, M, W, B, T_, IB});
                              }),
      rpcSetCharacterCatDisplayData(
          this, "RPC_SetCharacterCatDisplayData", S::InputAuthority, T::StateAuthority,
          [this](int32_t id, const Str& HH, const Str& HA, const Str& NE, const Str& CLF, const Str& FA,
                 const Str& E, const Str& M, const Str& W, const Str& B, const Str& T_, const Str& IB) {
              // A verified player's cat is the one its record holds.
              netCatCharacterID = TakeVerifiedAccount() ? netPlayerStateNetworkData.Get().CatCharacterID : id;
              StoreCatTraits({HH, HA, NE, CLF, FA, E, M, W, B, T_, IB});
          }),
      rpcCreateBeanTraitData(
          this, "RPC_CreateBeanTraitData", S::InputAuthority, T::StateAuthority,
          [this](const Str& B, const Str& H, const Str& IB, const Str& T_, const Str& F, int32_t exp) {
              BeanData data;
              data.B = Text8(B);
              data.H = Text8(H);
              data.IB = Text8(IB);
              data.T = Text8(T_);
              data.F = Text8(F);
              // A verified player's companion is as grown as its account says.
              const VerifiedAccount* account = TakeVerifiedAccount();
              // The client sends experience and not a level, and the level is worked out here on
              // the state authority. With a verified account the sent experience is ignored, even
              // when the account's own is 0.
              data.Level = SableBeanLevelFor(account ? account->companionExp : exp);
              netBeanData = data;
          }),
      rpcFetchedGameStartAPI(this, "RPC_FetchedGameStartAPI", S::StateAuthority, T::InputAuthority,
                             [this](bool hasSpentEnergy) {
                                 // Marks, on the player's own side, that the start of the round
                                 // was announced. It is set before the event so listeners can
                                 // already see it; Reset and Despawned clear it for the next
                                 // round.
                                 _fetchedGameStartAPI = true;
                                 loom::Log::Info("publish start game event");
                                 detail::Publish(StartGameEvent{hasSpentEnergy});
                             }) {
    // The hooks from here on watch the fields and not the RPCs, so a write by Spawned, Reset or
    // Despawned goes through the same path as one a client asked for.
    netDisplayName.OnChanged([this](const Text32&, const Text32& now) {
        detail::Publish(UpdateRoomPlayerDisplayNameEvent{inputAuthority(), now.Value()});
        Session::Local_OnRoomPlayersUpdatedEvent().Raise();
    });
    // Both events follow a change in either direction: a player who takes back being ready also
    // causes a new check of the whole room.
    netIsReadyToEnterGame.OnChanged([this](bool, bool now) {
        detail::Publish(UpdateRoomPlayerReadyStateEvent{inputAuthority(), now});
        detail::Publish(CheckAllPlayersReadyEvent{});
    });
    netPing.OnChanged([this](int32_t, int32_t now) { OnPingChangedCallback.Raise(inputAuthority(), now); });
    netLoadingPercentage.OnChanged([this](int32_t, int32_t now) {
        detail::Publish(UpdateRoomPlayerLoadingStateEvent{inputAuthority(), now});
    });
    netPlayerStateNetworkData.OnChanged(
        [this](const PlayerStateNetworkData& before, const PlayerStateNetworkData& now) {
            // The event owns heap copies of both records, since the references handed to this hook
            // need not outlive it while a listener may keep the event.
            MessageHubEvents::PlayerStateNetworkDataChangedEvent e;
            e.PlayerStateNetworkData = std::make_shared<PlayerStateNetworkData>(now);
            e.OldPlayerStateNetworkData = std::make_shared<PlayerStateNetworkData>(before);
            e.TargetPlayer = inputAuthority();
            // Must come before the Publish below, which moves the event's contents away.
            Local_OnPlayerStateNetworkDataChanged.Raise(e);
            detail::Publish(std::move(e));
        });
    netImageUrl.OnChanged([this](const Text64&, const Text64& now) { OnImageUrlChanged(now.Value()); });
    netCatCharacterID.OnChanged([this](int32_t, int32_t now) { OnCatCharacterIDChanged(now); });
    // Both arguments are ignored: PlayerMirelDisplayData reads netCatTraitData itself and builds
    // the display form from it.
    netCatTraitData.OnChanged([this](const CatTraitData&, const CatTraitData&) {
        OnCatTraitChangedCallback.Raise(PlayerMirelDisplayData(), {});
    });
    netBeanData.OnChanged([this](const BeanData&, const BeanData& now) { OnBeanDataChanged(now); });
}

// The icon address arrives from the player's client, so OnImageUrlChanged asks here, against the
// trustedIconHosts list, before it downloads anything.
bool RoomPlayer::IsTrustedIconUrl(const std::string& url) {
    return DownloadHelper::IsTrustedHttpsUrl(url, trustedIconHosts);
}

// The type is written with its namespace because inside this class the bare name means this
// method. The result is a fresh copy of the stored traits, so changing it does not change the net
// field.
Quillmoor::PlayerMirelDisplayData RoomPlayer::PlayerMirelDisplayData() const {
    const CatTraitData t = netCatTraitData.Get();
    Quillmoor::PlayerMirelDisplayData d;
    d.HH = Value(t.HH);
    d.HA = Value(t.HA);
    d.NE = Value(t.NE);
    d.CLF = Value(t.CLF);
    d.FA = Value(t.FA);
    d.E = Value(t.E);
    d.M = Value(t.M);
    d.W = Value(t.W);
    d.B = Value(t.B);
    d.T = Value(t.T);
    d.IB = Value(t.IB);
    return d;
}

// Turns a positional list into the stored traits: p[0] becomes HH, p[10] becomes IB. A shorter
// list leaves the remaining fields at their defaults, and entries past the eleventh are ignored.
void RoomPlayer::StoreCatTraits(const std::vector<std::string>& p) {
    CatTraitData t;
    // This order is the contract with the two RPC handlers that build the list. A new trait needs
    // a place here, in both lists and in the loop's limit of 11.
    Text8* fields[] = {&t.HH, &t.HA, &t.NE, &t.CLF, &t.FA, &t.E, &t.M, &t.W, &t.B, &t.T, &t.IB};
    for (size_t i = 0; i < 11 && i < p.size(); ++i) *fields[i] = Text8(p[i]);
    // The traits are gathered in a local and stored by one assignment, so the change hook sees a
    // complete set and not eleven partial ones.
    netCatTraitData = t;
}

// More than a lookup: when it finds an account it also writes that account's names and address
// into the net fields, so every handler that calls it restores the identity too. It answers null
// without a runner, away from the state authority, or for a player seated without an account, and
// callers then take the client's word. The pointer is not owned here; callers use it at once and
// do not store it.
const VerifiedAccount* RoomPlayer::TakeVerifiedAccount() {
    auto* owner = runner();
    if (!owner || !HasStateAuthority()) return nullptr;
    const VerifiedAccount* account = AccountVerifier::Of(*owner, inputAuthority());
    if (!account) return nullptr;
    netUsername = Text32(account->username);
    netDisplayName = Text32(account->displayName);
    netAddress = Text64(account->address);
    return account;
}

// Lets the client choose which weapon set it plays, and nothing more. RecordForRequest finds the
// account's set holding the asked weapons and fills it with the inventory's values; that record,
// not the asked one, is what gets stored.
void RoomPlayer::TakeRecordRequest(const VerifiedAccount& account, const PlayerStateNetworkData& asked) {
    // A client may switch among the weapon sets its account holds; what it
    // plays them with (levels, cat, stats) is the inventory's.
    std::optional<PlayerStateNetworkData> record = RecordForRequest(account, asked);
    if (!record) {
        loom::Log::Warning(
            loom::Format("RoomPlayer.RPC_SetPlayerStateNetworkData: player {0} asked for weapons "
                         "no weapon set of account {1} holds; refused",
                         inputAuthority().playerId(), account.address));
        // Refusing means keeping the record already stored, so the player goes on with its earlier
        // weapons.
        return;
    }
    // The hit points to start with are this authority's own.
    record->HP = netPlayerStateNetworkData.Get().HP;
    // The copy gets the same hit points as the record, so a difference in hit points alone raises
    // no warning. A claimed weapon level of 9 where the inventory says 4 does: the two records
    // differ, the warning is logged, and 4 is stored.
    PlayerStateNetworkData claimed = asked;
    claimed.HP = record->HP;
    if (*record != claimed)
        loom::Log::Warning(
            loom::Format("RoomPlayer.RPC_SetPlayerStateNetworkData: player {0} claims levels or "
                         "stats its account {1} does not hold; it plays with the inventory's",
                         inputAuthority().playerId(), account.address));
    netPlayerStateNetworkData = *record;
}

// Two separate parts, of which a peer may run both, one or neither. The state authority seeds the
// record from the verified account; the peer with input authority sends its profile and starts the
// ping check.
void RoomPlayer::Spawned() {
    if (const VerifiedAccount* account = TakeVerifiedAccount()) {
        const PlayerStateNetworkData record = RecordOf(*account);
        loom::Log::Info(loom::Format(
            "RoomPlayer: player {0} plays account {1} with cat {2}, valor level {3}, strength {4}, weapon "
            "levels {5}",
            inputAuthority().playerId(), account->address, record.CatCharacterID, record.ValorLevel,
            record.Strength, WeaponLevels(record)));
        // Stored directly, without waiting for the client, so the player has its account's record
        // and cat before any request of its own is handled.
        netPlayerStateNetworkData = record;
        netCatCharacterID = record.CatCharacterID;
    }
    if (HasInputAuthority()) {
        if (UserRuntimeData* runtime = Runtime()) {
            const auto& profile = runtime->playerProfile.Profile();
            std::string username = profile ? profile->username.value_or("") : "";
            std::string displayName = profile ? profile->display_name.value_or("") : "";
            std::string address = profile ? profile->address.value_or("") : "";
            // A missing profile or field is sent as empty text, so the call is made in any case.
            rpcSetPlayerData(username, displayName, Text64(address));
            auto& state = runtime->playerStateData.PlayerState();
            SetPlayerStateNetworkData(state, runtime->playerProfile.CurrentCatCharacter());
            SetPlayerNetworkDisplayData();
            _missionWeapons = state.GetCurrentWeaponSet().missionWeaponIDs.value_or(std::vector<int32_t>{});
        } else {
            loom::Log::Warning("RoomPlayer.Spawned: no signed-in player; the room shows an empty player.");
        }
        // Started even when nobody is signed in. _routine is a single slot, shared with the
        // deferred refresh of ResetRoomPlayer.
        _routine = StartCoroutine(CheckPing(), "CheckPing");
    }
    // Outside both conditions: the object has to outlive scene changes on every peer, since the
    // player stays in the room while scenes load.
    loom::GameObject::DontDestroyOnLoad(gameObject());
}

// Plain members are cleared in any case, net fields only while hasState says their state is still
// there to write. Clearing _alive at the end tells downloads, inventory reads and icon requests
// still under way to leave this object alone.
void RoomPlayer::Despawned(loom::net::NetworkRunner&, bool hasState) {
    _playerIcon.reset();
    // CheckPing counts from 1, so a fresh check gets its full three passes.
    _pingCheckCount = 1;
    Local_OnPlayerStateNetworkDataChanged.DisconnectAll();
    _fetchedGameStartAPI = false;
    _updatedFruitData = false;
    _serverFruits.clear();
    if (hasState) {
        netBeanData = BeanData{};
        netLoadingPercentage = 0;
        netIsReadyToExitGame = false;
        netIsReadyToEnterGame = false;
        netImageUrl = Text64();
        netCatCharacterID = 0;
    }
    playerSableBeanDisplayData.reset();
    if (_routine) StopCoroutine(_routine);
    *_alive = false;
}

// Only sends: nothing is stored here, even when this peer is itself the state authority. The RPC's
// handler decides whether the record is taken as sent or matched against the account first.
void RoomPlayer::SetPlayerStateNetworkData(APIInventorySchemaV2::PlayerState& playerState,
                                           const APIInventorySchemaV2::InvCharacter* currentCatCharacter) {
    PlayerStateNetworkData data = PlayerStateNetworkData::Create(playerState, currentCatCharacter);
    loom::Log::Info("RoomPlayer.SetPlayerStateNetworkData: " + std::to_string(data.CatCharacterID));
    rpcSetPlayerStateNetworkData(data);
}

// A selected character with its definition loaded wins over an NFT cat; with neither, no cat is
// sent. The companion is handled apart from that choice, so it is sent in each of these cases.
void RoomPlayer::SetPlayerNetworkDisplayData() {
    UserRuntimeData* runtime = Runtime();
    if (!runtime) return;
    auto& profile = runtime->playerProfile;
    if (profile.HasSelectedCharacter() && profile.CurrentCatCharacterSO()) {
        const CatCharacterSO* cat = profile.CurrentCatCharacterSO();
        if (PlayerProfile::characterIcon) _playerIcon = PlayerProfile::characterIcon(*cat);
        SetPlayerNetworkDisplayData(cat->CatDisplayData());
    } else if (const APINFT* nft = profile.CurrentCatNFT()) {
        // This device takes its own icon straight from the profile, while the others get only the
        // picture's address and load it through OnImageUrlChanged.
        _playerIcon = profile.CurrentCatImage();
        rpcSetImageUrl(Text64(profile.CurrentCatNFTImageUrl().value_or("")));
        // The appearance of an NFT cat comes from its attributes.
        Quillmoor::PlayerMirelDisplayData d;
        if (nft->details) d = PlayerUtilities::AttributesToPlayerMirelDisplayData(*nft->details);
        // Token 0 stands in when the details or the metadata are absent; the traits above then
        // depend on the details alone.
        int32_t token = nft->details && nft->details->metadata ? nft->details->metadata->tokenId : 0;
        rpcSetNFTCatDisplayData(token, nft->contract_address.value_or(""), d.HH, d.HA, d.NE, d.CLF, d.FA, d.E,
                                d.M, d.W, d.B, d.T, d.IB);
    }
    // The companion beside the cat: the equipped companion's traits and experience.
    if (const APINFT* bean = profile.HasBeanNFT() ? runtime->EquippedSableBeanNFT() : nullptr) {
        // Without details the companion goes out with default traits and 0 experience.
        PlayerSableBeanDisplayData d;
        if (bean->details) d = PlayerUtilities::AttributesToPlayerSableBeanDisplayData(*bean->details);
        SetPlayerSableBeanDisplayData(d, bean->details ? bean->details->exp.value_or(0) : 0);
    }
}

void RoomPlayer::SetPlayerSableBeanDisplayData(const PlayerSableBeanDisplayData& d, int32_t exp) {
    rpcCreateBeanTraitData(d.B, d.H, d.IB, d.T, d.F, exp);
}

// Sends the traits with the id of the current cat's definition, or 0 when there is none. For a
// verified player the handler replaces that id with the one in the stored record.
void RoomPlayer::SetPlayerNetworkDisplayData(const Quillmoor::PlayerMirelDisplayData& d) {
    int32_t id = 0;
    if (UserRuntimeData* runtime = Runtime()) {
        if (const CatCharacterSO* cat = runtime->playerProfile.CurrentCatCharacterSO()) id = cat->ID();
    }
    rpcSetCharacterCatDisplayData(id, PartOrEmpty(d.HH), PartOrEmpty(d.HA), PartOrEmpty(d.NE),
                                  PartOrEmpty(d.CLF), PartOrEmpty(d.FA), PartOrEmpty(d.E), PartOrEmpty(d.M),
                                  PartOrEmpty(d.W), PartOrEmpty(d.B), PartOrEmpty(d.T), PartOrEmpty(d.IB));
}

// The list goes out in one call, even when it is empty, so the state authority still learns that
// the client has reported.
void RoomPlayer::ClientUpdateFruitsToServer(const std::vector<FruitStack>& fruits) {
    std::vector<NetworkItem> items;
    items.reserve(fruits.size());
    for (const auto& f : fruits) items.push_back(NetworkItem{f.itemId, f.amount});
    rpcClientUpdateFruits(items);
}

// Clears only what belongs to one round. Names, icon, cat, companion and weapon record stay, as
// the same player remains in the room.
void RoomPlayer::Reset() {
    netLoadingPercentage = 0;
    netIsReadyToExitGame = false;
    netIsReadyToEnterGame = false;
    _fetchedGameStartAPI = false;
    _updatedFruitData = false;
    _serverFruits.clear();
}

void RoomPlayer::ResetRoomPlayer() {
    Reset();
    // Every reset stops what still runs and starts the deferred refresh, so
    // the team panel refreshes after every round, not only the first.
    if (_routine && _routine.IsRunning()) StopCoroutine(_routine);
    // This takes the slot CheckPing uses, so a ping check still running ends here and its last
    // pass no longer opens the team panel; the refresh opens it instead.
    _routine = StartCoroutine(WaitUntilSessionAndTeamManagerSpawned([this, alive = _alive] {
                                  if (!*alive) return;
                                  OnCatTraitChangedCallback.Raise(PlayerMirelDisplayData(), {});
                                  detail::Publish(ShowTeamPanelEvent{});
                              }),
                              "DeferredRefresh");
    // For a verified player this request is still matched against the inventory as last read; the
    // read started below then replaces the record.
    if (HasInputAuthority()) {
        if (UserRuntimeData* runtime = Runtime())
            SetPlayerStateNetworkData(runtime->playerStateData.PlayerState(),
                                      runtime->playerProfile.CurrentCatCharacter());
    }
    // The next round plays with what the last one left the account.
    if (const VerifiedAccount* account = TakeVerifiedAccount())
        RereadInventory(account->address, [this, alive = _alive](const VerifiedAccount& reread) {
            // The answer may come after the player has gone or the authority has moved. The flag
            // is tested first because HasStateAuthority must not be called on a player that is
            // gone.
            if (!*alive || !HasStateAuthority()) return;
            const PlayerStateNetworkData record = RecordOf(reread);
            netPlayerStateNetworkData = record;
            netCatCharacterID = record.CatCharacterID;
        });
}

// Yields for one frame and then runs the callback, if there is one. CheckPing awaits it without a
// callback, simply to start a frame later.
loom::Routine RoomPlayer::WaitUntilSessionAndTeamManagerSpawned(std::function<void()> callback) {
    co_await loom::NextFrame();
    if (callback) callback();
}

// Makes three passes, a second apart, at counts 1, 2 and 3, and each publishes the current ping.
// At count 4 it ends.
loom::Routine RoomPlayer::CheckPing() {
    co_await WaitUntilSessionAndTeamManagerSpawned();
    while (true) {
        if (_pingCheckCount > 3) {
            // The handle is emptied before leaving, so a later reset or despawn finds nothing to
            // stop.
            _routine = loom::RoutineHandle();
            co_return;
        }
        detail::Publish(CheckPlayerPingEvent{netPing.Get(), _pingCheckCount});
        // The limit belongs to the high side: 499 passes and 500 disconnects, on whichever pass it
        // is read.
        if (netPing.Get() >= 500) {
            detail::Publish(DisconnectMainGameSessionEvent{});
            UIToggleMediator::ToggleOff(EUIToggle::MapSelection);
            detail::ShowPopup(detail::PopupText("DisconnectedTitle"),
                              detail::PopupText("PlayerHighPingContext"));
        } else if (_pingCheckCount >= 3) {
            // Reached on the third pass, and only when that pass itself reads below the limit.
            detail::Publish(ShowTeamPanelEvent{});
        }
        ++_pingCheckCount;
        co_await loom::WaitForSecondsRealtime(1.0f);
    }
}

// An empty, refused, failed, oversized or undecodable picture leaves the icon as it was; only a
// decoded one replaces it.
void RoomPlayer::OnImageUrlChanged(const std::string& url) {
    if (url.empty()) return;
    if (!IsTrustedIconUrl(url)) {
        loom::Log::Warning("RoomPlayer: the icon address of player " +
                           std::to_string(inputAuthority().playerId()) +
                           " is not on a trusted host; no icon is fetched.");
        return;
    }
    // The lambda captures nothing and takes all it needs as parameters. The lambda object is gone
    // at the end of this statement, and captures would go with it, while parameters are copied
    // into the coroutine's frame and last as long as it runs.
    [](RoomPlayer* self, std::shared_ptr<bool> alive, std::string url) -> loom::Task<void> {
        co_await loom::NextFrame();
        auto fetching = DownloadHelper::GetRemoteTexture(url);
        std::optional<std::string> bytes = co_await fetching;
        // The download may outlast the player, so self is not touched before this check.
        if (!*alive) co_return;
        // The size is checked before decoding, so an oversized download costs no decoding work.
        // Exactly kMaxIconBytes is still accepted.
        if (bytes && bytes->size() <= kMaxIconBytes) {
            if (auto texture = loom::render::LoadImage("PlayerIcon", *bytes)) {
                const float w = static_cast<float>(texture->width());
                const float h = static_cast<float>(texture->height());
                // The rectangle covers the whole picture: 64 by 32 pixels gives (0, 0, 64, 32).
                self->_playerIcon = loom::render::Sprite::Create(texture, loom::Rect(0, 0, w, h), {0, 0});
            }
        } else if (bytes) {
            loom::Log::Warning("RoomPlayer: the icon picture is larger than the limit; it is not shown.");
        }
        co_await loom::NextFrame();
    }(this, _alive, url);
}

// Asks over the hub for the cat's definition and sets the icon when the answer comes, which may be
// after the player has gone. An id nobody knows, answered with null, keeps the old icon.
void RoomPlayer::OnCatCharacterIDChanged(int32_t id) {
    RequestCatCharacterSOEvent e;
    e.ID = id;
    e.ResponseCatCharacterSO = [this, alive = _alive](const CatCharacterSO* cat) {
        if (!*alive || !cat) return;
        if (PlayerProfile::characterIcon) _playerIcon = PlayerProfile::characterIcon(*cat);
    };
    detail::Publish(std::move(e));
}

void RoomPlayer::OnBeanDataChanged(const BeanData& data) {
    // Data with an empty B leaves the earlier display data in place, which is why Despawned has to
    // reset that itself.
    if (data.B.IsEmpty()) return;
    PlayerSableBeanDisplayData d;
    d.B = Value(data.B);
    d.H = Value(data.H);
    d.IB = Value(data.IB);
    d.T = Value(data.T);
    d.F = Value(data.F);
    // Only the traits are copied; the level stays in netBeanData, and readers must take it from
    // there.
    playerSableBeanDisplayData = d;
}

}  // namespace Quillmoor::Networking
