/*
 * Holds the account's profile, its NFTs, characters, gear and resources, and which cat is
 * selected. A fetched profile is corrected, installed and its icons loaded; inventory parts arrive
 * through OnInventoryListUpdateFromServerEvent(), which stores them and settles the selection.
 * Replacing characters, gear or resources also writes a cache file and then takes over the
 * matching stamp in GameDataLastUpdate. The TryLoadCached methods read those files back only while
 * the stamps match and belong to this account, so GameDataLastUpdate must have its user and both
 * stamp records first.
 */
#include "backend/player/PlayerProfile.h"

#include "backend/facade/APIManager.h"
#include "backend/links/CoreLink.h"
#include "backend/player/GameDataLastUpdate.h"
#include "backend/player/PlayerInventoryData.h"
#include "backend/player/UserDataFiles.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/ui/GenericPopUpHelper.h"
#include "platform/engine/Wait.h"
#include "platform/securestore/SecureStore.h"

namespace Quillmoor {

namespace {
// Without a hub the event is dropped silently.
template <class T>
void PublishOnHub(T&& e) {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(std::forward<T>(e));
}
}  // namespace

// The pointer leads into characters_; do not keep it across an update that replaces the dictionary
// or across a logout.
const APIInventorySchemaV2::InvCharacter* PlayerProfile::CurrentCatCharacter() const {
    if (!currentCharacterInstanceID_ || currentCharacterInstanceID_->empty()) return nullptr;
    auto it = characters_.find(*currentCharacterInstanceID_);
    return it == characters_.end() ? nullptr : &it->second;
}

// Index 0 is also what a character selection leaves behind, so a non-null result alone does not
// prove that an NFT cat is selected; HasSelectedCharacter() tells the two apart.
const APINFT* PlayerProfile::CurrentCatNFT() const {
    if (currentCatNFTIndex_ < 0 || currentCatNFTIndex_ >= static_cast<int32_t>(catNFTs_.size()))
        return nullptr;
    return &catNFTs_[currentCatNFTIndex_];
}

std::function<PlayerProfile::Image(const CatCharacterSO&)> PlayerProfile::characterIcon;

// The index is stored unchecked, and CurrentCatNFT() does the range test. Image and URL are looked
// up separately, and a miss clears the old value so that the previous cat's picture does not
// linger.
void PlayerProfile::SelectCatByNFTIndex(int32_t nftIndex) {
    currentCatNFTIndex_ = nftIndex;
    auto sprite = icons_->spriteByNFTIndex.find(nftIndex);
    currentCatImage_ = sprite == icons_->spriteByNFTIndex.end() ? nullptr : sprite->second;
    auto url = icons_->textureUrlByNFTIndex.find(nftIndex);
    currentCatNFTImageUrl_ =
        url == icons_->textureUrlByNFTIndex.end() ? Nullable<std::string>() : url->second;
    // Ends any character selection, as HasSelectedCharacter() goes by this id alone.
    currentCharacterInstanceID_.reset();
}

// A null characterSO is accepted: the character is still selected, just without an image. The icon
// hook is tested too, because calling an empty std::function throws.
void PlayerProfile::SelectCatByCharacterInstanceID(std::string instanceID,
                                                   const CatCharacterSO* characterSO) {
    currentCharacterInstanceID_ = std::move(instanceID);
    currentCatNFTIndex_ = 0;
    currentCatImage_ = characterSO && characterIcon ? characterIcon(*characterSO) : nullptr;
    currentCatCharacterSO_ = characterSO;
}

bool PlayerProfile::HasSelectedCharacter() const {
    return currentCharacterInstanceID_ && !currentCharacterInstanceID_->empty();
}

const APINFT* PlayerProfile::GetSableBeanNFTByIndex(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(sableBeanNFTs_.size())) return nullptr;
    return &sableBeanNFTs_[index];
}

