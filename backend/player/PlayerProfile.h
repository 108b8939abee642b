#pragma once
// The client's copy of who the player is and what the player owns: the
// backend profile, the NFTs split into cat heroes and companion creatures,
// the owned characters, gear and resources, the icons of the NFT cats, the
// selected cat and the daily bonus campaign. Filled by the profile fetch, by
// inventory updates and by the per-account caches.
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/client/API.h"
#include "backend/records/APIInventorySchemaV2.h"
#include "backend/records/APIProfile.h"
#include "backend/records/RewardRecords.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Task.h"
#include "platform/render/Sprite.h"

namespace Quillmoor {

struct InventoryListUpdateFromServerEvent;
struct LogoutEvent;

class PlayerProfile {
public:
    using CharacterDictionary = std::map<std::string, APIInventorySchemaV2::InvCharacter>;
    using GearDictionary = APIInventorySchemaV2::GearDictionary;
    using Image = std::shared_ptr<const loom::render::Sprite>;

    // The daily bonus campaign the profile shows.
    static constexpr const char* DailyBonusId = "d7ac7cd1-2e17-4b23-8093-7fe002408fcf";

    // The icon of a cat character's definition; installed by the code that
    // owns the definitions' pictures. Until then a selected character has no image.
    static std::function<Image(const CatCharacterSO&)> characterIcon;

    static constexpr const char* GearsFile = "Gears.txt";
    static constexpr const char* CharactersFile = "Characters.txt";
    static constexpr const char* ResourceInventoriesFile = "ResourceInventories.txt";

    const Nullable<APIProfile>& Profile() const { return profile_; }
    Nullable<APIProfile>& Profile() { return profile_; }
    const std::vector<APINFT>& CatNFTs() const { return catNFTs_; }
    const std::vector<APINFT>& SableBeanNFTs() const { return sableBeanNFTs_; }
    const CharacterDictionary& Characters() const { return characters_; }
    const GearDictionary& Gears() const { return gears_; }
    const Nullable<ResourceInventories>& GetResourceInventories() const { return resourceInventories_; }
    const std::map<std::string, int32_t>& fragments() const { return fragments_; }
    const std::map<std::string, int32_t>& essences() const { return essences_; }
    int32_t CurrentCatNFTIndex() const { return currentCatNFTIndex_; }
    const Nullable<std::string>& CurrentCharacterInstanceID() const { return currentCharacterInstanceID_; }
    const CatCharacterSO* CurrentCatCharacterSO() const { return currentCatCharacterSO_; }
    const Nullable<std::string>& CurrentCatNFTImageUrl() const { return currentCatNFTImageUrl_; }
    const Image& CurrentCatImage() const { return currentCatImage_; }
    const Nullable<DailyBonusData>& GetDailyBonusData() const { return dailyBonusData_; }
    // After a check-in: the held campaign's day is claimed, as the backend
    // would answer if it were fetched again.
    void MarkDailyBonusClaimedToday() {
        if (dailyBonusData_) dailyBonusData_->claimed_today = true;
    }
    const APIInventorySchemaV2::InvCharacter* CurrentCatCharacter() const;
    const APINFT* CurrentCatNFT() const;
    bool HasCatNFT() const { return !catNFTs_.empty(); }
    bool HasBeanNFT() const { return !sableBeanNFTs_.empty(); }

    void SelectCatByNFTIndex(int32_t nftIndex);
    void SelectCatByCharacterInstanceID(std::string instanceID, const CatCharacterSO* characterSO);
    bool HasSelectedCharacter() const;
    bool HasSelectedNFT() const { return currentCatNFTIndex_ != 0; }
    const APINFT* GetSableBeanNFTByIndex(int32_t index) const;
    // A fed companion's new record replaces the kept one of the same
    // contract address and token id; an answer without either replaces
    // nothing. False when nothing was replaced.
    bool UpdateSableBeanNFT(const APINFT& nft);

    // The icon, or its picture address, of the cat NFT at `index`; null (with
    // an error line) while it has none.
    Image GetNFTTextureByIndex(int32_t index) const;
    Nullable<std::string> GetNFTTextureUrlByIndex(int32_t index) const;
    // The number of cat NFTs when the icons were last loaded.
    int32_t totalNfts() const { return totalNfts_; }

