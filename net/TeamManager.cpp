/*
 * Turns room players into avatars on the stage. UpdateTeamPlayer is the way in: the state
 * authority claims a slot, spawns the avatar and records it in the replicated dictionary, while
 * another peer binds its own copy once the entry is there. From then on hub events and the bound
 * room player's signal keep the avatar's marks current. Slot flags belong to the local stage and
 * are not replicated; they are freed by RemoveSlotChild when a player leaves or a spawn fails, and
 * by Reset when the manager despawns.
 */
#include "net/TeamManager.h"

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/SessionEvents.h"
#include "net/ConnectionUtilities.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Networking {

using namespace MessageHubEvents;

namespace {
void Release(std::vector<SubscriptionToken>& tokens) {
    // Without a hub there is nothing to unsubscribe from, and the tokens are just dropped.
    // Clearing the list makes a second call do nothing.
    if (IMessageHub* hub = Hub()) {
        for (auto& token : tokens) hub->Unsubscribe(token);
    }
    tokens.clear();
}
void Show(const loom::Handle<loom::GameObject>& object, bool shown) {
    if (auto* o = object.Get()) o->SetActive(shown);
}
TeamRoomUI* FindStage() {
    if (TeamRoomUI* stage = TeamRoomUI::Instance()) return stage;
    auto* engine = loom::Engine::CurrentOrNull();
    if (!engine) return nullptr;
    // Instance is set only in Awake, so a stage that has not woken yet has to be searched for in
    // the scenes.
    auto found = engine->scenes().FindObjectsOfType<TeamRoomUI>(true);
    return found.empty() ? nullptr : found.front();
}
}  // namespace

// ---- TeamRoomUI ----

loom::GameObject* TeamRoomUI::SpawnGroup() {
    TeamRoomUI* stage = Instance();
    return stage ? stage->_spawnGroup.Get() : nullptr;
}

std::pair<loom::GameObject*, int> TeamRoomUI::GetEmptySlot() {
    for (int i = 0; i < 4; ++i) {
        if (_slotUsed[static_cast<size_t>(i)]) continue;
        // The slot is marked before it is returned, so the next call gives another one. With slots
        // 0 and 2 taken, this call gives index 1 and the next gives 3.
        _slotUsed[static_cast<size_t>(i)] = true;
        return {_playerSlots[static_cast<size_t>(i)].Get(), i};
    }
    return {nullptr, -1};
}

void TeamRoomUI::RemoveSlotChild(int slotIndex) {
    // Frees the flag only; the avatar in the slot is despawned by the caller. The range check
    // matters because SlotIndex is -1 on an avatar that never got a slot on this peer.
    if (slotIndex >= 0 && slotIndex < 4) _slotUsed[static_cast<size_t>(slotIndex)] = false;
}

loom::GameObject* TeamRoomUI::GetSlotByIndex(int index) const {
    // Counts from 1, unlike GetEmptySlot: index 3 here is _playerSlots[2], which GetEmptySlot
    // reports as 2.
    if (index >= 1 && index <= 4) return _playerSlots[static_cast<size_t>(index - 1)].Get();
    loom::Log::Warning(loom::Format(
        "Cannot find a player slot with index = {0}, returning _player1Slot as fallback...", index));
    return _playerSlots[0].Get();
}

void TeamRoomUI::EnableCamera(bool enabled) {
    Show(_teamRoomCamera, enabled);
}
void TeamRoomUI::EnableSpawnGroup(bool enabled) {
    Show(_spawnGroup, enabled);
}

void TeamRoomUI::Reset() {
    EnableCamera(false);
    EnableSpawnGroup(true);
    // Frees all four slots without touching the avatars in them; TeamManager::Despawned removes
    // those itself.
    _slotUsed.fill(false);
}

// ---- TeamPlayer ----