bool PlayerProfile::UpdateSableBeanNFT(const APINFT& nft) {
    // Companions of one collection share the contract address: the token id
    // tells which of them was fed.
    if (!nft.contract_address || !nft.id) return false;
    // The loop goes on after a match, so duplicates are all replaced. Order and size stay the
    // same, which keeps indices into the list valid.
    bool replaced = false;
    for (auto& kept : sableBeanNFTs_) {
        if (kept.contract_address != nft.contract_address || kept.id != nft.id) continue;
        kept = nft;
        replaced = true;
    }
    return replaced;
}

// The profile gets a copy first because the event then takes the string by move. The event goes
// out even when no profile is held.
void PlayerProfile::UpdateDisplayName(std::string newDisplayName) {
    if (profile_) profile_->display_name = newDisplayName;
    PublishOnHub(UpdateDisplayNameEvent{std::move(newDisplayName)});
}

// Once the tutorial reward is claimed, SetDisplayName is the lowest onboarding state allowed:
// earlier states are raised to it, later ones stay. A profile without details or tutorial data is
// left as it is.
void PlayerProfile::ValidateAPIProfile(APIProfile& profile) {
    if (profile.details && profile.details->claimedTutorialRewardV2 && profile.skipTutorial &&
        profile.skipTutorial->OnboardingState <= EOnboardingState::SetDisplayName) {
        profile.skipTutorial->OnboardingState = EOnboardingState::SetDisplayName;
    }
}

// Changes the level of one owned piece and then rewrites the whole gear cache. A missing or
// unknown uuid is logged and writes nothing.
void PlayerProfile::UpdateGears(const APIs::API::UpdatedGear& updatedGear) {
    auto it = updatedGear.uuid ? gears_.find(*updatedGear.uuid) : gears_.end();
    if (it == gears_.end()) {
        BackendLink::Log(BackendLink::LogLevel::Error,
                         "PlayerProfile.UpdateGears: no owned gear with instance id " +
                             updatedGear.uuid.value_or("(none)") + "; nothing updated");
        return;
    }
    it->second.gearLevel = updatedGear.gearLevel;
    WriteGearCache();
}

void PlayerProfile::UpdateGears(GearDictionary gears) {
    gears_ = std::move(gears);
    WriteGearCache();
}

// Matches by item id, not by dictionary key: if two entries share an item id, both take the update
// and keep their keys. Characters that are not yet held are ignored, not added. If the list
// repeats an item id, the last one wins.
void PlayerProfile::UpdateCharacters(const std::vector<APIInventorySchemaV2::InvCharacter>& characters) {
    for (auto& [key, stored] : characters_) {
        for (const auto& updated : characters) {
            if (updated.itemID == stored.itemID) stored = updated;
        }
    }
    WriteCharacterCache();
}

void PlayerProfile::UpdateCharacters(CharacterDictionary characters) {
    characters_ = std::move(characters);
    WriteCharacterCache();
}

// insert() never overwrites, so an entry already held under the same key wins over the new one.
// Only memory changes, for gear below too; the cache files are written by the Update methods.
void PlayerProfile::AddCharacters(const CharacterDictionary& characters) {
    characters_.insert(characters.begin(), characters.end());
}

void PlayerProfile::AddGear(const GearDictionary& gears) {
    gears_.insert(gears.begin(), gears.end());
}

void PlayerProfile::UpdateResourceInventories(ResourceInventories resourceInventories) {
    resourceInventories_ = std::move(resourceInventories);
    WriteResourceCache();
}

// Adds to the stack in memory and writes no cache: 5 on top of 10 gives 15, while an item not held
// yet starts a stack of 5.
void PlayerProfile::AddResourceToResourceInventory(const std::string& itemType, const std::string& itemID,
                                                   int32_t quantity) {
    if (!resourceInventories_) resourceInventories_.emplace();
    auto& stacks = (*resourceInventories_)[itemType];
    auto it = stacks.find(itemID);
    if (it == stacks.end()) {
        ResourceInventoryItem item;
        item.itemID = itemID;
        item.quantity = quantity;
        stacks.emplace(itemID, item);
    } else {
        it->second.quantity += quantity;
    }
}

const Nullable<std::string>& PlayerProfile::CacheUser() const {
    // The method returns a reference, so the case without a profile needs an object that outlives
    // the call.
    static const Nullable<std::string> none;
    return profile_ ? profile_->username : none;
}

