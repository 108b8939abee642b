/*
 * Chooses a cat's first look, stores later ones and raises the redraw signal. Once spawned on the
 * main game's runner, the holder hooks the room player's trait signal, and each change arrives as
 * a fresh record through SetCatDisplay. Spawned only makes the connection and sets no look itself.
 * Despawning and destruction both go through Release, which undoes the hook.
 */
#include "home/appearance/PlayerMirelData.h"

#include "core/data/CharacterDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Home {

using Attribute::EGameState;
using Maps::Models::GameContext;

PlayerMirelDisplayData PlayerMirelData::WhiteCat() {
    PlayerMirelDisplayData d;
    d.E = "E0";
    d.M = "M0";
    d.W = "W0";
    d.B = "B0";
    d.T = "T0";
    return d;
}

DisplayRecord PlayerMirelData::GetMirelDisplayData() const {
    // Without a record each call builds its own white cat, so edits to that result never reach
    // this holder.
    return _displayData ? _displayData : std::make_shared<PlayerMirelDisplayData>(WhiteCat());
}

void PlayerMirelData::SetCatDisplay(DisplayRecord catDisplayData, std::function<void()> callback) {
    // A record without a body is not kept: the display redraws the old look.
    if (catDisplayData && !catDisplayData->B.empty()) _displayData = std::move(catDisplayData);
    // The callback travels with the signal and is not run here, so the handler that redraws is the
    // one to call it.
    OnSetCatDisplay.Raise(std::move(callback));
}

void PlayerMirelData::SetupDefaultCatDisplayData() {
    // The white cat goes in first, so an empty list or a null pick still leaves a whole look. The
    // custom character is tried only with the random flag off, not as a second choice after a
    // failed pick.
    _displayData = std::make_shared<PlayerMirelDisplayData>(WhiteCat());
    if (_useRandomCatCharacterSO) {
        if (!_catCharacterSOList.empty()) {
            int index = loom::Random::Range(0, static_cast<int>(_catCharacterSOList.size()));
            if (CatCharacterSO* cat = _catCharacterSOList[static_cast<size_t>(index)])
                _displayData = std::make_shared<PlayerMirelDisplayData>(cat->CatDisplayData());
        }
    } else if (_customCatCharacterSO) {
        _displayData = std::make_shared<PlayerMirelDisplayData>(_customCatCharacterSO->CatDisplayData());
    }
}

void PlayerMirelData::Spawned() {
    GameContext::Runner* mainGame = nullptr;
    if (!GameContext::TryGetGameSessionRunner(EGameSessionType::MainGame, mainGame) || mainGame != runner())
        return;
    const EGameState state = GameContext::CurrentGameState();
    if (state == EGameState::HomeSpaceInRoom) {
        if (runner()->gameMode() == loom::net::GameMode::Single || !Networking::Session::HasInstance())
            return;
        auto* session = Networking::Session::Instance();
        // In this state only the session's state authority follows a player. A missing room player
        // ends quietly here, while in the main game it is logged below.
        if (!session->HasStateAuthority() || !session->GetRoomPlayer(inputAuthority())) return;
    } else if (state != EGameState::MainGame) {
        return;
    }
    Networking::RoomPlayer* roomPlayer =
        Networking::Session::HasInstance() ? Networking::Session::Instance()->GetRoomPlayer(inputAuthority())
                                           : nullptr;
    if (!roomPlayer) {
        loom::Log::Error("PlayerMirelData.Spawned: Room player does not exist!");
        return;
    }
    _roomPlayer = roomPlayer;
    _roomPlayerConnection = roomPlayer->OnCatTraitChangedCallback.Connect(
        [this, alive = _alive](PlayerMirelDisplayData data, std::function<void()> callback) {
            // The lambda owns a share of the flag, so the flag can be read even after this object
            // is gone. It must be tested before any member is touched.
            if (!*alive) return;
            SetCatDisplay(std::make_shared<PlayerMirelDisplayData>(std::move(data)), std::move(callback));
        });
}

void PlayerMirelData::Release() {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    if (_roomPlayer && _roomPlayerConnection)
        _roomPlayer->OnCatTraitChangedCallback.Disconnect(_roomPlayerConnection);
    _roomPlayer = nullptr;
    _roomPlayerConnection = 0;
}

void PlayerMirelData::Despawned(loom::net::NetworkRunner&, bool) {
    Release();
}

void PlayerMirelData::OnDestroy() {
    *_alive = false;
    Release();
}

}  // namespace Quillmoor::Home
