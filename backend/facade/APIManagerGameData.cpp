// The player-data and game-data operations of the facade that follow the
// common shape: a frame, the request, applying the answer, a frame, the
// callback; any failure through the common handler and the failure result.

#include "backend/facade/APICharacter.h"
#include "backend/facade/APIManager.h"
#include "backend/links/CoreLink.h"
#include "backend/player/UserRuntimeData.h"
#include "core/ui/GenericPopUpHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::APIs {

namespace {

// Runs `request` in the common shape; `apply` runs between the request and the
// second frame, `then` after it; both count as part of the guarded block.
template <class T>
loom::Task<Nullable<T>> Guarded(std::function<loom::Task<Nullable<T>>()> request,
                                std::function<void(Nullable<T>&)> apply = {},
                                std::function<void()> then = {}) {
    std::exception_ptr failure;
    try {
        loom::WaitForFrames before(1);
        co_await before;
        auto pending = request();
        Nullable<T> answer = co_await pending;
        if (apply) apply(answer);
        loom::WaitForFrames after(1);
        co_await after;
        if (then) then();
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    APIManager::CommonCatchExceptionAndShowPopup(failure);
    co_return std::nullopt;
}

loom::Task<Nullable<bool>> Done(loom::Task<void> task) {
    co_await task;
    co_return true;
}

}  // namespace

loom::Task<std::pair<std::vector<GearLevelUpRequirement>, bool>> APIManager::FetchGearLevelUpRequirements(
    std::string gearID) {
    BackendLink::Log(BackendLink::LogLevel::Verbose, "APIManager.FetchGearLevelUpRequirements()...");
    bool failed = true;
    auto run = Guarded<std::vector<GearLevelUpRequirement>>(
        [gearID] { return API::FetchGearLevelUpRequirements(gearID); }, {}, [&failed] { failed = false; });
    auto answer = co_await run;
    co_return std::pair{answer.value_or(std::vector<GearLevelUpRequirement>{}), failed};
}

loom::Task<Nullable<API::GearUpgradeResponse>> APIManager::UpgradeWeaponLevel(
    std::string gearID, int32_t targetLevelFrom0, std::function<void()> completeCallback) {
    BackendLink::Log(BackendLink::LogLevel::Verbose, "APIManager.UpgradeWeaponLevel()...");
    auto run = Guarded<API::GearUpgradeResponse>(
        [gearID, targetLevelFrom0] { return API::UpgradeWeaponLevel(gearID, targetLevelFrom0); }, {},
        completeCallback);
    co_return co_await run;
}

loom::Task<Nullable<API::CharacterUpgradeResponse>> APIManager::UpgradeCharacterLevel(
    std::string characterID, std::vector<int32_t> itemSelections, std::function<void()> completeCallback) {
    BackendLink::Log(BackendLink::LogLevel::Verbose, "APIManager.UpgradeCharacterLevel()...");
    auto run = Guarded<API::CharacterUpgradeResponse>(
        [characterID, itemSelections] { return API::UpgradeCharacterLevel(characterID, itemSelections); }, {},
        completeCallback);
    co_return co_await run;
}

loom::Task<Nullable<APINFT>> APIManager::FeedSableBean(
    const APINFT* beanNFT, std::function<void(const FeedSableBeanResponse&)> completeCallback) {
    if (!beanNFT) co_return std::nullopt;
    const std::string id = beanNFT->id.value_or("");
    Nullable<FeedSableBeanResponse> kept;
    auto run =
        Guarded<FeedSableBeanResponse>([id] { return API::FeedSableBean(id, 1); },
                                       [&kept](Nullable<FeedSableBeanResponse>& answer) { kept = answer; },
                                       [&kept, completeCallback] {
                                           if (completeCallback)
                                               completeCallback(kept.value_or(FeedSableBeanResponse{}));
                                       });
    auto answer = co_await run;
    if (!answer) co_return std::nullopt;
    co_return answer->newBean;
}

loom::Task<Nullable<std::vector<NewsData>>> APIManager::FetchNewsList() {
    auto run = Guarded<std::vector<NewsData>>([] { return API::FetchNewsList(); });
    co_return co_await run;
}

loom::Task<bool> APIManager::TryUpdateTutorialSaveAsync(TutorialSave tutorialSave,
                                                        std::function<void()> onUpdateTutorialSaveSuccess) {
    // Asked for while the lessons play without the backend, the save is kept
    // on the device at once. The guarded request would only decide a frame
    // later, and by then the reward claim's hand-over may have switched the
    // backend on: the stale state would go out without a credential before
    // the guest is signed in, or to the new account beside the state the
    // hand-over uploads, and could land after it.
    if (API::IgnoreBackend()) {
        std::exception_ptr failure;
        try {
            auto local = API::UpdateTutorialSave(tutorialSave);
            co_await local;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            CommonCatchExceptionAndShowPopup(failure);
            co_return false;
        }
        loom::WaitForFrames after(1);
        co_await after;
        if (onUpdateTutorialSaveSuccess) onUpdateTutorialSaveSuccess();
        co_return true;
    }
    auto run = Guarded<bool>([tutorialSave] { return Done(API::UpdateTutorialSave(tutorialSave)); }, {},
                             onUpdateTutorialSaveSuccess);
    auto done = co_await run;
    co_return done.has_value();
}

loom::Task<bool> APIManager::FetchClaimTutorialReward(int32_t catIndex) {
    auto run = Guarded<bool>([catIndex] { return Done(APICharacter::GetTutorialCat(catIndex)); });
    auto done = co_await run;
    if (done) co_return true;
    auto popup = std::make_shared<GenericPopupData>();
    popup->SetupPopup(ErrorTitle(), PopupText::Get("ConnectionFailed"), [] { loom::Application::Quit(); });
    GenericPopUpHelper::ShowPopup(popup);
    co_return false;
}

loom::Task<Nullable<DailyBonusData>> APIManager::FetchDailyBonusData(std::string id) {
    auto run = Guarded<DailyBonusData>([id] { return API::FetchDailyBonus(id); });
    co_return co_await run;
}

loom::Task<void> APIManager::FetchUpdateEnergy() {
    auto run = Guarded<API::UpdateEnergyResponse>([] { return API::UpdateEnergy(); },
                                                  [](Nullable<API::UpdateEnergyResponse>& answer) {
                                                      auto* data = UserRuntimeData::Instance.get();
                                                      if (!answer || !data || !data->playerProfile.Profile())
                                                          return;
                                                      auto& profile = *data->playerProfile.Profile();
                                                      profile.SetEnergy(answer->energy);
                                                      profile.last_energy_update = answer->last_energy_update;
                                                  });
    co_await run;
}

}  // namespace Quillmoor::APIs
