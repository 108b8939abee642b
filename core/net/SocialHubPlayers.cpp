/*
 * Keeps a map from player to avatar handle and checks the avatar's type by dynamic_cast on both
 * filing and lookup; a null avatar fails that cast and is refused.
 */
#include "core/net/SocialHubPlayers.h"

namespace Quillmoor {

bool SocialHubPlayers::Set(loom::net::PlayerRef player, loom::Component* avatar) {
    if (!dynamic_cast<ISocialHubPlayer*>(avatar)) return false;
    entries_.Get()[player] = loom::Handle<loom::Component>(avatar);
    return true;
}

bool SocialHubPlayers::Remove(loom::net::PlayerRef player) {
    return entries_.Get().erase(player) != 0;
}

ISocialHubPlayer* SocialHubPlayers::Find(loom::net::PlayerRef player) {
    auto& table = entries_.Get();
    auto it = table.find(player);
    return it == table.end() ? nullptr : dynamic_cast<ISocialHubPlayer*>(it->second.Get());
}

std::vector<loom::net::PlayerRef> SocialHubPlayers::Players() {
    std::vector<loom::net::PlayerRef> players;
    // Lists the keys without looking at the avatars, so a player whose avatar was destroyed is
    // still included.
    for (const auto& [player, avatar] : entries_.Get()) players.push_back(player);
    return players;
}

}  // namespace Quillmoor
