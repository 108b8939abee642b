#pragma once
// The appearance holder of one cat model. `SetCatDisplay` is the one way to
// change the look: it keeps the caller's record itself (later changes by the
// caller show at the next redraw) when the record has a body, and always
// tells the display to redraw. In a mission room it follows the networked
// trait codes of the room player of its object's input authority, so every
// peer draws a cat from the same codes.

#include <functional>
#include <memory>
#include <vector>

#include "core/data/CharacterDefinitions.h"
#include "core/data/PlayerMirelDisplayData.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor::Networking {
class RoomPlayer;
}

namespace Quillmoor::Home {

using DisplayRecord = std::shared_ptr<PlayerMirelDisplayData>;

class PlayerMirelData : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(PlayerMirelData)

    // Scene values.
    bool _useRandomCatCharacterSO = false;
    CatCharacterSO* _customCatCharacterSO = nullptr;
    std::vector<CatCharacterSO*> _catCharacterSOList;

    // The white cat: E0, M0, W0, B0, T0 and nothing else.
    static PlayerMirelDisplayData WhiteCat();

    const DisplayRecord& DisplayData() const { return _displayData; }
    // The current record, or a new white cat when there is none (not stored).
    DisplayRecord GetMirelDisplayData() const;
    void SetCatDisplay(DisplayRecord catDisplayData, std::function<void()> callback);
    // The default look: a random cat character of the list (when asked), else
    // the custom one, else the white cat. Raises nothing.
    void SetupDefaultCatDisplayData();

    // Handlers take the completion callback the display calls once the new
    // look is on its front-left rig (may be empty).
    loom::Signal<std::function<void()>> OnSetCatDisplay;

    // The room player followed, or null.
    Networking::RoomPlayer* FollowedRoomPlayer() const { return _roomPlayer.Get(); }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void OnDestroy() override;

private:
    void Release();

    DisplayRecord _displayData;
    TokenList _tokenList;
    loom::Handle<Networking::RoomPlayer> _roomPlayer;
    loom::SignalConnection _roomPlayerConnection = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Quillmoor::Home
