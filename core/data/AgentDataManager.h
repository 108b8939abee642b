#pragma once
// Look-ups of the definitions agents are made of: cats, weapons, gear
// skills, buffs, non-player character profiles, origins, the level tables,
// the backend's character base data and local upgrade requirements. The
// built-in (local) lists are searched first, the downloaded part second; a
// missing definition falls back to a default with an error line. One
// instance for the whole run.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/data/CatLevelData.h"
#include "core/data/DataAssetBase.h"
#include "core/data/DisplayMirelSpriteData.h"
#include "core/data/GearLevelUpRequirement.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/content/Asset.h"
#include "platform/content/Operation.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Task.h"
#include "platform/render/SpriteLibrary.h"

namespace Quillmoor {

// Defined in core/data (Gear-, Character-, Buff- and NPCDefinitions.h); the
// look-ups hand them out by pointer only.
class BaseWeaponSO;
class GearSkillSO;
class OriginSO;
class CatCharacterSO;
class BuffData;
class NPCProfile;

// What this layer keeps of the backend's base record of a character (the
// backend's own record type stays in the backend, under a name of its own):
// the look-ups read `id`, the screens the base attribute values ("Strength",
// "Tech", "Occult", "Agility", "Vitality", "Resilience"), kept as the decimal
// texts the backend sends.
struct CharacterBaseData {
    std::string id;
    std::map<std::string, std::string> attributes = {};
};

// The downloadable part: a component of a content-bundle object template.
class AddressablesAgentDataManager : public loom::Component {
public:
    LOOM_COMPONENT(AddressablesAgentDataManager)
    std::vector<AssetRef<BaseWeaponSO>> _baseWeaponSOList;
    std::vector<AssetRef<GearSkillSO>> _gearSkillSOList;
    std::vector<AssetRef<CatCharacterSO>> _catCharacterSOList;
    loom::TemplateRef _teamManagerPrefab;
    // The cats' four sprite catalogues and sprite libraries, in the order
    // back-left, front-left, front-right, back-right.
    std::vector<AssetRef<DisplayMirelSpriteData>> _displayMirelSpriteDatas;
    std::vector<std::shared_ptr<loom::render::SpriteLibraryAsset>> _spriteLibraryAssets;

    std::vector<BaseWeaponSO*> BaseWeaponList() const;
    std::vector<GearSkillSO*> GearSkillSOList() const;
    std::vector<CatCharacterSO*> CatCharacterSOList() const;
    const loom::TemplateRef& TeamManagerPrefab() const { return _teamManagerPrefab; }

    static void Reflect(Fields<AddressablesAgentDataManager>& f) {
        f.Add("_baseWeaponSOList", &AddressablesAgentDataManager::_baseWeaponSOList)
            .Add("_gearSkillSOList", &AddressablesAgentDataManager::_gearSkillSOList)
            .Add("_catCharacterSOList", &AddressablesAgentDataManager::_catCharacterSOList)
            .Add("_teamManagerPrefab", &AddressablesAgentDataManager::_teamManagerPrefab)
            .Add("_displayMirelSpriteDatas", &AddressablesAgentDataManager::_displayMirelSpriteDatas);
    }
};

// The editor values of the manager, authored as a data asset.
class AgentDataManagerSettings : public DataAsset {
public:
    std::string _addressablesAgentDataManagerAssetReference;
    std::vector<int32_t> _levelList;
    std::vector<int32_t> _SableBeanLevelList;
    std::vector<AssetRef<BuffData>> _allBuffs;
    std::vector<AssetRef<NPCProfile>> _npcList;
    std::vector<AssetRef<OriginSO>> _originList;
    std::vector<AssetRef<BaseWeaponSO>> _localBaseWeaponSOList;
    std::vector<AssetRef<GearSkillSO>> _localGearSkillSOList;
    std::vector<AssetRef<CatCharacterSO>> _localCatCharacterSOList;
    std::string _bigBoneUpgradeRequirements, _musketUpgradeRequirements, _machineGunUpgradeRequirements;