void TeamPlayer::Spawned() {
    // The handlers capture this, so their tokens are kept for Despawned to release before the
    // avatar goes away.
    if (IMessageHub* hub = Hub()) {
        _tokenList.push_back(
            hub->Subscribe<UpdateRoomPlayerReadyStateEvent>([this](UpdateRoomPlayerReadyStateEvent& e) {
                // Each avatar hears the event for every player, and only the one whose input
                // authority matches may react.
                if (e.PlayerRef != inputAuthority()) return;
                try {
                    SetLeadIcon(IsRoomHost(e.PlayerRef));
                    UpdateReadyStatus(e.IsReady);
                } catch (const std::exception& ex) {
                    loom::Log::Error(ex.what());
                }
            }));
        _tokenList.push_back(
            hub->Subscribe<UpdateRoomPlayerDisplayNameEvent>([this](UpdateRoomPlayerDisplayNameEvent& e) {
                if (e.PlayerRef != inputAuthority()) return;
                try {
                    SetName(e.DisplayName);
                } catch (const std::exception& ex) {
                    loom::Log::Error(ex.what());
                }
            }));
        // No filter on the player here: every avatar compares itself with the new host, so the old
        // host's mark goes off as the new one comes on.
        _tokenList.push_back(hub->Subscribe<RoomHostPlayerChangedEvent>(
            [this](RoomHostPlayerChangedEvent& e) { SetLeadIcon(e.RoomHostPlayer == inputAuthority()); }));
    }
    if (loom::Transform* t = transform()) {
        loom::GameObject* group = TeamRoomUI::SpawnGroup();
        // With no stage the avatar gets no parent. The scale is set after the parent because it is
        // relative to it.
        t->SetParent(group ? group->transform() : nullptr);
        t->SetLocalScale(loom::Vector3::one());
    }
}

void TeamPlayer::Despawned(loom::net::NetworkRunner&, bool) {
    Release(_tokenList);
    // The handle gives null if the room player went first; its signal went with it, so there is
    // nothing left to disconnect.
    if (RoomPlayer* bound = _roomPlayer.Get())
        bound->Local_OnPlayerStateNetworkDataChanged.Disconnect(_stateConnection);
    _roomPlayer = nullptr;
}

std::pair<std::string, loom::Color> TeamPlayer::NameFor(const std::string& displayName) const {
    const bool own = HasInputAuthority();
    // The empty name is tested first, so the local player without a name reads "No Name" in the
    // local colour, not "YOU".
    if (displayName.empty()) return {"No Name", own ? kLocalNameColor : loom::Color::white()};
    return {own ? "YOU" : displayName, own ? kLocalNameColor : loom::Color::white()};
}

void TeamPlayer::SetName(const std::string& displayName) {
    std::tie(_playerName, _playerNameColor) = NameFor(displayName);
}

void TeamPlayer::SetLeadIcon(bool shown) {
    Show(_leadIcon, shown);
}

bool TeamPlayer::IsRoomHost(PlayerRef player) const {
    return Session::HasInstance() && Session::Instance()->RoomHost() == player;
}

void TeamPlayer::UpdatePlayerInfo(RoomPlayer* roomPlayer, int slotIndex) {
    // The old connection is cut before rebinding, or the former player's changes would still reach
    // this avatar.
    if (RoomPlayer* bound = _roomPlayer.Get())
        bound->Local_OnPlayerStateNetworkDataChanged.Disconnect(_stateConnection);
    _roomPlayer = roomPlayer;
    SlotIndex = slotIndex;
    // Raised before the null check, so listeners also hear of an unbinding. A null player leaves
    // the name and marks as they were.
    OnBoundRoomPlayer.Raise(roomPlayer);
    if (!roomPlayer) return;
    _stateConnection = roomPlayer->Local_OnPlayerStateNetworkDataChanged.Connect(
        [this](const PlayerStateNetworkDataChangedEvent& e) {
            if (e.TargetPlayer != inputAuthority() || !e.PlayerStateNetworkData) return;
            // An empty weapon in a change is skipped, so listeners keep the last one they were
            // given.
            if (!e.PlayerStateNetworkData->PrimaryWeapon.IsEmpty())
                OnUpdatePlayerWeapon.Raise(e.PlayerStateNetworkData->PrimaryWeapon);
        });
    // The subscriptions report only later changes, so the present name, host mark, ready state and
    // weapon are pushed once here.
    SetName(roomPlayer->DisplayName());
    SetLeadIcon(Session::HasInstance() && Session::Instance()->RoomHostPlayer() == roomPlayer);
    UpdateReadyStatus(roomPlayer->IsReadyToEnterGame());
    OnUpdatePlayerWeapon.Raise(roomPlayer->GetPlayerStateNetworkData().PrimaryWeapon);
}

