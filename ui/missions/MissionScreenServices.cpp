/*
 * Builds the default set of functions that the mission start card and the result panel call.
 * Current() makes the set on first use and hands out one shared, writable copy, and Reset() puts
 * the defaults back into it. The defaults capture nothing and look up their singletons at each
 * call, so the set can be built before a session, a profile or a player exists. What can't be
 * found becomes an empty value or no action. dressCat, attachItemTooltip and campaignHero stay
 * empty here, so a caller has to test them first: calling an empty std::function throws.
 */
#include "ui/missions/MissionScreenServices.h"

#include "agents/Agent.h"
#include "agents/CharacterSpawner.h"
#include "agents/IHealth.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerManager.h"
#include "backend/facade/APIGame.h"
#include "backend/player/UserRuntimeData.h"
#include "combat/buffs/CharacterBuffController.h"
#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/AudioService.h"
#include "core/settings/ApplicationSettings.h"
#include "core/ui/GenericPopUpHelper.h"
#include "inventory/InventoryManager.h"
#include "missions/MissionManager.h"
#include "missions/QuestObjective.h"
#include "net/GameHandler.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "onboarding/startup/Onboarding.h"
#include "platform/engine/Cursor.h"
#include "platform/net/NetworkRunner.h"
#include "ui/loading/LoadingScreens.h"

