#pragma once
// The facade the game's features await when they talk to the backend. Each
// operation calls the REST client, applies the answer to the player data,
// publishes its hub events, and turns every failure into one localized popup
// through the common failure handler; no failure of a request escapes to the
// caller. The same handler serves the request modules, the profile and screens.
//
// Main thread only.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/client/API.h"
#include "backend/facade/PopupText.h"
#include "backend/records/APIInventorySchemaV2.h"
#include "backend/records/APIProfile.h"
#include "core/ui/GenericPopupData.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Task.h"

namespace Quillmoor::APIs {

// The game configuration this device fetched (or read from its cache).
class GameConfig {
public:
    static inline loom::DeviceValue<Nullable<APIGameConfigResponse>> APIGameConfig;
};

class APIManager {
public:
    struct Error {
        std::string Message;
    };

    static constexpr const char* MultipleLoginTag = "[MULTIPLE_LOGIN_EXCEPTION]";
    static constexpr const char* VersionUpdateTag = "[VERSION_UPDATE]";
    static constexpr const char* GameConfigFile = "GameConfig.txt";

    static std::string ErrorTitle();
    static std::string DefaultErrorContent();
    static std::string DefaultErrorContentWithErrorCode(int32_t errorCode);

    static Error CommonCatchExceptionAndShowPopup(
        std::exception_ptr e, std::shared_ptr<GenericPopupData> genericPopupData = nullptr);
    static Error CommonCatchAPIExceptionAndShowPopup(
        const APIException& e, std::shared_ptr<GenericPopupData> genericPopupData = nullptr);

    // The store-update popup: it cannot be closed, its button runs the update
    // action and leaves it open.
    static void ShowUpdateGameVersionPopup();
    static void ShowAndroidUpdateGameVersionPopup(std::string title, std::string contentText,
                                                  std::string buttonTitle);
    static void ShowiOSUpdateGameVersionPopup(std::string title, std::string contentText,
                                              std::string buttonTitle);
    static void ShowPCUpdateGameVersionPopup(std::string title, std::string contentText,
                                             std::string buttonTitle);
    // The application's package id in the store link (a build setting).
    static inline std::string StorePackageId = "com.quillmoor.game";

    // ---- operations ----
    static loom::Task<bool> Login(std::string account, std::string password,
                                  std::function<void(std::string)> onLoginFailed = {});
    // The guest password is kept in the secure store, never in preferences.
    static loom::Task<bool> PlayAsGuest(std::function<void(std::string)> onLoginFailed,
                                        int32_t retryLoginCount, int32_t MaxRetryAmount);
    // Exactly one of the failure callback's arguments is set.
    static loom::Task<void> UpdateProfile(
        API::DataForUpdateProfile data, std::function<void()> OnUpdateProfileSuccess,
        std::function<void(const APIException*, const std::exception*)> OnUpdateProfileFailed,
        bool showNameExistedPopup = true);
    // The outcome comes as `OAuthSuccessEvent` or `OAuthFailEvent`; no popup.
    static loom::Task<void> FetchOAuth(OAuthAction action, OAuthProvider provider, std::string token);
    static loom::Task<void> DeleteAccountBinding(std::string address,
                                                 std::function<void()> OnUpdateProfileSuccess,
                                                 std::function<void(std::string)> OnUpdateProfileFailed);

    static loom::Task<Nullable<APIInventorySchemaV2>> FetchInventoryListAsync(
        std::vector<APIInventorySchemaV2::InventoryType> inventoryTypes);
    // Reports the outcome with `SaveGameResultEvent`.
    static loom::Task<void> SaveInventoryListToServerAsync(APIInventorySchemaV2 apiInventory);
    // The requirements and false; an empty list and true on failure.
    static loom::Task<std::pair<std::vector<GearLevelUpRequirement>, bool>> FetchGearLevelUpRequirements(
        std::string gearID);
    static loom::Task<Nullable<API::GearUpgradeResponse>> UpgradeWeaponLevel(
        std::string gearID, int32_t targetLevelFrom0, std::function<void()> completeCallback = {});
    static loom::Task<Nullable<API::CharacterUpgradeResponse>> UpgradeCharacterLevel(
        std::string characterID, std::vector<int32_t> itemSelections,
        std::function<void()> completeCallback = {});
    static loom::Task<Nullable<APINFT>> FeedSableBean(
        const APINFT* beanNFT, std::function<void(const FeedSableBeanResponse&)> completeCallback);
    static loom::Task<Nullable<std::vector<NewsData>>> FetchNewsList();
    static loom::Task<bool> TryUpdateTutorialSaveAsync(
        TutorialSave tutorialSave, std::function<void()> onUpdateTutorialSaveSuccess = {});
    // Claims the hero chosen at the end of the tutorial. On failure, after the
    // common popup, asks for the "ConnectionFailed" popup whose confirmation
    // quits; the screen framework shows it only when no error popup is open.
    static loom::Task<bool> FetchClaimTutorialReward(int32_t catIndex);
    static loom::Task<Nullable<DailyBonusData>> FetchDailyBonusData(std::string id);
    static loom::Task<void> FetchUpdateEnergy();
    static loom::Task<bool> FetchGameDataLastUpdate();
    // From "GameConfig.txt" when its stamp is current, else fetched and cached.
    static loom::Task<Nullable<APIGameConfigResponse>> FetchGameConfig();
};

}  // namespace Quillmoor::APIs