void TeamPlayer::UpdateReadyStatus(bool isReady) {
    Show(_notReadyButton, !isReady);
    Show(_readyButton, isReady);
}

void TeamPlayer::OnPointerDown(loom::Vector2 pointerPosition) {
    // Presses are ignored while the raycast is off, which TeamManager::EnableCamera ties to the
    // stage camera, and when there is no valid network object or session.
    if (!_raycastEnabled || !object() || !object()->IsValid() || !Session::HasInstance()) return;
    Session* session = Session::Instance();
    RoomPlayer* requester = nullptr;
    if (!session->TryGetLocalRoomPlayer(requester) || !requester) return;
    RoomPlayer* target = session->GetRoomPlayer(inputAuthority());
    // Pressing one's own avatar opens nothing.
    if (requester == target) return;
    loom::Log::Warning(loom::Format("TeamRoom: Request {0} information ui from {1}",
                                    target ? target->DisplayName() : std::string(),
                                    requester->DisplayName()));
    detail::Publish(TeamPlayerInteractUITriggerEvent(target, requester, pointerPosition));
}

// ---- TeamManager ----

TeamManager* TeamManager::Instance() {
    TeamManager* m = _instance;
    // Logs on every call without an instance; HasInstance asks the same silently.
    if (!m) loom::Log::Error("TeamManager: no instance!");
    return m;
}

void TeamManager::Spawned() {
    _instance = this;
    _local_teamRoomUI = FindStage();
}

void TeamManager::ServerInit() {
    // Only the state authority clears away the avatars of leaving players; the other peers see the
    // result through replication.
    if (!HasStateAuthority()) return;
    if (IMessageHub* hub = Hub()) {
        _tokenList.push_back(hub->Subscribe<PlayerLeftEvent>([this](PlayerLeftEvent& e) {
            // Only the leaves of this room's session concern its stage.
            if (e.Runner == runner()) OnRoomPlayerLeft(e.PlayerRef);
        }));
    }
}

TeamPlayer* TeamManager::GetTeamPlayer(PlayerRef player) const {
    TeamPlayerRef ref;
    // Null means either that the player has no entry or that the entry's avatar cannot be found on
    // this peer, so callers that care must check the key too.
    if (!runner() || !_teamPlayers.TryGet(player, ref)) return nullptr;
    TeamPlayer* avatar = nullptr;
    runner()->TryFindBehaviour(ref, avatar);
    return avatar;
}