// States up to and including 6 write nothing; 7 is the first that may. A refused write also leaves
// the stamp alone, because the writers test this first.
bool PlayerProfile::MayWriteCaches() const {
    return profile_ && profile_->skipTutorial && profile_->username && !profile_->username->empty() &&
           static_cast<int32_t>(profile_->skipTutorial->OnboardingState) > 6;
}

// The stamps are those of one account's folder; a cache of another account
// (after a switch) is never current.
bool PlayerProfile::CachesBelongToProfile() const {
    const auto& user = CacheUser();
    // The tests for a missing name matter: with no profile and no stamp user, two nulls would
    // compare equal and pass as a match.
    return user && !user->empty() && GameDataLastUpdate::Username.Get() == user;
}

// The order of the conditions is the rule here: the stamp moves only after the file was saved. If
// the save fails with 100 stored and 200 fetched, the stamps stay unequal and TryLoadCachedGears()
// refuses the old file. If the stamps belong to another account, the file is still written but no
// stamp is touched. The character and resource writers work the same way.
void PlayerProfile::WriteGearCache() {
    if (MayWriteCaches() && UserDataFiles::SaveJson(GearsFile, gears_, CacheUser()) &&
        CachesBelongToProfile())
        GameDataLastUpdate::UpdateGearLastUpdateTime();
}

void PlayerProfile::WriteCharacterCache() {
    if (MayWriteCaches() && UserDataFiles::SaveJson(CharactersFile, characters_, CacheUser()) &&
        CachesBelongToProfile())
        GameDataLastUpdate::UpdateCharacterLastUpdateTime();
}

void PlayerProfile::WriteResourceCache() {
    // Null means nothing is known yet and is not written; an empty dictionary is a real value and
    // is.
    if (!resourceInventories_) return;
    if (MayWriteCaches() &&
        UserDataFiles::SaveJson(ResourceInventoriesFile, *resourceInventories_, CacheUser()) &&
        CachesBelongToProfile())
        GameDataLastUpdate::UpdateResourceInventoriesLastUpdateTime();
}

// Stamps are checked before the disk is touched. On false the gear in memory is unchanged and the
// caller still needs to get it elsewhere. The result is assigned directly because UpdateGears()
// would write the same file again. The two loaders below follow the same pattern.
bool PlayerProfile::TryLoadCachedGears() {
    if (!CachesBelongToProfile() || !GameDataLastUpdate::IsGearUpdated()) return false;
    auto loaded = UserDataFiles::LoadJson<GearDictionary>(GearsFile, CacheUser());
    if (!loaded) return false;
    gears_ = std::move(*loaded);
    return true;
}

bool PlayerProfile::TryLoadCachedCharacters() {
    if (!CachesBelongToProfile() || !GameDataLastUpdate::IsCharacterUpdated()) return false;
    auto loaded = UserDataFiles::LoadJson<CharacterDictionary>(CharactersFile, CacheUser());
    if (!loaded) return false;
    characters_ = std::move(*loaded);
    return true;
}

bool PlayerProfile::TryLoadCachedResourceInventories() {
    if (!CachesBelongToProfile() || !GameDataLastUpdate::IsResourceInventoriesUpdated()) return false;
    auto loaded = UserDataFiles::LoadJson<ResourceInventories>(ResourceInventoriesFile, CacheUser());
    if (!loaded) return false;
    resourceInventories_ = std::move(*loaded);
    return true;
}

// Two outcomes return nothing: an empty answer ends quietly, while an exception is logged and
// shows the popup. The profile is corrected before it is installed, so the held copy and the
// returned one agree on the onboarding state.
loom::Task<Nullable<APIProfile>> PlayerProfile::FetchGameProfile() {
    bool failed = false;
    Nullable<APIProfile> profile;
    try {
        loom::WaitForFrames first(1);
        co_await first;
        auto request = APIs::API::FetchGameProfile();
        profile = co_await request;
        loom::WaitForFrames second(1);
        co_await second;
        if (!profile) co_return std::nullopt;
        ValidateAPIProfile(*profile);
        auto installing = OnFetchGameProfileAndOffChainSablePhotonSuccess(*profile);
        co_await installing;
    } catch (const std::exception& e) {
        BackendLink::LogException(e);
        failed = true;
    }
    if (failed) {
        ShowProfileFetchFailPopup();
        co_return std::nullopt;
    }
    co_return profile;
}

