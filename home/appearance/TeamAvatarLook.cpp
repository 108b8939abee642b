/*
 * Copies the look of the room player bound to a stage avatar into the cat's appearance holder,
 * which has it redrawn. Awake hooks the avatar's bound signal, and Show moves the trait hook from
 * the last player to the new one. Destruction drops both hooks.
 */
#include "home/appearance/TeamAvatarLook.h"

#include <memory>

#include "home/appearance/CatModels.h"
#include "home/appearance/IsoCatDisplay.h"
#include "home/appearance/PlayerMirelData.h"
#include "net/RoomPlayer.h"
#include "net/TeamManager.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor::Home {

void TeamAvatarLook::Awake() {
    Networking::TeamPlayer* team = avatar.Get();
    if (!team) return;
    _boundConnection =
        team->OnBoundRoomPlayer.Connect([this](Networking::RoomPlayer* player) { Show(player); });
    // A player bound before this hook was made is picked up here, without waiting for the next
    // signal.
    if (Networking::RoomPlayer* bound = team->BoundRoomPlayer()) Show(bound);
}

void TeamAvatarLook::Show(Networking::RoomPlayer* player) {
    // Showing the same player again stops here, so its look is not set twice and its trait hook
    // stays as it is.
    if (!player || player == _shown.Get()) return;
    Release();
    _shown = player;
    IsoCatDisplay* cat = display.Get();
    PlayerMirelData* looks = cat ? cat->CatData() : nullptr;
    if (!looks) return;
    looks->SetCatDisplay(std::make_shared<PlayerMirelDisplayData>(player->PlayerMirelDisplayData()), {});
    // The handler holds a handle and not the raw pointer: if the cat goes before the player does,
    // the trait change is simply dropped.
    loom::Handle<PlayerMirelData> held(looks);
    _traitConnection = player->OnCatTraitChangedCallback.Connect(
        [held](PlayerMirelDisplayData data, std::function<void()> callback) {
            if (PlayerMirelData* alive = held.Get())
                alive->SetCatDisplay(std::make_shared<PlayerMirelDisplayData>(std::move(data)),
                                     std::move(callback));
        });
}

void TeamAvatarLook::Release() {
    if (Networking::RoomPlayer* shown = _shown.Get(); shown && _traitConnection)
        shown->OnCatTraitChangedCallback.Disconnect(_traitConnection);
    _traitConnection = 0;
    _shown = nullptr;
}

void TeamAvatarLook::OnDestroy() {
    Release();
    if (Networking::TeamPlayer* team = avatar.Get(); team && _boundConnection)
        team->OnBoundRoomPlayer.Disconnect(_boundConnection);
    _boundConnection = 0;
}

void BuildTeamAvatarCat(loom::GameObject& root) {
    IsoCatDisplay* cat = BuildCatModel(*loom::GameObject::Create("Cat", &root), true);
    auto* look = root.AddComponent<TeamAvatarLook>();
    look->display = cat;
    look->avatar = root.GetComponent<Networking::TeamPlayer>();
}

}  // namespace Quillmoor::Home