namespace Quillmoor {

using Maps::Models::GameContext;

namespace {

// Null until the profile data has an instance; the functions below test the result before reading
// from it.
UserRuntimeData* Runtime() {
    return UserRuntimeData::Instance.get();
}

// Null in two cases, no player manager or no local player agent yet, so one test by the caller
// covers both.
Agents::Agent* LocalAgent() {
    if (!Agents::PlayerManager::HasInstance()) return nullptr;
    return Agents::PlayerManager::Instance()->LocalPlayer.Get();
}

MissionScreenServices Defaults() {
    MissionScreenServices s;
    s.mapName = [] {
        // The map information is itself a replaceable entry, so both the function and its answer
        // may be empty. Either case gives an empty name.
        auto& info = LoadingScreenServices::Current().mapInfo;
        const auto map = info ? info() : std::nullopt;
        return map ? map->LocalizedMapName : std::string();
    };
    // The return type is spelled out because the two returns, std::nullopt and the title, have
    // different types and could not be deduced as one.
    s.questTitle = []() -> std::optional<std::string> {
        const Missions::QuestObjective* objective = Missions::MissionManager::CurrentQuestObjective();
        if (!objective) return std::nullopt;
        return objective->LocalizedTitle();
    };
    s.dialogFont = [] {
        const auto* font = Localization::LocalizationManager::GetFontAsset(Localization::FontType::Dialog);
        return font ? font->SourceFontName() : std::string();
    };
    s.isDedicatedServer = [] { return Settings::ApplicationSettings::IsDedicatedServer(); };
    s.setAudioState = [](const std::string& group, const std::string& state) {
        AudioService::SetState(group, state);
    };
    s.resetCursor = [] { loom::Cursor::SetCursor("", {}); };
    s.despawnAllEnemies = [] {
        if (auto* spawner = Networking::NetworkGlobal::CharacterSpawner())
            spawner->Network_DespawnAllEnemies();
    };
    s.isServer = [] {
        // Without a runner the answer is false, the same as on a client.
        auto* runner = Networking::NetworkGlobal::GlobalRunner();
        return runner && runner->isServer();
    };
    s.removeAllPlayerBuffs = [] {
        if (!Agents::PlayerManager::HasInstance()) return;
        // The list may hold null agents, and an agent may lack the buff controller; both are
        // passed over so that the remaining players still lose their buffs.
        for (Agents::Agent* agent : Agents::PlayerManager::Instance()->GetPlayers())
            if (auto* buffs = agent ? agent->GetComponent<CharacterBuffController>() : nullptr)
                buffs->Network_RemoveAllBuffs();
    };
    s.shownCat = [] {
        ShownCat shown;
        Networking::RoomPlayer* roomPlayer = nullptr;
        auto* data = AgentDataManager::Instance();
        // The room's replicated state comes before the profile. Once a local room player is found
        // the profile is not consulted, even if the character lookup gives null.
        if (Networking::Session::HasInstance() &&
            Networking::Session::Instance()->TryGetLocalRoomPlayer(roomPlayer) && roomPlayer) {
            const PlayerStateNetworkData state = roomPlayer->GetPlayerStateNetworkData();
            shown.cat = data ? data->GetCharacterSO(state.CatCharacterID) : nullptr;
            shown.weaponID = static_cast<int32_t>(state.PrimaryWeapon._baseWeaponID);
        } else if (UserRuntimeData* runtime = Runtime()) {
            shown.cat = runtime->playerProfile.CurrentCatCharacterSO();
            // A device that has not loaded the account's state has no weapon set.
            if (runtime->playerStateData.loaded())
                shown.weaponID = runtime->playerStateData.PlayerState()
                                     .GetCurrentWeaponSet()
                                     .GetCurrentPrimaryWeapon(runtime->playerProfile.Gears())
                                     .first;
        }
        // The id is stored without its prefix: character 7 gives "7", and catStats adds the "C_"
        // to find "C_7". Without a cat it stays empty, which makes catStats use the current cat.
        if (shown.cat) shown.catId = std::to_string(shown.cat->id);
        return shown;
    };
    s.displayName = [] {
        UserRuntimeData* runtime = Runtime();
        // The reference to the profile can be taken before the profile is loaded, so the pointer
        // and the profile behind it are tested separately. A profile without a display name gives
        // an empty string too.
        const auto* profile = runtime ? &runtime->playerProfile.Profile() : nullptr;
        return profile && *profile ? (*profile)->display_name.value_or("") : std::string();
    };
    s.isOnboardingMap = [] { return GameContext::IsOnboardingMap(); };
    s.isTutorialQuickMatchMap = [] { return GameContext::IsTutoriaQuickMatchMap(); };
    s.buttonClickSound = [] { AudioService::PostButtonClickEvent(); };
    // Nothing waits on the returned value, so the caller is not told when leaving has finished.
    s.backToSocialHub = [] { auto leaving = Networking::GameHandler::MainGameBackToSocialHub(); };
    s.resetRoomState = [] {
        if (Networking::Session::HasInstance()) Networking::Session::Instance()->ResetRoomState();
    };
    s.localPrimaryWeaponID = []() -> std::optional<int32_t> {
        if (!Agents::PlayerManager::HasInstance()) return std::nullopt;
        const auto id = Agents::PlayerManager::Instance()->LocalPlayerPrimaryWeaponID();
        return id ? std::optional<int32_t>(*id) : std::nullopt;
    };
    s.catLevels = []() -> const CatLevelData* {
        auto* data = AgentDataManager::Instance();
        return data ? data->CatLevel() : nullptr;
    };
    s.currentCatExp = [] {
        UserRuntimeData* runtime = Runtime();
        const auto* cat = runtime ? runtime->playerProfile.CurrentCatCharacter() : nullptr;
        // Zero stands both for a cat without experience and for no cat at all.
        return cat ? cat->exp : 0;
    };
    s.catStats = [](const std::string& catId) {
        APIInventorySchemaV2::InvCharacterStats stats;
        UserRuntimeData* runtime = Runtime();
        if (!runtime) return stats;
        const auto& characters = runtime->playerProfile.Characters();
        const APIInventorySchemaV2::InvCharacter* record = nullptr;
        // An empty id would search for the bare "C_", so it is ruled out here and goes to the
        // current cat, as does an id the profile does not hold.
        if (auto it = characters.find("C_" + catId); !catId.empty() && it != characters.end()) {
            record = &it->second;
        } else {
            record = runtime->playerProfile.CurrentCatCharacter();
        }
        // Stats are returned by value, so the caller keeps no pointer into the profile. A record
        // without stats leaves the default-constructed ones.
        if (record && record->stats) stats = *record->stats;
        return stats;
    };
    s.findItem = [](const std::string& itemID) -> std::optional<ResultItem> {
        auto* data = DataManager::Instance();
        const ItemDataSO* item = data ? data->FindItemByID(itemID, ItemReferenceType::ANY) : nullptr;
        if (!item) return std::nullopt;
        return ResultItem{itemID, item->_displayIcon.key()};
    };
    s.requestCollectedItems = [] {
        if (auto* inventory = Inventory::InventoryManager::Instance()) inventory->RequestDataFromUIView();
    };
    s.gameEndAdRewardMultiplier = [](std::vector<ResourceInventoryItem> items, int32_t nPhoton,
                                     int32_t multiplier, std::function<void()> onFailed) {
        return APIGame::GameEndAdRewardMultiplier(std::move(items), nPhoton, multiplier, std::move(onFailed));
    };
    s.setPhoton = [](int32_t photon) {
        UserRuntimeData* runtime = Runtime();
        // Before the profile is loaded there is nowhere to store the amount, and the call is
        // dropped.
        if (runtime && runtime->playerProfile.Profile()) runtime->playerProfile.Profile()->SetPhoton(photon);
    };
    s.updateInventoryItem = [](const std::string& itemID, int32_t quantity) {
        if (auto* inventory = Inventory::InventoryManager::Instance())
            inventory->OnResourceInventoryListUpdateByItemID(itemID, quantity);
    };
    s.showPopup = [](const std::string& title, const std::string& content) {
        auto popup = std::make_shared<GenericPopupData>();
        popup->SetupPopup(title, content);
        GenericPopUpHelper::ShowPopup(popup);
    };
    s.localize = [](const std::string& table, const std::string& key) {
        return Localization::LocalizationData::GetLocaleString(table, key);
    };
    s.localizeNumbers = [](const std::string& table, const std::string& key,
                           const std::vector<int32_t>& args) {
        std::vector<loom::FormatArg> list;
        // The order is kept, so args[0] fills {0}: with {3, 5} the text "{0}/{1}" becomes "3/5".
        for (int32_t a : args) list.emplace_back(a);
        return Localization::LocalizationData::GetLocaleStringWith(table, key, list, {});
    };
    s.localPlayerHealth = []() -> std::optional<std::pair<int32_t, int32_t>> {
        Agents::Agent* agent = LocalAgent();
        const Agents::IHealth* health = agent ? agent->GetHealth() : nullptr;
        if (!health) return std::nullopt;
        // Current health comes first, maximum second; both are plain integers, so swapping them
        // would compile unnoticed.
        return std::pair<int32_t, int32_t>(health->CurrentHP(), health->RuntimeMaxHP());
    };
    s.isOnboarding = [] { return Onboarding::HasInstance(); };
    // The chapter is found by substring, so a longer quest id containing "camp003" matches as
    // well, and the first match wins. Any other id, such as "camp001", claims nothing and returns
    // an empty list.
    s.claimOnboardingReward = [](const std::string& questId) {
        RewardEntries rewards;
        if (questId.find("camp003") != std::string::npos) {
            Onboarding::ClaimMachineGunCampaignReward(rewards);
        } else if (questId.find("camp004") != std::string::npos) {
            // This claim is a member call, unlike the static ones beside it, so it needs a live
            // onboarding; without one the list stays empty.
            if (Onboarding* onboarding = Onboarding::Instance())
                onboarding->ClaimHammerCampaignReward(rewards);
        } else if (questId.find("camp005") != std::string::npos) {
            Onboarding::ClaimShotgunCampaignReward(rewards);
        }
        return rewards;
    };
    // Started without waiting, like backToSocialHub: the caller continues before completion is
    // known.
    s.completeOnboarding = [] { auto completing = Onboarding::TryCompleteOnboardingAsync(); };
    return s;
}

}  // namespace

// The function-local static is built at the first call, so the order in which other static objects
// are initialised does not matter. The reference is writable, which is how an entry gets replaced.
MissionScreenServices& MissionScreenServices::Current() {
    static MissionScreenServices services = Defaults();
    return services;
}

void MissionScreenServices::Reset() {
    // Assigns into the same object, so references obtained earlier from Current() stay valid and
    // see the defaults from then on.
    Current() = Defaults();
}

}  // namespace Quillmoor