// The popup's action publishes the logout. It captures nothing, so it does not depend on this
// object still being there.
void PlayerProfile::ShowProfileFetchFailPopup() {
    auto popup = std::make_shared<GenericPopupData>();
    popup->SetupPopup(APIs::PopupText::Get("ErrorTitle"), APIs::PopupText::Get("GameProfileFetchFail"),
                      [] { PublishOnHub(LogoutEvent{true}); });
    GenericPopUpHelper::ShowPopup(popup);
}

// Variant for a stored login, where any failure counts, whatever its type. The exception is kept
// and handled after the try block: common handling first, then the token, the popup and finally
// the caller's callback.
loom::Task<Nullable<APIProfile>> PlayerProfile::FetchGameProfileForLastLoginAsync(
    std::function<void(std::exception_ptr)> onFailed) {
    std::exception_ptr failure;
    try {
        loom::WaitForFrames first(1);
        co_await first;
        auto request = APIs::API::FetchGameProfile();
        Nullable<APIProfile> profile = co_await request;
        // Thrown so that an empty answer takes the same failure path as a failed request, unlike
        // in FetchGameProfile().
        if (!profile) throw APIs::InvalidOperationException("the stored login's profile is empty");
        ValidateAPIProfile(*profile);
        auto installing = OnFetchGameProfileAndOffChainSablePhotonSuccess(*profile);
        co_await installing;
        co_return profile;
    } catch (...) {
        failure = std::current_exception();
    }
    APIs::APIManager::CommonCatchExceptionAndShowPopup(failure);
    // Deleted right away, without waiting for the logout that the popup's action publishes.
    loom::securestore::SecureStore::Default().Delete("AccessToken");
    ShowProfileFetchFailPopup();
    if (onFailed) onFailed(failure);
    co_return std::nullopt;
}

// Owns its copy of the profile, so the default tutorial block added below reaches the held profile
// but not the caller's object.
loom::Task<void> PlayerProfile::OnFetchGameProfileAndOffChainSablePhotonSuccess(APIProfile profile) {
    std::vector<APINFT> cats, beans;
    if (profile.nfts) {
        for (const auto& nft : *profile.nfts) {
            // An NFT that passes both tests lands among the cats, and one that passes neither is
            // left out of both lists. The cat index used elsewhere counts positions in this
            // filtered list, not in the profile's own.
            if (nft.IsMirelNFT())
                cats.push_back(nft);
            else if (nft.IsSableBeanNFT())
                beans.push_back(nft);
        }
    }
    if (!profile.skipTutorial) profile.skipTutorial.emplace();
    profile_ = std::move(profile);
    catNFTs_ = std::move(cats);
    sableBeanNFTs_ = std::move(beans);
    // Reads profile_ because the parameter has been moved from. The fields are set before the
    // wait, so code that runs meanwhile sees the new profile together with its lists.
    auto icons = SaveIconTextures(*profile_);
    co_await icons;
}

loom::Task<void> PlayerProfile::FetchDailyBonusData() {
    auto fetching = APIs::APIManager::FetchDailyBonusData(DailyBonusId);
    dailyBonusData_ = co_await fetching;
}

// The selection does not happen here but in the response callback, so nothing changes if no one
// answers the request. The instance id is captured by copy, since the reference may point into a
// dictionary that has been replaced by then.
void PlayerProfile::RequestAndSelectCharacter(const std::string& instanceID,
                                              const APIInventorySchemaV2::InvCharacter& character) {
    int32_t id = 0;
    try {
        // A missing id, one without a leading number or one too large for int makes stoi throw;
        // the current selection then stays.
        id = std::stoi(character.id().value_or(""));
    } catch (const std::exception&) {
        BackendLink::Log(BackendLink::LogLevel::Error,
                         "PlayerProfile: character " + instanceID + " has no definition number");
        return;
    }
    MessageHubEvents::RequestCatCharacterSOEvent request;
    request.ID = id;
    request.ResponseCatCharacterSO = [this, instanceID](const CatCharacterSO* so) {
        SelectCatByCharacterInstanceID(instanceID, so);
    };
    PublishOnHub(request);
}

