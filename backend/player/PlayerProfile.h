#pragma once
// The client's copy of who the player is and what the player owns: the
// backend profile, the NFTs split into cat heroes and companion creatures,
// the owned characters, gear and resources, and the selected cat. Filled by
// the profile fetch, by inventory updates and by the per-account caches.
//
// Main thread only.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backend/client/API.h"
#include "backend/records/APIInventorySchemaV2.h"
#include "backend/records/APIProfile.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

struct InventoryListUpdateFromServerEvent;
struct LogoutEvent;

class PlayerProfile {
public:
    using CharacterDictionary = std::map<std::string, APIInventorySchemaV2::InvCharacter>;
    using GearDictionary = APIInventorySchemaV2::GearDictionary;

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
    const APIInventorySchemaV2::InvCharacter* CurrentCatCharacter() const;
    const APINFT* CurrentCatNFT() const;
    bool HasCatNFT() const { return !catNFTs_.empty(); }
    bool HasBeanNFT() const { return !sableBeanNFTs_.empty(); }

    void SelectCatByNFTIndex(int32_t nftIndex);
    void SelectCatByCharacterInstanceID(std::string instanceID, const CatCharacterSO* characterSO);
    bool HasSelectedCharacter() const;
    bool HasSelectedNFT() const { return currentCatNFTIndex_ != 0; }
    const APINFT* GetSableBeanNFTByIndex(int32_t index) const;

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
    void AddResourceToResourceInventory(const std::string& itemType, const std::string& itemID, int32_t quantity);

    bool TryLoadCachedGears();
    bool TryLoadCachedCharacters();
    bool TryLoadCachedResourceInventories();

    // Fetches and installs the profile; null on failure, after the failure popup.
    loom::Task<Nullable<APIProfile>> FetchGameProfile();
    // The automatic login with a stored token; on failure the common popup,
    // the stored token is deleted, the profile popup, then `onFailed`.
    loom::Task<Nullable<APIProfile>> FetchGameProfileForLastLoginAsync(std::function<void(std::exception_ptr)> onFailed);
    void OnFetchGameProfileAndOffChainSablePhotonSuccess(APIProfile profile);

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
    void RequestAndSelectCharacter(const std::string& instanceID, const APIInventorySchemaV2::InvCharacter& character);
    void AutoSelectTutorialOutfit();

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
};

}  // namespace Quillmoor