    void UpdateDisplayName(std::string newDisplayName);
    void UpdateAPIProfile(APIProfile apiProfile) { profile_ = std::move(apiProfile); }
    static void ValidateAPIProfile(APIProfile& profile);

    // A level-up answer names one gear instance (`uuid`): only that instance
    // takes the new level, never every gear of the same kind.
    void UpdateGears(const APIs::API::UpdatedGear& updatedGear);
    void UpdateGears(GearDictionary gears);
    void UpdateCharacters(const std::vector<APIInventorySchemaV2::InvCharacter>& characters);
    void UpdateCharacters(CharacterDictionary characters);
    void AddCharacters(const CharacterDictionary& characters);
    void AddGear(const GearDictionary& gears);
    void UpdateResourceInventories(ResourceInventories resourceInventories);
    void UpdateFragments(std::map<std::string, int32_t> fragments) { fragments_ = std::move(fragments); }
    void UpdateEssences(std::map<std::string, int32_t> essences) { essences_ = std::move(essences); }
    void AddResourceToResourceInventory(const std::string& itemType, const std::string& itemID,
                                        int32_t quantity);

    bool TryLoadCachedGears();
    bool TryLoadCachedCharacters();
    bool TryLoadCachedResourceInventories();

    // Fetches and installs the profile; null on failure, after the failure popup.
    loom::Task<Nullable<APIProfile>> FetchGameProfile();
    // The automatic login with a stored token; on failure the common popup,
    // the stored token is deleted, the profile popup, then `onFailed`.
    loom::Task<Nullable<APIProfile>> FetchGameProfileForLastLoginAsync(
        std::function<void(std::exception_ptr)> onFailed);
    // Installs a fetched profile, loads the cat icons it needs, then publishes
    // `GameProfileFetchSuccessEvent`.
    loom::Task<void> OnFetchGameProfileAndOffChainSablePhotonSuccess(APIProfile profile);
    // The daily bonus campaign from the facade; none when it failed.
    loom::Task<void> FetchDailyBonusData();

    // Loads the icons of every cat NFT at once, unless as many are loaded as
    // there are cat NFTs; then publishes `GameProfileFetchSuccessEvent`.
    loom::Task<void> SaveIconTextures(const APIProfile& profile);
    // Downloads the picture of nfts[index] (HTTPS only) into the icons that
    // are current when it starts. Never fails: a failure is logged and the
    // index has no icon.
    loom::Task<void> GetIconTexture2DFromURL(int32_t index, std::vector<APINFT> nfts);

    void OnInventoryListUpdateFromServerEvent(const InventoryListUpdateFromServerEvent& e);
    void OnLogoutEvent(const LogoutEvent& e);

private:
    static void ShowProfileFetchFailPopup();
    bool MayWriteCaches() const;
    const Nullable<std::string>& CacheUser() const;
    bool CachesBelongToProfile() const;
    void WriteGearCache();
    void WriteCharacterCache();
    void WriteResourceCache();
    void RequestAndSelectCharacter(const std::string& instanceID,
                                   const APIInventorySchemaV2::InvCharacter& character);
    void AutoSelectTutorialOutfit();

    // The two icon dictionaries by cat NFT index. Replaced as a whole when the
    // icons are loaded again; a download writes into the one it started for.
    struct Icons {
        std::map<int32_t, Image> spriteByNFTIndex;
        std::map<int32_t, std::string> textureUrlByNFTIndex;
    };
    static loom::Task<void> LoadIcon(std::shared_ptr<Icons> icons, int32_t index, std::vector<APINFT> nfts);

    Nullable<APIProfile> profile_;
    std::vector<APINFT> catNFTs_;
    std::vector<APINFT> sableBeanNFTs_;
    CharacterDictionary characters_;
    GearDictionary gears_;
    std::map<std::string, int32_t> fragments_;
    std::map<std::string, int32_t> essences_;
    Nullable<ResourceInventories> resourceInventories_;
    int32_t currentCatNFTIndex_ = 0;
    Nullable<std::string> currentCharacterInstanceID_;
    const CatCharacterSO* currentCatCharacterSO_ = nullptr;
    std::shared_ptr<Icons> icons_ = std::make_shared<Icons>();
    int32_t totalNfts_ = 0;
    Nullable<std::string> currentCatNFTImageUrl_;
    Image currentCatImage_;
    Nullable<DailyBonusData> dailyBonusData_;
};

}  // namespace Quillmoor