void TeamManager::UpdateTeamPlayer(RoomPlayer* roomPlayer) {
    if (!roomPlayer) return;
    const PlayerRef key = roomPlayer->inputAuthority();
    if (_teamPlayers.ContainsKey(key)) {
        // Another peer's copy of an avatar is bound here, so its name and
        // marks show on this peer too, not only after the next change.
        TeamPlayer* avatar = GetTeamPlayer(key);
        // SlotIndex is passed back unchanged because it is not replicated: on a peer that did not
        // spawn the avatar it stays -1.
        if (avatar && !avatar->IsBound()) avatar->UpdatePlayerInfo(roomPlayer, avatar->SlotIndex);
        // Leaving here even when the avatar is missing or already bound keeps repeated calls from
        // spawning a second one for the same player.
        return;
    }
    // Only the state authority gives avatars out; the others see its
    // dictionary replicated.
    if (!HasStateAuthority()) return;
    if (!_local_teamRoomUI) _local_teamRoomUI = FindStage();
    TeamRoomUI* stage = _local_teamRoomUI.Get();
    if (!stage) return;
    auto [slot, index] = stage->GetEmptySlot();
    // With all four slots taken, a further player gets no avatar.
    if (!slot) return;
    const loom::Vector3 position = slot->transform()->position();
    if (position == loom::Vector3::zero()) return;  // a slot left unplaced; it stays taken
    // The avatar's event filters compare inputAuthority() with a player ref, so the player's key
    // goes into the spawn.
    loom::net::NetworkObject* spawned =
        runner()->Spawn(_server_teamPlayer, position, loom::Quaternion::identity(), key);
    TeamPlayer* avatar = spawned ? spawned->gameObject()->GetComponent<TeamPlayer>() : nullptr;
    if (!avatar) {
        // Without an avatar nobody would free this slot later, so it is handed back at once.
        stage->RemoveSlotChild(index);
        return;
    }
    // Storing the index on the avatar is what lets OnRoomPlayerLeft free the right slot.
    avatar->UpdatePlayerInfo(roomPlayer, index);
    _teamPlayers.Add(key, TeamPlayerRef(avatar));
    loom::Log::Warning(loom::Format("TeamRoom!: Player spawned {0} | Player Position: {1}",
                                    roomPlayer->DisplayName(),
                                    loom::Format("({0}, {1}, {2})", position.x, position.y, position.z)));
}

void TeamManager::OnRoomPlayerLeft(PlayerRef player) {
    TeamPlayer* avatar = GetTeamPlayer(player);
    if (!_teamPlayers.ContainsKey(player)) return;
    if (avatar) {
        // The slot is freed before the despawn because its index is read from the avatar.
        if (TeamRoomUI* stage = _local_teamRoomUI.Get()) stage->RemoveSlotChild(avatar->SlotIndex);
        runner()->Despawn(avatar->object());
    }
    // Done even when the avatar was not found, so a stale entry cannot block a new avatar for the
    // same player ref.
    _teamPlayers.Remove(player);
}

void TeamManager::EnableCamera(bool isCameraEnable, bool isSpawnGroupEnable) {
    (void)isSpawnGroupEnable;  // callers pass it, the stage's avatars stay as they are
    if (TeamRoomUI* stage = _local_teamRoomUI.Get()) stage->EnableCamera(isCameraEnable);
    for (const auto& [player, ref] : _teamPlayers.ToVector()) {
        TeamPlayer* avatar = nullptr;
        // Avatars can be pressed only while the stage camera is on; refs that do not resolve on
        // this peer are skipped.
        if (runner() && runner()->TryFindBehaviour(ref, avatar) && avatar)
            avatar->EnableRaycast(isCameraEnable);
    }
}

void TeamManager::Despawned(loom::net::NetworkRunner& r, bool) {
    // Cleared only if it still points here, so a manager spawned later keeps its place.
    if (_instance.get() == this) _instance = nullptr;
    if (TeamRoomUI* stage = _local_teamRoomUI.Get()) stage->Reset();
    if (HasStateAuthority()) {
        // The loop needs the refs, so the dictionary is cleared only after it.
        for (const auto& [player, ref] : _teamPlayers.ToVector()) {
            TeamPlayer* avatar = nullptr;
            if (r.TryFindBehaviour(ref, avatar) && avatar && avatar->object()) r.Despawn(avatar->object());
        }
    }
    _teamPlayers.Clear();
    Release(_tokenList);
}

}  // namespace Quillmoor::Networking
