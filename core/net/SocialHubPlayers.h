#pragma once
// The social hub's avatars known to this device, by player: the hub scene
// files every networked hub avatar here as it appears, and the player agent
// of a hub avatar takes its names and state record from its entry. Entries
// outlive the hub scene; only the player's leaving the hub session removes
// one. An avatar that has been destroyed reads as absent.
//
// One table per device. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/net/PlayerRef.h"

namespace Quillmoor {

// What others read of a hub avatar without knowing its networked layout.
class ISocialHubPlayer {
public:
    virtual ~ISocialHubPlayer() = default;
    virtual std::string Username() const = 0;
    virtual std::string DisplayName() const = 0;
};

class SocialHubPlayers {
public:
    // Adds the avatar under `player`, or replaces the one there. An object
    // that is not a hub avatar is refused (false).
    static bool Set(loom::net::PlayerRef player, loom::Component* avatar);
    // Whether an entry was removed.
    static bool Remove(loom::net::PlayerRef player);
    // The live avatar of `player`; null when absent or destroyed.
    static ISocialHubPlayer* Find(loom::net::PlayerRef player);
    // The avatar component itself, for readers that know its type.
    template <class T>
    static T* FindAs(loom::net::PlayerRef player) {
        auto& table = entries_.Get();
        auto it = table.find(player);
        return it == table.end() ? nullptr : dynamic_cast<T*>(it->second.Get());
    }
    static bool Contains(loom::net::PlayerRef player) { return entries_.Get().count(player) != 0; }
    static std::vector<loom::net::PlayerRef> Players();
    // Empties the table (a new account, tests).
    static void Clear() { entries_.Get().clear(); }

private:
    static inline loom::DeviceValue<std::map<loom::net::PlayerRef, loom::Handle<loom::Component>>> entries_;
};

}  // namespace Quillmoor
