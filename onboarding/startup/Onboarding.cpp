/*
 * Runs the local onboarding mode on top of the runtime profile held in UserRuntimeData. Create
 * builds the single instance and loads the stored profile and inventory; the lesson and reward
 * methods then change the runtime profile, and several copy it into the local document and start a
 * save of the onboarding state. The start methods end in a new game session or in a map change of
 * a running room. TryCompleteOnboardingAsync closes the mode. InstallOnboardingLinks has to run
 * before other layers can reach the instance through their links.
 */
#include "onboarding/startup/Onboarding.h"

#include <algorithm>
#include <functional>

#include "backend/client/API.h"
#include "backend/facade/APIGame.h"
#include "backend/facade/APIManager.h"
#include "backend/facade/PopupText.h"
#include "backend/links/Neighbours.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/AudioService.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/ViewHelper.h"
#include "net/GameHandler.h"
#include "net/context/GameContext.h"
#include "platform/engine/Application.h"
#include "platform/engine/Format.h"
#include "platform/engine/Guid.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

namespace {

template <class T>
void Publish(T&& event) {
    if (auto* hub = Hub()) hub->Publish(std::forward<T>(event));
}

UserRuntimeData* RuntimeData() {
    return UserRuntimeData::Instance.get();
}

// Points into the optional held by the player data, so the pointer lasts no longer than that
// value. Code that suspends takes it again afterwards, as TryCompleteOnboardingAsync does after
// the reward claim.
APIProfile* RuntimeProfile() {
    auto* data = RuntimeData();
    if (!data || !data->playerProfile.Profile()) return nullptr;
    return &*data->playerProfile.Profile();
}

void Quit() {
    if (Onboarding::quitApplication) {
        Onboarding::quitApplication();
    } else {
        loom::Application::Quit();
    }
}

// The popup whose confirmation ends the application.
void ShowQuitPopup(const std::string& titleKey, const std::string& contentKey) {
    auto data = std::make_shared<GenericPopupData>();
    data->SetupPopup(APIs::PopupText::Get(titleKey), APIs::PopupText::Get(contentKey), [] { Quit(); });
    GenericPopUpHelper::ShowPopup(data);
}

std::vector<GearLevelUpRequirement> StarterGunRequirements() {
    if (Onboarding::localUpgradeRequirements)
        return Onboarding::localUpgradeRequirements(Onboarding::StarterGunID);
    return APIs::Neighbours().localUpgradeRequirements(Onboarding::StarterGunID);
}

// ClaimHammerCampaignReward and OnUpgradedMusket share this test, so the stacks one fills are of
// the same types the other draws from.
bool IsLocalResourceType(const std::string& type) {
    return type == "CommonReward" || type == "Orb";
}

// Keeps one line per item id in the order of first insertion, hence the linear search. Two
// materials with the same id and quantities 20 and 40 end as one line of 60.
void AddReward(OnboardingRewardItems& items, const std::string& id, int32_t quantity) {
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.first == id; });
    if (it == items.end()) {
        items.emplace_back(id, quantity);
    } else {
        it->second += quantity;
    }
}

void LogShortList(int32_t level, size_t count) {
    // The count turns signed before the subtraction, so an empty list is reported as -1 and does
    // not wrap to a huge unsigned number. With three entries, level 3 is reported against 2.
    loom::Log::Error(
        loom::Format("OnBoarding.OnUpgradedMusket: target level {0} is larger than "
                     "(musketLevelUpRequirement.Count - 1) {1}!",
                     level, static_cast<int64_t>(count) - 1));
}

// Each material of the starter gun's first levels, in level order.
void ForEachStarterGunMaterial(const std::function<void(const GearLevelUpMaterial&)>& visit) {
    auto requirements = StarterGunRequirements();
    for (int32_t level = 0; level < Onboarding::StarterGunLevels; ++level) {
        // Ten levels need indexes 0 to 9. A list of three entries gives the materials of levels 0,
        // 1 and 2 to the visitor, then logs once and stops; what was visited stays applied.
        if (static_cast<size_t>(level) >= requirements.size()) {
            LogShortList(level, requirements.size());
            return;
        }
        // A level without items counts as an empty list. Materials without an id are skipped here,
        // which is why the visitors dereference ItemID without a check.
        for (const auto& material : requirements[level].items.value_or(std::vector<GearLevelUpMaterial>{}))
            if (material.ItemID) visit(material);
    }
}

constexpr const char* StarterGunLevelsFile = "/Data/Weapons/Upgrades/G_11036_Levels.json";

}  // namespace

