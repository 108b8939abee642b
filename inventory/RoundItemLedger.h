#pragma once
// The state authority's item ledger of the round on one runner, and the
// links that make the player character hand its usable items over and ask
// the ledger about each use.
//
// A runner counts item use while it is this device's mission runner: the
// home space and the social hub use items without a count. The ledger lives
// on the runner's object, so a new runner starts empty, and a room's reset
// into another round or map clears it. Fruit the state authority sees
// collected from a map resource are credited to every player in the room
// then, less the round's quest's share, as every player's device credits
// them; so is one resource of its kind. At the round's end the fruit, the
// collected resources and the items of their drops a player kept, which a
// player's record reports, are this ledger's: a player who came in late is
// not reported what was collected before it.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "inventory/ItemUseLedger.h"
#include "net/RoomPlayer.h"
#include "platform/engine/Component.h"

namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor::Maps {
class ResourceDataSO;
}

namespace Quillmoor::Inventory {

class RoundItemLedger final : public loom::Component {
public:
    LOOM_COMPONENT(RoundItemLedger)

    // The runner's ledger, made on first use.
    static RoundItemLedger& Of(loom::net::NetworkRunner& runner);
    // Whether uses on `runner` are counted (this device's mission runner).
    static bool Counts(const loom::net::NetworkRunner& runner);

    ItemUseLedger& Ledger() { return _ledger; }
    const ItemUseLedger& Ledger() const { return _ledger; }
    // Every player in the room got one resource of `kind` and the drops the
    // quest left them (the fruit among them usable from now on); a resource
    // without a definition drops nothing.
    void Server_AddCollectedResource(const std::string& kind, const Maps::ResourceDataSO* resource);
    // The resources of each kind the player got this round.
    std::map<std::string, int32_t> CollectedKinds(int32_t player) const;
    // The items of those resources' drops the player kept this round, by id.
    std::map<std::string, int32_t> CollectedItems(int32_t player) const;
    // A new round or map: nothing is held or collected.
    void Clear();

    // What of a collected item's amount stays with each player once the
    // round's quest took its share; all of it while this is unset. The boot
    // installs the mission's own rule, the one each device's inventory
    // applies, and it must be asked before the round counts the collection.
    static inline std::function<int32_t(const std::string& itemId, int32_t amount)> amountLeftAfterQuest;

private:
    ItemUseLedger _ledger;
    std::map<int32_t, std::map<std::string, int32_t>> _collectedKinds;
    std::map<int32_t, std::map<std::string, int32_t>> _collectedItems;
};

// A map resource's collection as the state authority of `runner` sees it:
// it and its fruit are credited while the runner is this device's mission
// runner. The round manager calls this before it counts the collection.
void CreditCollectedResource(loom::net::NetworkRunner& runner, const std::string& kind,
                             const Maps::ResourceDataSO* resource);

// The resources of each kind `runner`'s ledger saw the player get this
// round; none while the runner is not this device's mission runner or not
// the round's server.
std::optional<std::map<std::string, int32_t>> ServerCollectedResources(loom::net::NetworkRunner& runner,
                                                                       loom::net::PlayerRef player);

// This device's usable items: the fruit stacks and the toolbar's stacks;
// none while the device's inventory has not loaded its resource
// inventories (the fruit) yet.
std::optional<std::map<std::string, int32_t>> LocalUsableItems();
// This peer's fruit stacks as the round's end reports them: one per item id
// of the inventory's fruit resources.
std::vector<Networking::RoomPlayer::FruitStack> LocalFruitStacks();

// The items of the drops `runner`'s ledger saw the player keep this round,
// by id (the fruit among them); none where the kinds are none (not this
// device's mission runner, or not the round's server).
std::optional<std::map<std::string, int32_t>> ServerCollectedItems(loom::net::NetworkRunner& runner,
                                                                   loom::net::PlayerRef player);

// Installs the hand-over, the decision on each use and the reset.
void InstallRoundItemLedger();

}  // namespace Quillmoor::Inventory