    static void Reflect(Fields<AgentDataManagerSettings>& f) {
        f.Inherit<DataAsset>()
            .Add("_addressablesAgentDataManagerAssetReference",
                 &AgentDataManagerSettings::_addressablesAgentDataManagerAssetReference)
            .Add("_levelList", &AgentDataManagerSettings::_levelList)
            .Add("_SableBeanLevelList", &AgentDataManagerSettings::_SableBeanLevelList)
            .Add("_allBuffs", &AgentDataManagerSettings::_allBuffs)
            .Add("_npcList", &AgentDataManagerSettings::_npcList)
            .Add("_originList", &AgentDataManagerSettings::_originList)
            .Add("_localBaseWeaponSOList", &AgentDataManagerSettings::_localBaseWeaponSOList)
            .Add("_localGearSkillSOList", &AgentDataManagerSettings::_localGearSkillSOList)
            .Add("_localCatCharacterSOList", &AgentDataManagerSettings::_localCatCharacterSOList)
            .Add("_bigBoneUpgradeRequirements", &AgentDataManagerSettings::_bigBoneUpgradeRequirements)
            .Add("_musketUpgradeRequirements", &AgentDataManagerSettings::_musketUpgradeRequirements)
            .Add("_machineGunUpgradeRequirements", &AgentDataManagerSettings::_machineGunUpgradeRequirements);
    }
};

// The non-player character manager's process-wide cache of profiles;
// created empty when that manager spawns (none before).
struct NetNPCManager {
    static inline loom::DeviceValue<std::optional<std::vector<NPCProfile*>>> CachedNPCProfiles;
};

class AgentDataManager : public loom::Component {
public:
    LOOM_COMPONENT(AgentDataManager)

    // Null, with an error line, when there is none.
    static AgentDataManager* Instance();

    // Fills the editor values from a settings asset (the built-in content).
    void ApplySettings(const AgentDataManagerSettings& settings);

    // ---- editor values
    std::string _addressablesAgentDataManagerAssetReference;
    std::vector<int32_t> _levelList;
    std::vector<int32_t> _SableBeanLevelList;
    std::vector<BuffData*> _allBuffs;
    std::vector<NPCProfile*> _npcList;
    std::vector<OriginSO*> _originList;
    std::vector<BaseWeaponSO*> _localBaseWeaponSOList;
    std::vector<GearSkillSO*> _localGearSkillSOList;
    std::vector<CatCharacterSO*> _localCatCharacterSOList;
    std::string _bigBoneUpgradeRequirements, _musketUpgradeRequirements, _machineGunUpgradeRequirements;
    // The built-in cat sprite catalogues and libraries, used while the
    // downloaded part has none (same order as there).
    std::vector<DisplayMirelSpriteData*> _localDisplayMirelSpriteDatas;
    std::vector<std::shared_ptr<loom::render::SpriteLibraryAsset>> _localSpriteLibraryAssets;

    // ---- run-time state
    std::optional<CatLevelData> CatLevelData_;
    std::optional<SableBeanLevelData> SableBeanLevelData_;
    const CatLevelData* CatLevel() const { return CatLevelData_ ? &*CatLevelData_ : nullptr; }
    const SableBeanLevelData* SableBeanLevel() const {
        return SableBeanLevelData_ ? &*SableBeanLevelData_ : nullptr;
    }
    AddressablesAgentDataManager* _addressablesDataManager = nullptr;

    const std::vector<int32_t>& LevelList() const { return _levelList; }
    const std::vector<OriginSO*>& OriginList() const { return _originList; }
    const std::vector<BaseWeaponSO*>& LocalBaseWeaponSOList() const { return _localBaseWeaponSOList; }
    const std::vector<GearSkillSO*>& LocalGearSkillSOList() const { return _localGearSkillSOList; }
    const std::vector<CatCharacterSO*>& LocalCatCharacterSOList() const { return _localCatCharacterSOList; }
    loom::TemplateRef TeamManagerPrefab() const;
    // The downloaded part's when it has them, else the built-in ones.
    std::vector<DisplayMirelSpriteData*> GetDisplayMirelSpriteDatas() const;
    std::vector<std::shared_ptr<loom::render::SpriteLibraryAsset>> GetSpriteLibraryAssets() const;

    loom::Task<void> LoadAddressablesDataManager();
    // Where the backend's character list comes from (the character module).
    static inline std::function<loom::Task<std::optional<std::vector<CharacterBaseData>>>()>
        fetchAllCharacterBaseData;
    loom::Task<void> FetchAllCharacterBaseDataFromBackendAsync();
    const CharacterBaseData* GetCharacterBaseData(const std::string& id) const;

    BaseWeaponSO* GetBaseWeaponSO(int32_t baseWeaponID) const;
    GearSkillSO* GetGearSkillSO(int32_t skillID) const;
    CatCharacterSO* GetCharacterSO(int32_t id) const;
    std::vector<GearSkillSO*> GetAllGearSkillSOs() const;
    std::vector<GearLevelUpRequirement> GetLocalUpgradeRequirementList(const std::string& gearID) const;
    uint8_t FindIndexOfBuffData(uint8_t buffID) const;
    BuffData* GetBuffDataByIndex(int index) const;
    BuffData* GetBuffDataByID(uint8_t buffID) const;
    NPCProfile* FindNPCProfile(const std::string& npcId) const;

    // The editor checks of the lists; true when all hold (failures logged).
    bool ValidateDefinitions() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline loom::DeviceSlot<AgentDataManager> _instance;
    std::optional<std::map<std::string, std::optional<CharacterBaseData>>> _characterBaseData;
    TokenList _tokenList;
    loom::content::AsyncOperation templateLoad_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Quillmoor
