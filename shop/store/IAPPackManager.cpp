/*
 * Offers time-limited packs as buttons and keeps their end times and purchase counts in a save per
 * account. The constructor does the whole set-up: it checks the onboarding state, loads or creates
 * the save, adds at most one new pack and fills the button list. After that a routine refreshes
 * the buttons every second, and a purchase updates the save and the list. Buttons work on the
 * entries inside _packSave, so a count raised through a button is the one that gets saved.
 */
#include "shop/store/IAPPackManager.h"

#include "backend/player/UserDataFiles.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/DataManager.h"
#include "core/data/ShopDefinitions.h"
#include "core/services/Logger.h"
#include "core/ui/ActionQueue.h"
#include "core/util/CoroutineHelper.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Format.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

int64_t IAPPackManager::Now() {
    return nowSeconds ? nowSeconds() : loom::DateTime::UnixNowSeconds();
}

std::vector<IAPPackSO*> IAPPackManager::Packs() {
    // A set packSource replaces the data manager entirely; with neither available the list is
    // empty.
    if (packSource) return packSource();
    auto* data = DataManager::Instance();
    auto* addressables = data ? data->GetAddressablesDataManager() : nullptr;
    return addressables ? addressables->IAPPackSOList() : std::vector<IAPPackSO*>{};
}

IAPPackManager::IAPPackManager(IAPPackButtonList* packList, ActionQueue* startActionQueue) {
    Logger::Log("IAPPackManager: Initializing", ELogCategory::IAP);
    const APIProfile* profile = nullptr;
    if (UserRuntimeData::Instance && UserRuntimeData::Instance->playerProfile.Profile())
        profile = &*UserRuntimeData::Instance->playerProfile.Profile();
    // A missing profile counts as BasicTutorial, which must rank below Completed: the return below
    // is what makes it valid to read profile afterwards.
    const auto state = profile && profile->skipTutorial ? profile->skipTutorial->OnboardingState
                                                        : EOnboardingState::BasicTutorial;
    if (state < EOnboardingState::Completed) {
        Logger::Log(loom::Format("IAPPackManager: Not initializing because OnBoardingState ({0}) < "
                                 "EOnboardingState.Completed",
                                 static_cast<int32_t>(state)),
                    ELogCategory::IAP);
        return;
    }
    _initialized = true;
    _packList = packList;
    _username = profile->username.value_or("");
    _missionId = profile->missionId.value_or("");
    // Needs _username to find the save and _missionId to choose the first packs, so both are set
    // before it.
    LoadIAPPackSave();

    bool hasNewIAPPack = false;
    IAPPackButton* toPopUp = nullptr;
    for (IAPPackSO* pack : Packs()) {
        if (!pack) continue;
        auto found = _packSave.PackSaveDetails.find(pack->ProductID());
        if (found != _packSave.PackSaveDetails.end()) {
            // A pack that has become indefinite loses the end time saved for it earlier.
            if (pack->PackDuration() == IAPPackSO::INDEFINITE_DURATION) found->second.PackEndTimestamp = -1;
        } else {
            // One newly offered pack per set-up; the rest wait for later ones.
            if (hasNewIAPPack) continue;
            IAPPackSaveDetail entry{pack->ProductID(), EndOf(*pack), 0};
            // Inserting into a std::map does not move its other entries, so those already handed
            // to buttons in this loop stay valid.
            found = _packSave.PackSaveDetails.emplace(pack->ProductID(), entry).first;
            hasNewIAPPack = true;
        }
        IAPPackSaveDetail& entry = found->second;
        if (IsPackExpired(entry) || IsPackPurchased(entry)) continue;
        if (!_packList) continue;
        IAPPackButton* button = _packList->AddItemFromPool();
        if (!button) continue;
        // The callback captures this, so a button may call it only while the manager exists.
        button->Init(*pack, entry, [this](IAPPackSaveDetail& e) { OnPackPurchased(e); });
        if (hasNewIAPPack && !toPopUp) toPopUp = button;
    }
    Logger::Log(loom::Format("IAPPackManager: hasNewIAPPack: {0}", hasNewIAPPack ? "True" : "False"),
                ELogCategory::IAP);
    if (hasNewIAPPack && toPopUp) {
        if (startActionQueue) toPopUp->AutoPopup(*startActionQueue);
        SaveIAPPackSave(_packSave);
    }
    if (CoroutineHelper::Instance())
        _refreshLoop = CoroutineHelper::HelpStartCoroutine(UpdatePackRemainingTime());
}

