#pragma once
// The signed-in player's client-side data for the whole run: the profile, the
// inventory parts, and the book-keeping of the game round in progress. Every
// screen reaches it through `UserRuntimeData::Instance`.
//
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/player/PlayerInventoryData.h"
#include "backend/player/PlayerProfile.h"
#include "backend/records/APIGameRound.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

enum class ESaveType : int32_t { Inventory = 0, PlayerState = 1, Buildings = 2 };

struct SaveGameParameters {
    std::vector<ESaveType> saveTypes;
    bool ClearBackpackToolbar = false;
    explicit SaveGameParameters(std::vector<ESaveType> types) : saveTypes(std::move(types)) {}
    bool Has(ESaveType type) const;
};

class UserRuntimeData {
public:
    static inline loom::DeviceSlot<UserRuntimeData> Instance;

    // Creates the one instance (again after `Shutdown`) and subscribes it on the hub.
    static UserRuntimeData* Initialize();
    // Drops the instance and its subscriptions (tests, process end).
    static void Shutdown();

    // Saves the asked parts as one partial inventory document. A save is
    // refused while the parts hold no data of the signed-in account (after a
    // logout, before the first fetch): it would overwrite that account's
    // progress with another account's or with nothing.
    //
    // With `Inventory` the slot inventories are asked for first and go out
    // as `inventories`. Such saves carry absolute lists and run one at a
    // time: one asked meanwhile waits and then sends the lists of that time.
    static loom::Task<void> SaveGameAsync(SaveGameParameters parameters);
    // The signed-in player's profile; null before the data or the profile exist.
    static APIProfile* SignedInProfile() {
        UserRuntimeData* data = Instance.get();
        return data && data->playerProfile.Profile() ? &*data->playerProfile.Profile() : nullptr;
    }

    int32_t EquippedSableBeanIndex() const { return playerMiscData.EquippedSableBeanIndex(); }
    void SetEquippedSableBeanIndex(int32_t index) { playerMiscData.SetEquippedSableBeanIndex(index); }
    const APINFT* EquippedSableBeanNFT() const;

    Nullable<APIGameRound> currentGameRound;
    std::map<std::string, APIGameRound::GameRoundDetails> currentGameRoundByUserName;
    std::vector<SubscriptionToken> _tokenList;
    PlayerInventoryData playerInventoryData{_tokenList};
    PlayerBuildingData playerBuildingData;
    PlayerStateData playerStateData;
    PlayerMiscData playerMiscData;
    PlayerProfile playerProfile;
    std::map<std::string, PlayerRef> PlayersAddressToPlayerRef;

private:
    UserRuntimeData() = default;
    bool inventorySaveInFlight_ = false;
    void OnLogout(const LogoutEvent& e);
};

}  // namespace Quillmoor