// Steps in only when neither an NFT cat nor a character is selected. The match is on the item id,
// while the selection is made by the dictionary key, the instance id.
void PlayerProfile::AutoSelectTutorialOutfit() {
    if (characters_.empty() || CurrentCatNFT()) {
        BackendLink::Log(BackendLink::LogLevel::Warning, "No Outfit in player profile to choose");
        return;
    }
    if (HasSelectedCharacter()) return;
    for (const auto& [key, character] : characters_) {
        if (character.itemID == "C_51") {
            RequestAndSelectCharacter(key, character);
            return;
        }
    }
    BackendLink::Log(BackendLink::LogLevel::Error,
                     "There is no C_51 in Player's _characters List. Unable to Auto Select Tutorial Outfit.");
}

// Characters are handled before the player state because the latter looks its choice up in
// characters_. The tutorial outfit may be requested first and then be overridden by the state in
// the same event. A part that was asked for but is null counts as empty: a gear update without
// gear clears the gear held.
void PlayerProfile::OnInventoryListUpdateFromServerEvent(const InventoryListUpdateFromServerEvent& e) {
    if (!e.ApiInventory) return;
    const auto& d = *e.ApiInventory;
    if (e.Has(InventoryType::character)) {
        UpdateCharacters(d.character.value_or(CharacterDictionary{}));
        AutoSelectTutorialOutfit();
    }
    if (e.Has(InventoryType::gear)) UpdateGears(d.gear.value_or(GearDictionary{}));
    if (e.Has(InventoryType::resource_inventories))
        UpdateResourceInventories(d.resource_inventories.value_or(ResourceInventories{}));
    if (e.Has(InventoryType::fragment)) fragments_ = d.fragment.value_or(std::map<std::string, int32_t>{});
    if (e.Has(InventoryType::essence)) essences_ = d.essence.value_or(std::map<std::string, int32_t>{});
    if (e.Has(InventoryType::player_state) && d.player_state) {
        const auto& wanted = d.player_state->currentCharacterInstanceID;
        // A character id in the state takes precedence over the NFT index. If that character is
        // not owned, the first one in key order stands in; the index is used only when the id is
        // null and there are cats.
        if (wanted) {
            auto it = characters_.find(*wanted);
            if (it != characters_.end()) {
                RequestAndSelectCharacter(it->first, it->second);
            } else if (characters_.empty()) {
                BackendLink::Log(BackendLink::LogLevel::Error,
                                 "This account does not have a cat and still able to enter social hub!");
            } else {
                RequestAndSelectCharacter(characters_.begin()->first, characters_.begin()->second);
            }
        } else if (!catNFTs_.empty()) {
            SelectCatByNFTIndex(d.player_state->currentCatNFTIndex);
        }
    }
}

// Clears the members directly instead of through the Update methods, so no cache file is written
// or removed here. The access token goes only when the event asks for it.
void PlayerProfile::OnLogoutEvent(const LogoutEvent& e) {
    if (e.DeleteAccessToken) loom::securestore::SecureStore::Default().Delete("AccessToken");
    profile_.reset();
    catNFTs_.clear();
    sableBeanNFTs_.clear();
    characters_.clear();
    gears_.clear();
    // A fresh object instead of a cleared one: whoever still shares the old icons keeps them, and
    // later writes to those do not show up here.
    icons_ = std::make_shared<Icons>();
    resourceInventories_.reset();
    totalNfts_ = 0;
    currentCatNFTImageUrl_.reset();
    currentCatImage_ = nullptr;
    currentCatCharacterSO_ = nullptr;
    currentCharacterInstanceID_.reset();
    dailyBonusData_.reset();
    currentCatNFTIndex_ = 0;
}

}  // namespace Quillmoor
