#pragma once
// The cat of a team room's stage avatar: the avatar's cat model drawn as the
// room player it shows, and drawn again when that player's traits change or
// the avatar shows another player.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"

namespace Quillmoor::Networking {
class RoomPlayer;
class TeamPlayer;
}  // namespace Quillmoor::Networking

namespace Quillmoor::Home {

class IsoCatDisplay;

class TeamAvatarLook final : public loom::Component {
public:
    LOOM_COMPONENT(TeamAvatarLook)
    loom::Handle<IsoCatDisplay> display;
    loom::Handle<Networking::TeamPlayer> avatar;

    // Draws the cat as `player` (nothing changes for none).
    void Show(Networking::RoomPlayer* player);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Release();

    loom::Handle<Networking::RoomPlayer> _shown;
    loom::SignalConnection _boundConnection = 0;
    loom::SignalConnection _traitConnection = 0;
};

// The avatar's cat model and its look, under the avatar's root.
void BuildTeamAvatarCat(loom::GameObject& root);

}  // namespace Quillmoor::Home
