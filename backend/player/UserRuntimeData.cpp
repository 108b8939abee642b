/*
 * Holds each device's single player data object, feeds it from hub events and saves it to the
 * backend. Initialize creates the object and subscribes it; inventory updates, the end of a
 * mission and logout then fill or clear its parts until Shutdown unsubscribes and destroys it.
 * SaveGameAsync gathers the asked parts into one document and sends it. Because it suspends, it
 * compares Instance with the object it started on before touching that object again.
 */
#include "backend/player/UserRuntimeData.h"

#include <algorithm>

#include "backend/client/API.h"
#include "backend/facade/APIManager.h"
#include "backend/links/CoreLink.h"
#include "backend/player/GameDataLastUpdate.h"
#include "backend/player/SignInInventory.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

namespace {
// Each device owns its own runtime data.
std::unique_ptr<UserRuntimeData>& Owned() {
    static loom::DeviceLocal<std::unique_ptr<UserRuntimeData>> owned;
    return owned.Get();
}
}  // namespace

bool SaveGameParameters::Has(ESaveType type) const {
    return std::find(saveTypes.begin(), saveTypes.end(), type) != saveTypes.end();
}

UserRuntimeData* UserRuntimeData::Initialize() {
    // The handlers below capture a raw pointer to the object, so an earlier instance must be
    // unsubscribed before it is replaced.
    Shutdown();
    Owned().reset(new UserRuntimeData());
    Instance = Owned().get();
    auto* self = Instance.get();
    self->currentGameRound = APIGameRound{};
    if (auto* hub = MessageHubSingleton::Instance()) {
        self->_tokenList.push_back(
            hub->Subscribe<InventoryListUpdateFromServerEvent>([self](InventoryListUpdateFromServerEvent& e) {
                self->playerStateData.OnInventoryListUpdateFromServerEvent(e);
                self->playerMiscData.OnInventoryListUpdateFromServerEvent(e);
                self->playerProfile.OnInventoryListUpdateFromServerEvent(e);
            }));
        self->_tokenList.push_back(
            hub->Subscribe<MissionCompleteGameEndEvent>([self](MissionCompleteGameEndEvent&) {
                self->currentGameRound.reset();
                self->currentGameRoundByUserName.clear();
            }));
        self->_tokenList.push_back(
            hub->Subscribe<LogoutEvent>([self](LogoutEvent& e) { self->OnLogout(e); }));
    } else {
        BackendLink::Log(BackendLink::LogLevel::Error,
                         "UserRuntimeData.Initialize: no message hub; player data stays empty");
    }
    return self;
}

void UserRuntimeData::Shutdown() {
    if (auto& owned = Owned()) {
        if (auto* hub = MessageHubSingleton::Instance()) {
            // Done while the object still exists: the tokens live in it, and a handler left on the
            // hub would point to freed memory.
            for (const auto& token : owned->_tokenList) hub->Unsubscribe(token);
        }
    }
    Owned().reset();
    Instance = nullptr;
}

// Logout empties parts of the object but keeps it and its subscriptions, so the next account uses
// the same instance.
void UserRuntimeData::OnLogout(const LogoutEvent& e) {
    playerProfile.OnLogoutEvent(e);
    // The next account must not inherit this one's state, misc block or stamps.
    playerStateData.Clear();
    playerMiscData.Clear();
    GameDataLastUpdate::Reset();
}

loom::Task<void> FetchSignInInventoryAsync(UserRuntimeData& data) {
    using Type = APIInventorySchemaV2::InventoryType;
    std::vector<Type> types = {
        Type::inventory,   Type::backpack, Type::toolbar,   Type::building, Type::player_state,
        Type::inventories, Type::misc,     Type::character, Type::gear,     Type::resource_inventories,
        Type::fragment,    Type::essence};
    // Reads the cat list of the profile, so the profile must be installed before this fetch
    // starts.
    if (data.playerProfile.HasCatNFT()) types.push_back(Type::on_chain_inventory);
    auto fetch = data.playerInventoryData.FetchInventoryDataAsync(std::move(types));
    co_await fetch;
}