IAPPackManager::~IAPPackManager() {
    Reset();
}

void IAPPackManager::Reset() {
    // The routine uses this manager's members and has no end of its own, so it must be stopped
    // before the manager goes. Clearing the handle lets the destructor call this again after an
    // explicit Reset.
    if (_refreshLoop && CoroutineHelper::Instance()) CoroutineHelper::HelpStopCoroutine(_refreshLoop);
    _refreshLoop = {};
}

int64_t IAPPackManager::EndOf(const IAPPackSO& pack) const {
    if (pack.PackDuration() == IAPPackSO::INDEFINITE_DURATION) return -1;
    // The duration is in minutes: 90 gives an end 5400 seconds from now. Widening it first makes
    // the multiplication 64-bit.
    return Now() + static_cast<int64_t>(pack.PackDuration()) * 60;
}

void IAPPackManager::LoadIAPPackSave() {
    auto loaded = UserDataFiles::LoadJson<IAPPackSave>(SaveFileName, _username);
    if (loaded) {
        Logger::Log("IAPPackManager.LoadIAPPackSave: loaded cahced IAPPackSave", ELogCategory::IAP);
        _packSave = std::move(*loaded);
        return;
    }
    Logger::Log("IAPPackManager.LoadIAPPackSave: cahced IAPPackSave does not exist, creating new empty one",
                ELogCategory::IAP);
    _packSave = IAPPackSave{};
    _packSave.Username = _username;
    for (IAPPackSO* pack : Packs()) {
        if (!pack || !IsAvailable(*pack)) continue;
        // Packs entered here are already in the save when the constructor looks them up, so they
        // do not count as newly offered. Their time starts now.
        _packSave.PackSaveDetails[pack->ProductID()] = IAPPackSaveDetail{pack->ProductID(), EndOf(*pack), 0};
    }
    SaveIAPPackSave(_packSave);
}

void IAPPackManager::SaveIAPPackSave(const IAPPackSave& save) {
    // A failed write is logged by the file service; the save in memory stays in use.
    UserDataFiles::SaveJson(SaveFileName, save, _username);
}

bool IAPPackManager::IsAvailable(const IAPPackSO& pack) const {
    return pack.FirstShowCondition() == EFirstShowCondition::AfterCompleteMission &&
           _missionId == pack.AfterCompleteMissionID();
}

bool IAPPackManager::IsPackExpired(const IAPPackSaveDetail& entry) {
    // With an end of 1000 a pack is still valid at 999 and expired at 1000, matching the moment
    // RemainingTimeText returns none.
    return entry.PackEndTimestamp != -1 && entry.PackEndTimestamp - Now() < 1;
}

void IAPPackManager::RefreshPackUI() {
    if (!_packList) return;
    // Runs from the last button to the first, because removing one shifts the indices behind it
    // and a forward loop would skip its neighbour.
    for (int i = _packList->numChildren() - 1; i >= 0; --i) {
        IAPPackButton* button = _packList->GetChildAt(i);
        if (!button) continue;
        const bool expired = button->UpdateRemainingTime();
        const IAPPackSaveDetail* entry = button->Entry();
        if (expired || (entry && IsPackPurchased(*entry))) _packList->RemoveChildToPool(button);
    }
}

void IAPPackManager::OnPackPurchased(IAPPackSaveDetail& entry) {
    // The entry must belong to _packSave, since that is what gets written. The raised count also
    // makes the refresh below remove the pack's button.
    ++entry.PurchaseCount;
    SaveIAPPackSave(_packSave);
    RefreshPackUI();
}

loom::Routine IAPPackManager::UpdatePackRemainingTime() {
    while (true) {
        co_await loom::WaitForSecondsRealtime(1.0f);
        RefreshPackUI();
    }
}

std::optional<std::string> IAPPackManager::RemainingTimeText(int64_t end, int64_t now) {
    if (end == -1) return std::string("-");
    const int64_t left = end - now;
    if (left <= 0) return std::nullopt;
    // Whole days count in the hours: 30 hours left read "30h 0m".
    return loom::Format("{0}h {1}m", left / 3600, (left % 3600) / 60);
}

}  // namespace Quillmoor