Onboarding::Onboarding(bool isGuestLogin) : IsGuestLogin(isGuestLogin) {}

Onboarding& Onboarding::Create(bool isGuestLogin) {
    // The new instance is built before the assignment destroys the earlier one, so references and
    // pointers to the earlier one end here.
    _instance = std::make_unique<Onboarding>(isGuestLogin);
    Onboarding& created = *_instance.Get();
    created.LoadLocalProfile();
    created.LoadLocalInventory();
    return created;
}

Onboarding* Onboarding::Instance() {
    if (!_instance.Get()) {
        loom::Log::Error(
            "Onboarding.Instance is null! If expected to be null, use Onboarding.HasInstance instead for "
            "checking, so "
            "this error will not show");
    }
    return _instance.Get().get();
}

bool Onboarding::HasInstance() {
    return _instance.Get() != nullptr;
}

void Onboarding::DestroyInstance() {
    _instance = nullptr;
}

APIProfile Onboarding::DefaultLocalProfile() {
    return APIProfile::CreatePlaceholder();
}

APIInventorySchemaV2 Onboarding::DefaultLocalInventory() {
    return APIInventorySchemaV2::CreateOfflineDocument();
}

APIProfile Onboarding::LoadLocalProfile() {
    std::string text = loom::PlayerPrefs::GetString(LocalProfileSaveKey, "");
    APIProfile profile;
    // Set after parsing succeeds, so absent, empty and unreadable text share the path that builds
    // and stores the default.
    bool stored = false;
    if (!text.empty()) {
        try {
            profile = FromJson<APIProfile>(text);
            stored = true;
        } catch (const std::exception& e) {
            // A torn or foreign save must not end the run; the player starts
            // the local mode afresh and the unreadable text is kept aside.
            loom::Log::Error(
                std::string("Onboarding.LoadLocalProfile: the stored local profile cannot be read (") +
                e.what() + "); starting from the default");
            // Must come before the default is written below, because that write replaces the
            // unreadable text under the main key.
            loom::PlayerPrefs::SetString(std::string(LocalProfileSaveKey) + ".corrupt", text);
        }
    }
    if (!stored) {
        profile = DefaultLocalProfile();
        loom::PlayerPrefs::SetString(LocalProfileSaveKey, ToJson(profile));
        loom::PlayerPrefs::Save();
    }
    if (auto* data = RuntimeData()) data->playerProfile.UpdateAPIProfile(profile);
    return profile;
}

APIInventorySchemaV2 Onboarding::LoadLocalInventory() {
    std::string text = loom::PlayerPrefs::GetString(LocalInventorySaveKey, "");
    // The default goes in first: when parsing throws, the assignment below does not happen and the
    // default stays. Unlike the default profile, it is not written to the preferences here.
    _apiInventory = DefaultLocalInventory();
    if (!text.empty()) {
        try {
            _apiInventory = FromJson<APIInventorySchemaV2>(text);
        } catch (const std::exception& e) {
            loom::Log::Error(
                std::string("Onboarding.LoadLocalInventory: the stored local inventory cannot be read (") +
                e.what() + "); starting from the default");
            loom::PlayerPrefs::SetString(std::string(LocalInventorySaveKey) + ".corrupt", text);
        }
    }
    return _apiInventory;
}

void Onboarding::UpdateLocalAPIInventory() {
    auto* data = RuntimeData();
    if (!data) {
        loom::Log::Error("Onboarding.UpdateLocalAPIInventory: there is no player data");
        return;
    }
    auto& profile = data->playerProfile;
    // Whole fields are replaced, so an item gone from the runtime profile also goes from the
    // stored document. Fields not assigned in this method keep the values from LoadLocalInventory.
    _apiInventory.character = std::map<std::string, APIInventorySchemaV2::InvCharacter>(
        profile.Characters().begin(), profile.Characters().end());
    _apiInventory.gear = profile.Gears();
    _apiInventory.resource_inventories = profile.GetResourceInventories();
    _apiInventory.player_state = data->playerStateData.PlayerState();
    _apiInventory.player_state->currentCharacterInstanceID = profile.CurrentCharacterInstanceID();
    loom::PlayerPrefs::SetString(LocalInventorySaveKey, ToJson(_apiInventory));
    loom::PlayerPrefs::Save();
}

void Onboarding::SetState(EOnboardingState state) {
    APIProfile* profile = RuntimeProfile();
    if (!profile) {
        loom::Log::Error("Onboarding: there is no profile to record the onboarding state in");
        return;
    }
    // A profile may come without a tutorial save, so an empty one is made to hold the state. The
    // change is in memory until a save follows.
    if (!profile->skipTutorial) profile->skipTutorial.emplace();
    profile->skipTutorial->OnboardingState = state;
}