const APINFT* UserRuntimeData::EquippedSableBeanNFT() const {
    const auto& beans = playerProfile.SableBeanNFTs();
    if (beans.empty()) return nullptr;
    const APINFT* chosen = playerProfile.GetSableBeanNFTByIndex(EquippedSableBeanIndex());
    // An index that finds no companion falls back to the first one, so null means the player owns
    // none. That fallback points into the profile's list and is valid only until the list changes.
    return chosen ? chosen : &beans.front();
}

loom::Task<void> UserRuntimeData::SaveGameAsync(SaveGameParameters parameters) {
    auto* self = Instance.get();
    if (!self) {
        BackendLink::Log(BackendLink::LogLevel::Error,
                         "UserRuntimeData.SaveGameAsync: not initialised; nothing saved");
        co_return;
    }
    const bool wantsState = parameters.Has(ESaveType::PlayerState);
    const bool wantsInventory = parameters.Has(ESaveType::Inventory);
    // Misc data goes into every save and so must always be loaded; the player state matters only
    // when it was asked for.
    if (!self->playerProfile.Profile() || !self->playerMiscData.loaded() ||
        (wantsState && !self->playerStateData.loaded())) {
        BackendLink::Log(
            BackendLink::LogLevel::Error,
            "UserRuntimeData.SaveGameAsync: the player data of the signed-in account is not loaded; "
            "nothing saved");
        // Refusals are published too, so listeners waiting for a result get one. The inventory
        // result follows only if the inventory was asked for.
        if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(SaveGameResultEvent{false});
        if (wantsInventory) {
            if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(InventorySaveResultEvent{false});
        }
        co_return;
    }
    // No account is signed in yet (the guest's lessons hand over to the
    // backend before its sign-in has answered): there is nobody to save for,
    // and the request would go out without a credential.
    const auto& token = APIs::API::AccessToken;
    // The token is checked only when the backend is in use; with IgnoreBackend the save goes on
    // without one.
    if (!APIs::API::IgnoreBackend() && (!token || token->empty() || *token == APIs::API::PlaceholderGrant)) {
        BackendLink::Log(BackendLink::LogLevel::Verbose,
                         "UserRuntimeData.SaveGameAsync: no account signed in yet; nothing saved");
        if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(SaveGameResultEvent{false});
        if (wantsInventory) {
            if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(InventorySaveResultEvent{false});
        }
        co_return;
    }
    if (wantsInventory) {
        // Whole lists go out; a later save overtaking an earlier one could
        // put older lists last, so they wait their turn.
        while (Instance.get() == self && self->inventorySaveInFlight_) co_await loom::NextFrame();
        if (Instance.get() != self) co_return;
        // Nothing suspends between seeing the flag clear and setting it, so of two waiting saves
        // the first to resume takes the turn and the other keeps waiting.
        self->inventorySaveInFlight_ = true;
    }
    APIInventorySchemaV2 document;
    bool carriesLists = false;
    if (wantsInventory) {
        // The event asks for the current slot inventories, so it must go out before
        // TakeSavingInventories collects them for the document.
        if (auto* hub = MessageHubSingleton::Instance())
            hub->Publish(SaveInventoryToServerEvent{parameters.ClearBackpackToolbar});
        carriesLists = self->playerInventoryData.TakeSavingInventories(document);
    }
    if (parameters.Has(ESaveType::Buildings)) self->playerBuildingData.SaveHomeSpaceBuildings(document);
    if (wantsState) self->playerStateData.SavePlayerState(document);
    self->playerMiscData.SaveMiscData(document);
    bool succeeded = false;
    auto* hub = MessageHubSingleton::Instance();
    SubscriptionToken result;
    // Subscribed before the request starts so that its result can't be missed. If no result
    // arrives, succeeded stays false and the save is reported as failed.
    if (hub && carriesLists)
        result = hub->Subscribe<SaveGameResultEvent>([&](SaveGameResultEvent& e) { succeeded = e.success; });
    auto save = APIs::APIManager::SaveInventoryListToServerAsync(std::move(document));
    co_await save;
    // The handler refers to a local of this coroutine, so it must come off the hub before any
    // return, including the one just below.
    if (hub && carriesLists) hub->Unsubscribe(result);
    if (Instance.get() != self) co_return;
    // Cleared before the result is published, so a listener that answers with another inventory
    // save finds the turn free.
    if (wantsInventory) self->inventorySaveInFlight_ = false;
    if (hub && carriesLists) hub->Publish(InventorySaveResultEvent{succeeded});
}

}  // namespace Quillmoor
