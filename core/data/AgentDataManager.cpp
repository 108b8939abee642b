/*
 * Finds game definitions by ID in lists of pointers, and keeps the backend's character records in
 * a map. ApplySettings fills the built-in lists, Awake claims the single instance and answers
 * character requests from the message hub, and LoadAddressablesDataManager later attaches the
 * downloaded part and starts the fetch of the character records. Look-ups of weapons, gear skills
 * and cats try the built-in list, then the downloaded one, then fall back to the first built-in
 * entry. Buffs fall back to the buff with ID 1, while character records and NPC profiles have no
 * default and give null. The coroutines share the alive_ flag with OnDestroy, so that they stop
 * once the component is gone.
 */
#include "core/data/AgentDataManager.h"

#include <nlohmann/json.hpp>

#include "core/data/BuffDefinitions.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DownloadedPart.h"
#include "core/data/GearDefinitions.h"
#include "core/data/NPCDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"

namespace Quillmoor {

namespace {
// Gives null for an empty list, so even the look-ups that fall back to a first entry can return
// null.
template <class T>
T* First(const std::vector<T*>& list) {
    return list.empty() ? nullptr : list.front();
}
}  // namespace

// The references are resolved anew on each call and returned in a fresh vector, so a caller with
// many look-ups does better to keep the result than to call in a loop.
std::vector<BaseWeaponSO*> AddressablesAgentDataManager::BaseWeaponList() const {
    return ResolveAll(_baseWeaponSOList);
}
std::vector<GearSkillSO*> AddressablesAgentDataManager::GearSkillSOList() const {
    return ResolveAll(_gearSkillSOList);
}
std::vector<CatCharacterSO*> AddressablesAgentDataManager::CatCharacterSOList() const {
    return ResolveAll(_catCharacterSOList);
}

std::vector<DisplayMirelSpriteData*> AgentDataManager::GetDisplayMirelSpriteDatas() const {
    // The choice is all or nothing: one downloaded entry is enough to replace the whole built-in
    // list, and the two are never merged. The test looks at the references before they are
    // resolved.
    if (_addressablesDataManager && !_addressablesDataManager->_displayMirelSpriteDatas.empty())
        return ResolveAll(_addressablesDataManager->_displayMirelSpriteDatas);
    return _localDisplayMirelSpriteDatas;
}

std::vector<std::shared_ptr<loom::render::SpriteLibraryAsset>> AgentDataManager::GetSpriteLibraryAssets()
    const {
    if (_addressablesDataManager && !_addressablesDataManager->_spriteLibraryAssets.empty())
        return _addressablesDataManager->_spriteLibraryAssets;
    return _localSpriteLibraryAssets;
}

AgentDataManager* AgentDataManager::Instance() {
    if (!_instance) loom::Log::Error("AgentDataManager Instance null!");
    return _instance;
}

// Replaces the lists as a whole and resolves asset references to plain pointers. The built-in
// sprite catalogues and libraries are not part of the settings and keep their values.
void AgentDataManager::ApplySettings(const AgentDataManagerSettings& s) {
    _addressablesAgentDataManagerAssetReference = s._addressablesAgentDataManagerAssetReference;
    _levelList = s._levelList;
    _SableBeanLevelList = s._SableBeanLevelList;
    _allBuffs = ResolveAll(s._allBuffs);
    _npcList = ResolveAll(s._npcList);
    _originList = ResolveAll(s._originList);
    _localBaseWeaponSOList = ResolveAll(s._localBaseWeaponSOList);
    _localGearSkillSOList = ResolveAll(s._localGearSkillSOList);
    _localCatCharacterSOList = ResolveAll(s._localCatCharacterSOList);
    _bigBoneUpgradeRequirements = s._bigBoneUpgradeRequirements;
    _musketUpgradeRequirements = s._musketUpgradeRequirements;
    _machineGunUpgradeRequirements = s._machineGunUpgradeRequirements;
    // Awake builds these tables too, from whatever the lists hold then. Building them again here
    // makes the new lists count even when the settings arrive after Awake.
    CatLevelData_.emplace(_levelList);
    SableBeanLevelData_.emplace(_SableBeanLevelList);
}

void AgentDataManager::Awake() {
    // A second manager removes itself and returns before it subscribes, so a request is not
    // answered twice and the first instance stays in place.
    if (_instance && _instance != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    // Only an object without a parent is marked to survive scene changes; a child lives as long as
    // its parent does.
    if (!gameObject()->parent()) loom::GameObject::DontDestroyOnLoad(gameObject());
    CatLevelData_.emplace(_levelList);
    SableBeanLevelData_.emplace(_SableBeanLevelList);
    if (auto* hub = MessageHubSingleton::Instance()) {
        // The handler captures this, so its token is kept for OnDestroy to unsubscribe. Without a
        // hub at this moment nothing is subscribed, and Awake does not try again.
        _tokenList.push_back(hub->Subscribe<MessageHubEvents::RequestCatCharacterSOEvent>(
            [this](MessageHubEvents::RequestCatCharacterSOEvent& e) {
                // The answer comes from GetCharacterSO with its fallback, so an unknown ID is
                // answered with the first built-in cat, or null if there is none.
                if (e.ResponseCatCharacterSO) e.ResponseCatCharacterSO(GetCharacterSO(e.ID));
            }));
    }
}

// The flag is cleared before the instance test, so it also stops the coroutines of a duplicate
// that is being destroyed.
void AgentDataManager::OnDestroy() {
    *alive_ = false;
    // A duplicate must not clear the slot that belongs to the surviving instance.
    if (_instance != this) return;
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _instance = nullptr;
}

loom::TemplateRef AgentDataManager::TeamManagerPrefab() const {
    return _addressablesDataManager ? _addressablesDataManager->TeamManagerPrefab() : loom::TemplateRef{};
}

loom::Task<void> AgentDataManager::LoadAddressablesDataManager() {
    if (_addressablesDataManager) co_return;
    // The coroutine holds its own reference to the flag, which therefore outlives the component.
    // After each wait the flag has to be read before any member is touched, because this may be
    // gone by then.
    auto alive = alive_;
    auto loading = LoadDownloadedPart<AddressablesAgentDataManager>(
        "AgentDataManager", _addressablesAgentDataManagerAssetReference, gameObject(), &templateLoad_, alive);
    auto* part = co_await loading;
    if (!*alive) co_return;
    // If the load gave null, the field stays null: look-ups go on with the built-in lists, and a
    // later call to this method tries again.
    _addressablesDataManager = part;
    // Not awaited, so the end of this task does not mean that the character records are there. It
    // runs whether or not a part was loaded.
    FetchAllCharacterBaseDataFromBackendAsync();
}

loom::Task<void> AgentDataManager::FetchAllCharacterBaseDataFromBackendAsync() {
    // Without a registered source the method leaves the present records as they are.
    if (!fetchAllCharacterBaseData) co_return;
    auto alive = alive_;
    auto fetching = fetchAllCharacterBaseData();
    auto list = co_await fetching;
    if (!*alive) co_return;
    // Starts an empty map before the result is tested. A failed fetch therefore drops the records
    // of an earlier one, and every ID is missing until the next success.
    _characterBaseData.emplace();
    if (!list) co_return;
    for (auto& record : *list) {
        // The first record of an ID wins. For the IDs "a", "b", "a" the map ends with two entries,
        // and the third record is logged and skipped.
        if (_characterBaseData->count(record.id)) {
            loom::Log::Error(
                "AgentDataManager.GetAllCharacterBaseData: Failed to add characterData to _characterBaseData "
                "because "
                "there is already an entry with the same key.");
            continue;
        }
        (*_characterBaseData)[record.id] = record;
    }
}

// The pointer leads into the map, which the next fetch replaces. Use it at once and do not keep it
// across a wait.
const CharacterBaseData* AgentDataManager::GetCharacterBaseData(const std::string& id) const {
    auto missing = [&] {
        loom::Log::Error("AgentDataManager.GetCharacterBaseData: CharacterData with id '" + id +
                         "' does not exist!");
        return nullptr;
    };
    // Before the first fetch there is no data: every id is missing.
    if (!_characterBaseData) return missing();
    auto it = _characterBaseData->find(id);
    if (it == _characterBaseData->end()) return missing();
    if (!it->second) {
        loom::Log::Error("AgentDataManager.GetCharacterBaseData: CharacterData with id '" + id +
                         "' is null!");
        return nullptr;
    }
    return &*it->second;
}

// ID 0 stands for "no weapon" and gives null; other IDs go through both lists. With built-in IDs 1
// and 2 and downloaded IDs 2 and 3, asking for 2 gives the built-in one, 3 the downloaded one, and
// 9 logs an error and gives weapon 1. A caller that must know whether it got a fallback compares
// baseWeaponID with what it asked for.
BaseWeaponSO* AgentDataManager::GetBaseWeaponSO(int32_t baseWeaponID) const {
    if (baseWeaponID == 0) {
        loom::Log::Error(
            "Received EMPTY baseWeaponID! Returning null. Ensure that proper checking is done before getting "
            "BaseWeaponSO...");
        return nullptr;
    }
    for (auto* w : _localBaseWeaponSOList) {
        if (w && w->baseWeaponID == baseWeaponID) return w;
    }
    if (!_addressablesDataManager) {
        loom::Log::Error(loom::Format(
            "DataManager.GetBaseWeaponSO: AddressablesDataManager is null! Cannot find weaponID {0}.",
            baseWeaponID));
        return First(_localBaseWeaponSOList);
    }
    // Resolves the full downloaded list each time, a cost paid only when the built-in list has no
    // match.
    for (auto* w : _addressablesDataManager->BaseWeaponList()) {
        if (w->baseWeaponID == baseWeaponID) return w;
    }
    loom::Log::Error(loom::Format(
        "Cannot find BaseWeaponSO with BaseWeaponID {0}! Using the first one on the list...", baseWeaponID));
    return First(_localBaseWeaponSOList);
}

// Works in the same order as GetBaseWeaponSO: null for 0, then built-in, then downloaded, then the
// first built-in skill with an error line.
GearSkillSO* AgentDataManager::GetGearSkillSO(int32_t skillID) const {
    if (skillID == 0) {
        loom::Log::Error(
            "Received EMPTY skillID! Returning null. Ensure that proper checking is done before getting "
            "GearSkillSO...");
        return nullptr;
    }
    for (auto* s : _localGearSkillSOList) {
        if (s && s->gearSkillID == skillID) return s;
    }
    if (!_addressablesDataManager) {
        loom::Log::Error(loom::Format(
            "DataManager.GetGearSkillSO: AddressablesDataManager is null! Cannot find skillID {0}.",
            skillID));
        return First(_localGearSkillSOList);
    }
    for (auto* s : _addressablesDataManager->GearSkillSOList()) {
        if (s->gearSkillID == skillID) return s;
    }
    loom::Log::Error(loom::Format(
        "Cannot find GearSkillSO with GearSkillID {0}! Using the first one on the list...", skillID));
    return First(_localGearSkillSOList);
}

// Unlike the weapon and skill look-ups, 0 has no special meaning here: it is searched like any
// other ID and can end in the fallback.
CatCharacterSO* AgentDataManager::GetCharacterSO(int32_t id) const {
    for (auto* c : _localCatCharacterSOList) {
        if (c && c->id == id) return c;
    }
    if (!_addressablesDataManager) {
        loom::Log::Error(loom::Format(
            "DataManager.GetCharacterSO: AddressablesDataManager is null! Cannot find character ID {0}.",
            id));
        return First(_localCatCharacterSOList);
    }
    for (auto* c : _addressablesDataManager->CatCharacterSOList()) {
        if (c->id == id) return c;
    }
    loom::Log::Error(
        loom::Format("Cannot find CatCharacterSO with ID {0}! Using the first one on the list...", id));
    return First(_localCatCharacterSOList);
}

// Holds only the downloaded skills, so it is empty until that part is loaded. The built-in ones
// are reached through LocalGearSkillSOList.
std::vector<GearSkillSO*> AgentDataManager::GetAllGearSkillSOs() const {
    return _addressablesDataManager ? _addressablesDataManager->GearSkillSOList()
                                    : std::vector<GearSkillSO*>{};
}

// Picks the JSON text of one of three known gear IDs and reads its array in order. All failures
// are thrown to the single catch at the end, so the caller gets either the complete list or an
// empty one, never a part of it.
std::vector<GearLevelUpRequirement> AgentDataManager::GetLocalUpgradeRequirementList(
    const std::string& gearID) const {
    try {
        const std::string* text = nullptr;
        if (gearID == "G_11001") text = &_bigBoneUpgradeRequirements;
        if (gearID == "G_11036") text = &_musketUpgradeRequirements;
        if (gearID == "G_11048") text = &_machineGunUpgradeRequirements;
        if (!text) {
            throw std::runtime_error(
                "AgentDataManager.GetLocalUpgradeRequirementList: did not implement gearID " + gearID + "!");
        }
        auto j = nlohmann::json::parse(*text);
        if (!j.is_array())
            throw std::runtime_error("the requirements of " + gearID + " are not a JSON array");
        std::vector<GearLevelUpRequirement> out;
        for (auto& r : j) {
            GearLevelUpRequirement req;
            // A missing key gives 0, but a value of the wrong type, or a record that is not an
            // object, throws and so empties the whole result. For example, [{"nPhoton":5},{}]
            // gives two requirements, with 5 and 0.
            req.nPhoton = r.value("nPhoton", 0);
            // Without an array under this key, req.items stays as it was constructed, while an
            // empty array assigns an empty list.
            if (r.contains("items") && r["items"].is_array()) {
                std::vector<GearLevelUpMaterial> items;
                for (auto& m : r["items"]) {
                    GearLevelUpMaterial material;
                    // The text fields are tested for their type first, so a number or null here
                    // leaves the default. Quantity has no such test: a text there throws.
                    if (m.contains("ItemID") && m["ItemID"].is_string())
                        material.ItemID = m["ItemID"].get<std::string>();
                    material.Quantity = m.value("Quantity", 0);
                    if (m.contains("InventoryType") && m["InventoryType"].is_string())
                        material.InventoryType = m["InventoryType"].get<std::string>();
                    items.push_back(std::move(material));
                }
                req.items = std::move(items);
            }
            out.push_back(std::move(req));
        }
        return out;
    } catch (const std::exception& e) {
        loom::Log::Error(
            "AgentDataManager.GetLocalUpgradeRequirementList: Unable to get upgrade requirements of " +
            gearID +
            "! See next error log for exception and stack trace. Returning empty list as fallback...");
        loom::Log::Exception(e);
        return {};
    }
}

// Gives a position in _allBuffs, not an ID. With the IDs 4, 1, 7 in the list, 7 gives 2, and the
// unknown 9 logs an error and gives 1, the place of the default buff.
uint8_t AgentDataManager::FindIndexOfBuffData(uint8_t buffID) const {
    // The result is one byte, so the search stops after position 255; a buff further back counts
    // as not found, and the cast cannot lose digits.
    for (size_t i = 0; i < _allBuffs.size() && i <= 255; ++i) {
        if (_allBuffs[i] && _allBuffs[i]->BuffID() == buffID) return static_cast<uint8_t>(i);
    }
    loom::Log::Error(loom::Format(
        "DataManager.FindIndexOfBuffData: Cannot find buff data with ID {0}! Returning DefaultBuff index as "
        "fallback...",
        buffID));
    // The default buff itself missing would make the fallback look for
    // itself without end: position 0 answers instead.
    if (buffID == 1) {
        loom::Log::Error(
            "DataManager.FindIndexOfBuffData: the default buff (ID 1) is missing! Returning index 0...");
        return 0;
    }
    // Goes one level deep at most, because a call with ID 1 returns on both paths above.
    return FindIndexOfBuffData(1);
}

BuffData* AgentDataManager::GetBuffDataByIndex(int index) const {
    // An entry in range is returned as it stands, without a null test. An index outside the list,
    // such as any index into an empty one, goes on to the default buff.
    if (index >= 0 && index < static_cast<int>(_allBuffs.size())) return _allBuffs[index];
    loom::Log::Error(loom::Format(
        "DataManager.GetBuffDataByIndex: Invalid buff data index {0}! Returning DefaultBuff instead...",
        index));
    return GetBuffDataByID(1);
}

BuffData* AgentDataManager::GetBuffDataByID(uint8_t buffID) const {
    for (auto* b : _allBuffs) {
        if (b && b->BuffID() == buffID) return b;
    }
    loom::Log::Error(
        loom::Format("DataManager.Cannot find buff with ID {0}! Returning DefaultBuff instead...", buffID));
    if (buffID == 1) {
        loom::Log::Error(
            "DataManager.GetBuffDataByID: the default buff (ID 1) is missing! Returning the first buff...");
        // The end of the fallback chain, which is null when no buffs are set. Like the index
        // look-up, it keeps a missing ID 1 from calling itself forever.
        return First(_allBuffs);
    }
    return GetBuffDataByID(1);
}

NPCProfile* AgentDataManager::FindNPCProfile(const std::string& npcId) const {
    auto& cache = NetNPCManager::CachedNPCProfiles;
    // The shared cache is searched before this manager's own list, so a profile cached elsewhere
    // under the same ID wins.
    if (cache && !cache->empty()) {
        for (auto* p : *cache) {
            if (p && p->NpcId == npcId) return p;
        }
    }
    // Reached only when the cache had no match, so the append below adds no second entry for an
    // ID. Although the method is const, it changes the cache shared by the whole process.
    for (auto* p : _npcList) {
        if (p && p->NpcId == npcId) {
            // Without the manager's cache there is nothing to append to.
            if (cache) cache->push_back(p);
            return p;
        }
    }
    loom::Log::Error("DataManager.Cannot find npcProfile with ID " + npcId + "! Returning null...");
    return nullptr;
}

// Each failed check is logged and the run goes on, so one call reports all problems. Nothing is
// repaired.
bool AgentDataManager::ValidateDefinitions() const {
    bool ok = true;
    auto check = [&](bool condition, const std::string& message) {
        if (!condition) {
            loom::Log::Error(message);
            ok = false;
        }
    };
    check(!_levelList.empty(), "_levelList.Count <= 0!");
    check(!_SableBeanLevelList.empty(), "_SableBeanLevelList.Count <= 0!");
    check(!_allBuffs.empty(), "_allBuffs.Count <= 0!");
    check(!_npcList.empty(), "_npcList.Count <= 0!");
    check(!_originList.empty(), "_originList.Count <= 0!");
    check(!_localBaseWeaponSOList.empty(), "_localBaseWeaponSOList.Count <= 0!");
    check(!_localGearSkillSOList.empty(), "_localGearSkillSOList.Count <= 0!");
    check(!_localCatCharacterSOList.empty(), "_localCatCharacterSOList.Count <= 0!");
    // Built-in weapons are usable before the downloaded part is there, so their skills have to be
    // built in too; otherwise GetGearSkillSO would answer with the first skill of the list. A
    // weapon may leave either skill empty.
    for (auto* w : _localBaseWeaponSOList) {
        for (auto* ref : {&w->mainGearSkillSO, &w->augmentGearSkillSO}) {
            GearSkillSO* skill = ref->Get();
            if (!skill) continue;
            // Compares IDs, not pointers, because the look-ups also go by ID.
            bool found =
                std::any_of(_localGearSkillSOList.begin(), _localGearSkillSOList.end(),
                            [&](GearSkillSO* s) { return s && s->gearSkillID == skill->gearSkillID; });
            check(found, "Cannot find " + skill->assetName + " in _localGearSkillSOList for local weapon " +
                             w->assetName + "!");
        }
    }
    return ok;
}

}  // namespace Quillmoor