loom::Task<bool> Onboarding::SaveOnboardingState() {
    APIProfile* profile = RuntimeProfile();
    if (!profile) {
        loom::Log::Error("Onboarding.SaveOnboardingState: there is no profile to save");
        co_return false;
    }
    TutorialSave save = profile->skipTutorial.value_or(TutorialSave{});
    // Asked for while the lessons play without the backend, the facade keeps
    // the state on the device at once; the hand-over uploads it once signed in.
    auto update = APIs::APIManager::TryUpdateTutorialSaveAsync(save);
    bool ok = co_await update;
    co_return ok;
}

void Onboarding::StartSaveOnboardingState() {
    (void)SaveOnboardingState();
}

void Onboarding::CompleteFirstTutorialMap() {
    // Only the first map's end moves the state on: a claim opened later
    // (a restart at a later lesson) must not send the player back.
    const APIProfile* profile = RuntimeProfile();
    // A missing profile or tutorial save counts as the first map. A player already at
    // HammerCampaign returns below with the state unchanged.
    const bool afterFirstMap = !profile || !profile->skipTutorial ||
                               profile->skipTutorial->OnboardingState == EOnboardingState::BasicTutorial;
    if (!afterFirstMap) return;
    SetState(EOnboardingState::ClaimTutorialReward);
    StartSaveOnboardingState();
}

void Onboarding::FinishFindWarriorGetBigBone() {
    SetState(EOnboardingState::HammerCampaign);
    UpdateLocalAPIInventory();
    StartSaveOnboardingState();
}

void Onboarding::FinishUpgradeGear() {
    SetState(EOnboardingState::ShotgunCampaign);
    UpdateLocalAPIInventory();
    StartSaveOnboardingState();
}

void Onboarding::ClaimMachineGunCampaignReward(OnboardingRewardItems& allRewardItems) {
    allRewardItems = {{"SablePhoton", 1000}, {"SableGamma", 300}};
}

void Onboarding::ClaimShotgunCampaignReward(OnboardingRewardItems& allRewardItems) {
    allRewardItems = {{"SablePhoton", 1000}, {"SableGamma", 300}};
}

// Fills the reward list and books the reward into the runtime profile together: 1000 and 300 as
// currency, then the materials for the starter gun's levels, which OnUpgradedMusket takes back
// out.
void Onboarding::ClaimHammerCampaignReward(OnboardingRewardItems& allRewardItems) {
    SetState(EOnboardingState::UpgradeGear);
    allRewardItems = {{"SablePhoton", 1000}, {"SableGamma", 300}};
    if (APIProfile* profile = RuntimeProfile()) {
        profile->ChangePhoton(1000);
        profile->ChangeFreeGamma(300);
    }
    auto* data = RuntimeData();
    // Changes go into a copy that is written back in one call. Without player data or resources
    // the copy is empty, and the visitor below then fills the reward list alone.
    ResourceInventories resources;
    if (data && data->playerProfile.GetResourceInventories())
        resources = *data->playerProfile.GetResourceInventories();
    ForEachStarterGunMaterial([&](const GearLevelUpMaterial& material) {
        AddReward(allRewardItems, *material.ItemID, material.Quantity);
        std::string type = material.InventoryType.value_or("");
        auto inventory = resources.find(type);
        if (!IsLocalResourceType(type) || inventory == resources.end()) return;
        auto& stack = inventory->second[*material.ItemID];
        if (!stack.itemID) stack.itemID = *material.ItemID;
        stack.quantity += material.Quantity;
    });
    if (data) data->playerProfile.UpdateResourceInventories(resources);
    // Has to follow UpdateResourceInventories, because it reads the resources back from the
    // runtime profile.
    UpdateLocalAPIInventory();
    StartSaveOnboardingState();
    if (updateResourceInventories) updateResourceInventories(resources);
}

// Takes out the materials of the starter gun's levels in one pass. The result stays in the runtime
// profile until UpdateLocalAPIInventory writes it, as FinishUpgradeGear does.
void Onboarding::OnUpgradedMusket() {
    auto* data = RuntimeData();
    if (!data || !data->playerProfile.GetResourceInventories()) return;
    ResourceInventories resources = *data->playerProfile.GetResourceInventories();
    ForEachStarterGunMaterial([&](const GearLevelUpMaterial& material) {
        std::string type = material.InventoryType.value_or("");
        auto inventory = resources.find(type);
        if (!IsLocalResourceType(type) || inventory == resources.end()) return;
        auto stack = inventory->second.find(*material.ItemID);
        // Looks up without inserting, so a material the player has no stack of is passed over and
        // no new stack with a negative quantity appears.
        if (stack != inventory->second.end()) stack->second.quantity -= material.Quantity;
    });
    data->playerProfile.UpdateResourceInventories(resources);
}

