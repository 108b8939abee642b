#pragma once
// The local onboarding mode: a new player (a guest without an account, or a
// signed-in player whose onboarding state is below `SetDisplayName`) plays the
// first tutorial and the early campaigns against a profile and an inventory
// kept in the device's stored preferences ("LocalProfileSave",
// "LocalInventorySave") while the backend is switched off for the source
// `Onboarding`. The one instance loads and saves them, grants the scripted
// rewards, starts the tutorial and campaign maps, and completes onboarding:
// the real account is created or signed in, the state goes to the backend,
// the local saves are deleted and the player goes to the social hub.
//
// The backend client and the game context reach the instance through links
// that `InstallOnboardingLinks` fills.
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/records/APIInventorySchemaV2.h"
#include "backend/records/APIProfile.h"
#include "core/wiring/RequiredLink.h"
#include "net/context/CreateGameParameters.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

class BaseWeaponSO;

// A reward line of a campaign: item id to quantity, in insertion order.
using OnboardingRewardItems = std::vector<std::pair<std::string, int32_t>>;

class Onboarding {
public:
    static constexpr const char* LocalProfileSaveKey = "LocalProfileSave";
    static constexpr const char* LocalInventorySaveKey = "LocalInventorySave";
    static constexpr const char* StarterGunID = "G_11036";
    static constexpr int32_t StarterGunLevels = 10;
    static constexpr int32_t TutorialCatIndex = 2;

    explicit Onboarding(bool isGuestLogin);
    Onboarding(const Onboarding&) = delete;
    Onboarding& operator=(const Onboarding&) = delete;

    // Creates the instance (replacing any earlier one) and returns it.
    static Onboarding& Create(bool isGuestLogin);
    // The instance; none, with an error line, when there is none.
    static Onboarding* Instance();
    static bool HasInstance();
    static void DestroyInstance();

    bool IsGuestLogin = false;

    // The stored local profile (its default stored at once when absent or
    // empty) made the runtime profile.
    APIProfile LoadLocalProfile();
    // The stored local inventory, or its default (kept in memory only).
    APIInventorySchemaV2 LoadLocalInventory();
    // Copies the runtime characters, gear, resources and player state into
    // the local document and stores it.
    void UpdateLocalAPIInventory();
    // Stores the runtime profile through the backend client (locally while
    // the backend is off).
    static loom::Task<bool> SaveOnboardingState();

    void CompleteFirstTutorialMap();
    void FinishFindWarriorGetBigBone();
    void FinishUpgradeGear();
    static void ClaimMachineGunCampaignReward(OnboardingRewardItems& allRewardItems);
    static void ClaimShotgunCampaignReward(OnboardingRewardItems& allRewardItems);
    void ClaimHammerCampaignReward(OnboardingRewardItems& allRewardItems);
    void OnUpgradedMusket();
    void GetWeapon(const BaseWeaponSO& weaponSO);

    static void StartFirstMapTutorial();
    static void StartHammerCampaign();
    static void StartShotgunCampaign();
    static void StartMachineGunCampaign(bool isChangeMap);
    static void ChangeMapOrStartMap(bool isChangeMap, int32_t planetId, int32_t biomeId, std::string questId,
                                    std::string loadingMessage);
    static void ChangeMap(int32_t planetId, int32_t biomeId, std::string questId, std::string loadingMessage);
    static void StartMap(int32_t planetId, int32_t biomeId, std::string questId);

    static loom::Task<bool> TryCompleteOnboardingAsync();

    const APIInventorySchemaV2& apiInventory() const { return _apiInventory; }

    // ---- what this layer asks of others; tests and the executable replace them
    // Starts a game session (the runner host's `TryCreateGameAsync`).
    static inline std::function<loom::Task<bool>(Networking::Models::CreateGameParameters)> createGame;
    // The change of map of a running single-player room: resets its room
    // state and asks the networked change-of-map service. False when no room runs.
    static inline Wiring::RequiredLink<bool(int32_t planetId, int32_t biomeId)> requestChangeMap{
        "Onboarding::requestChangeMap", Wiring::Road::Device};
    // The inventory manager's resource stacks.
    static inline Wiring::RequiredLink<void(const ResourceInventories&)> updateResourceInventories{
        "Onboarding::updateResourceInventories", Wiring::Road::Device};
    // The level-up materials of a gear (the agent data manager's local lists).
    static inline std::function<std::vector<GearLevelUpRequirement>(const std::string&)>
        localUpgradeRequirements;
    // Ends the application (the confirmation of a fatal popup).
    static inline std::function<void()> quitApplication;

    // Default answers of the stored preferences.
    static APIProfile DefaultLocalProfile();
    static APIInventorySchemaV2 DefaultLocalInventory();

private:
    static void SetState(EOnboardingState state);
    void StartSaveOnboardingState();
    static void CreateGame(int32_t planetId, int32_t biomeId, std::string questId);

    static inline loom::DeviceValue<std::unique_ptr<Onboarding>> _instance;
    APIInventorySchemaV2 _apiInventory;
};

// Fills the backend client's and the game context's links to the local
// mode, and the player-profile link the backend's local answers use.
void InstallOnboardingLinks();

}  // namespace Quillmoor