void Onboarding::GetWeapon(const BaseWeaponSO& weaponSO) {
    auto* data = RuntimeData();
    if (!data) return;
    // The gear id is the prefix plus the number: baseWeaponID 11036 gives G_11036, the
    // StarterGunID. The id is also the key, so the test below leaves gear the player already owns
    // untouched.
    std::string id = "G_" + std::to_string(weaponSO.baseWeaponID);
    if (data->playerProfile.Gears().count(id)) return;
    APIInventorySchemaV2::InvGear gear;
    gear.itemID = id;
    data->playerProfile.AddGear({{id, gear}});
}

void Onboarding::CreateGame(int32_t planetId, int32_t biomeId, std::string questId) {
    Networking::Models::CreateGameParameters parameters(Common::Models::MapId(planetId, biomeId), questId);
    loom::Log::Info(loom::Format("Onboarding: starting the game of planet {0}, biome {1}, quest '{2}'",
                                 planetId, biomeId, questId));
    // The hook, when set, replaces the real game handler. Both branches drop the result, so the
    // start methods return without knowing whether the session came up.
    if (createGame) {
        (void)createGame(parameters);
    } else {
        (void)Networking::GameHandler::TryCreateGameAsync(parameters);
    }
}

void Onboarding::StartFirstMapTutorial() {
    CreateGame(0, 2, "m00g000");
}
void Onboarding::StartHammerCampaign() {
    CreateGame(0, 7, "camp004");
}
void Onboarding::StartShotgunCampaign() {
    CreateGame(0, 8, "camp005");
}

void Onboarding::StartMachineGunCampaign(bool isChangeMap) {
    ChangeMapOrStartMap(isChangeMap, 0, 6, "camp003",
                        Localization::LocalizationManager::GetLocaleString("LoadingLocalization",
                                                                           "Tutorial_FirstMissionLoading")
                            .value_or(""));
}

void Onboarding::ChangeMapOrStartMap(bool isChangeMap, int32_t planetId, int32_t biomeId, std::string questId,
                                     std::string loadingMessage) {
    if (isChangeMap) {
        ChangeMap(planetId, biomeId, std::move(questId), std::move(loadingMessage));
    } else {
        StartMap(planetId, biomeId, std::move(questId));
    }
}

void Onboarding::ChangeMap(int32_t planetId, int32_t biomeId, std::string questId,
                           std::string loadingMessage) {
    // A map change does not go through CreateGame, so the session description is built here, with
    // a fresh id and a limit of one player. It is in GameContext before the loading view opens and
    // the change is requested.
    auto props = std::make_shared<Networking::Models::SessionProps>();
    props->SessionId = loom::Guid::NewGuid().ToString();
    props->RoomName = "Onboarding";
    props->QuestId = questId;
    props->PlayerLimit = 1;
    props->PlanetId = planetId;
    props->BiomeId = biomeId;
    props->InGame = true;
    Maps::Models::GameContext::SetSessionProps(props);
    Publish(RemoveAllViewsEvent{});
    ViewHelper::ChangeView(EViewLogicID::Loading, {{"SceneName", std::string("GameScene")},
                                                   {"LoadingMessage", loadingMessage},
                                                   {"LoadingScene", std::string("SableBean")}});
    if (!requestChangeMap || !requestChangeMap(planetId, biomeId)) {
        loom::Log::Error("Onboarding.ChangeMap: no running room can change its map");
    }
    (void)APIGame::CallGameStartAPI_Singleplayer();
}

void Onboarding::StartMap(int32_t planetId, int32_t biomeId, std::string questId) {
    CreateGame(planetId, biomeId, std::move(questId));
}

// The false returns all come before the local saves are deleted and the instance destroyed, so a
// failed step leaves both in place. The order matters: backend on, guest account if needed, fresh
// profile, reward claim, state upload, then clean-up and the move to the hub.
loom::Task<bool> Onboarding::TryCompleteOnboardingAsync() {
    loom::Log::Warning("APIIgnorebackend = false");
    APIs::API::DisableIgnoreBackend(APIs::EIgnoreBackendSource::Onboarding);
    if (HasInstance() && _instance.Get()->IsGuestLogin) {
        auto guest = APIs::APIManager::PlayAsGuest(
            [](std::string) { ShowQuitPopup("ErrorTitle", "ConnectionFailed"); }, 0, 1);
        if (!co_await guest) co_return false;
    }
    auto* data = RuntimeData();
    if (!data) co_return false;
    auto fetch = data->playerProfile.FetchGameProfile();
    Nullable<APIProfile> fetched = co_await fetch;
    if (!fetched) co_return false;
    Publish(FreshAccountLoginEvent{});
    APIProfile* profile = RuntimeProfile();
    if (!profile) co_return false;
    Publish(LateInitAnalytics(profile->username.value_or("")));
    // Missing details count as not claimed. The flag comes from the profile just fetched, so a
    // repeated run skips the claim once the backend reports it done.
    bool claimed = profile->details && profile->details->claimedTutorialRewardV2;
    if (!claimed) {
        auto claim = APIs::APIManager::FetchClaimTutorialReward(TutorialCatIndex);
        if (!co_await claim) co_return false;
    }
    // The claim suspends, and the runtime profile may be replaced meanwhile, so the pointer is
    // taken anew.
    profile = RuntimeProfile();
    if (!profile) co_return false;
    SetState(EOnboardingState::SetDisplayName);
    // Stored on the device before the upload, so a failed upload leaves a local profile that
    // already says SetDisplayName.
    loom::PlayerPrefs::SetString(LocalProfileSaveKey, ToJson(*profile));
    loom::PlayerPrefs::Save();
    auto upload =
        APIs::APIManager::TryUpdateTutorialSaveAsync(profile->skipTutorial.value_or(TutorialSave{}));
    if (!co_await upload) co_return false;

    loom::PlayerPrefs::DeleteKey(LocalProfileSaveKey);
    loom::PlayerPrefs::DeleteKey(LocalInventorySaveKey);
    loom::PlayerPrefs::Save();
    if (HasInstance()) DestroyInstance();
    Publish(RemoveAllViewsEvent{});
    ViewHelper::ChangeView(EViewLogicID::Loading, {{"SceneName", std::string("SocialHub")},
                                                   {"LoadingScene", std::string("SocialHub")}});
    AudioService::SetState("ChooseBGM", "SpaceStation");
    ConnectSocialHubEvent connect;
    connect.GameRunnersToRemove = {EGameSessionType::MainGame};
    Publish(connect);
    co_return true;
}

void InstallOnboardingLinks() {
    auto& neighbours = APIs::Neighbours();
    neighbours.onboardingHasInstance = [] { return Onboarding::HasInstance(); };
    neighbours.loadLocalProfile = [] {
        // The instance is looked up at each call and not captured, so the link keeps working
        // across Create and DestroyInstance. Without an instance, the call logs an error and
        // returns a default.
        auto* instance = Onboarding::Instance();
        return instance ? instance->LoadLocalProfile() : APIProfile::CreatePlaceholder();
    };
    neighbours.loadLocalInventory = [] {
        auto* instance = Onboarding::Instance();
        return instance ? instance->LoadLocalInventory() : APIInventorySchemaV2::CreateOfflineDocument();
    };
    neighbours.onUpgradedMusket = [] {
        if (auto* instance = Onboarding::Instance()) instance->OnUpgradedMusket();
    };
    neighbours.currentProfile = [] { return RuntimeProfile(); };
    // The starter gun's ten level steps with the inventory of each material,
    // shipped beside the other weapon tables.
    auto shipped = neighbours.localUpgradeRequirements;
    // The earlier link is captured by value before it is replaced; calling it through Neighbours
    // here would lead back into this function. A missing or unreadable level file falls through to
    // it, and without an earlier link the list is empty.
    neighbours.localUpgradeRequirements = [shipped](const std::string& gearID) {
        if (gearID == Onboarding::StarterGunID) {
            if (auto text = APIs::Neighbours().readStreamingAssetsText(StarterGunLevelsFile)) {
                try {
                    return FromJson<std::vector<GearLevelUpRequirement>>(*text);
                } catch (const std::exception& e) {
                    loom::Log::Error(std::string("Onboarding: the level steps of G_11036 cannot be read: ") +
                                     e.what());
                }
            }
        }
        return shipped ? shipped(gearID) : std::vector<GearLevelUpRequirement>{};
    };
    Maps::Models::GameContext::onboardingHasInstance = [] { return Onboarding::HasInstance(); };
}

}  // namespace Quillmoor
