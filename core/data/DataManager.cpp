/*
 * Answers item, map, scaling and level queries through four components, each of which claims a
 * static slot in Awake and gives it up in OnDestroy. Item lookups read the local list first and
 * then the lists of a part that LoadAddressablesDataManager must have brought in. Map lookups go
 * through a catalogue that may not be loaded, and scaling multiplies up to three tables. Failed
 * item and map lookups log an error and return null, so callers have to check the result.
 */
#include "core/data/DataManager.h"

#include "core/content/SceneSO.h"
#include "core/data/DownloadedPart.h"
#include "core/data/ItemDefinitions.h"
#include "core/data/ShopDefinitions.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"

namespace Quillmoor {

namespace {
// Claims the slot for the first component that wakes. A later one destroys its own game object and
// gets false, which tells its Awake to stop before it fills any tables. A repeated call by the
// holder itself succeeds.
template <class C>
bool TakeSlot(C* self, loom::DeviceSlot<C>& slot) {
    if (slot && slot != self) {
        loom::Object::Destroy(self->gameObject());
        return false;
    }
    slot = self;
    // Only an object without a parent is marked to outlive scene loads.
    if (!self->gameObject()->parent()) loom::GameObject::DontDestroyOnLoad(self->gameObject());
    return true;
}

// Skips null entries. When an id occurs twice in the list, the first entry wins.
ItemDataSO* FindIn(const std::vector<ItemDataSO*>& list, const std::string& id) {
    for (auto* i : list) {
        if (i && i->itemId == id) return i;
    }
    return nullptr;
}
}  // namespace

// Each call resolves the references again and returns a new list, as do the accessors below.
std::vector<ItemDataSO*> AddressablesDataManager::CommonResourceReferences() const {
    return ResolveAll(_commonResourceReferences);
}
std::vector<ItemDataSO*> AddressablesDataManager::OriginResourceReferences() const {
    return ResolveAll(_originResourceReferences);
}
std::vector<ItemDataSO*> AddressablesDataManager::EssenceReferences() const {
    return ResolveAll(_essenceReferences);
}
std::vector<ItemDataSO*> AddressablesDataManager::FragmentReferences() const {
    return ResolveAll(_fragmentReferences);
}
std::vector<ItemDataSO*> AddressablesDataManager::ItemReferences() const {
    return ResolveAll(_itemReferences);
}
std::vector<IAPPackSO*> AddressablesDataManager::IAPPackSOList() const {
    return ResolveAll(_iapPackSOList);
}
std::vector<AchievementDataSO*> AddressablesDataManager::AchievementSOList() const {
    return ResolveAll(_achievementSOList);
}

// ---- DataManager

void DataManager::Awake() {
    TakeSlot(this, _instance);
}
// Clearing the flag first tells a load still in flight that this component is gone.
void DataManager::OnDestroy() {
    *alive_ = false;
    // A rejected duplicate is destroyed too and must not clear the slot of the real holder.
    if (_instance == this) _instance = nullptr;
}

// Returns at once when the part is already there. The flag is copied into a local because the
// coroutine can resume after this component is destroyed, when reading any member would be
// invalid.
loom::Task<void> DataManager::LoadAddressablesDataManager() {
    if (_addressablesDataManager) co_return;
    auto alive = alive_;
    auto loading = LoadDownloadedPart<AddressablesDataManager>(
        "DataManager", _addressablesDataManagerAssetReference, gameObject(), &templateLoad_, alive);
    auto* part = co_await loading;
    // Must stay between the await and the first use of a member.
    if (!*alive) co_return;
    // A null result leaves the member null, so a later call tries the load again.
    _addressablesDataManager = part;
}

// The local list is searched first whatever the type says; the type only narrows the search in the
// downloaded lists. Local items are therefore found even before the part is loaded.
ItemDataSO* DataManager::FindItemByID(const std::string& itemID, ItemReferenceType type) const {
    if (auto* local = FindIn(_localItems, itemID)) return local;
    if (!_addressablesDataManager) {
        loom::Log::Error("DataManager.FindItemByID: AddressablesDataManager is null.");
        return nullptr;
    }
    auto& d = *_addressablesDataManager;
    ItemDataSO* found = nullptr;
    switch (type) {
        case ItemReferenceType::COMMON:
            found = FindIn(d.CommonResourceReferences(), itemID);
            break;
        case ItemReferenceType::ORIGIN:
            found = FindIn(d.OriginResourceReferences(), itemID);
            break;
        case ItemReferenceType::ESSENCE:
            found = FindIn(d.EssenceReferences(), itemID);
            break;
        case ItemReferenceType::FRAGMENT:
            found = FindIn(d.FragmentReferences(), itemID);
            break;
        case ItemReferenceType::OTHER:
            found = FindIn(d.ItemReferences(), itemID);
            break;
        default:
            // ANY and unlisted values land here. All five lists are resolved before the first is
            // searched, so passing the known kind saves work.
            for (auto list : {d.CommonResourceReferences(), d.OriginResourceReferences(),
                              d.EssenceReferences(), d.FragmentReferences(), d.ItemReferences()}) {
                // The assignment is intended: it keeps the match and ends the loop at the first
                // hit.
                if ((found = FindIn(list, itemID))) break;
            }
    }
    if (!found) loom::Log::Error("Cannot find ItemDataSO with ItemID " + itemID + "! Returning null.");
    return found;
}

// OTHER is also the answer for an id found in none of the four lists, so it does not prove that
// the item exists.
ItemReferenceType DataManager::FindItemReferenceType(const std::string& itemID) const {
    // Before the downloaded part is there nothing is known of the kinds.
    if (!_addressablesDataManager) return ItemReferenceType::OTHER;
    auto& d = *_addressablesDataManager;
    if (FindIn(d.CommonResourceReferences(), itemID)) return ItemReferenceType::COMMON;
    if (FindIn(d.OriginResourceReferences(), itemID)) return ItemReferenceType::ORIGIN;
    if (FindIn(d.EssenceReferences(), itemID)) return ItemReferenceType::ESSENCE;
    if (FindIn(d.FragmentReferences(), itemID)) return ItemReferenceType::FRAGMENT;
    return ItemReferenceType::OTHER;
}

// Local items come first, then the five lists in fixed order. Duplicates and null entries are not
// filtered out. Without the downloaded part the result is the local items alone.
std::vector<ItemDataSO*> DataManager::GetAllItems() const {
    std::vector<ItemDataSO*> all = _localItems;
    if (!_addressablesDataManager) {
        loom::Log::Error("DataManager.GetAllItems: AddressableDataManager is null!");
        return all;
    }
    auto& d = *_addressablesDataManager;
    for (auto list : {d.CommonResourceReferences(), d.OriginResourceReferences(), d.EssenceReferences(),
                      d.FragmentReferences(), d.ItemReferences()}) {
        all.insert(all.end(), list.begin(), list.end());
    }
    return all;
}

// ---- MapDataManager

void MapDataManager::Awake() {
    TakeSlot(this, _instance);
}
void MapDataManager::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

// The tutorial map is matched before the catalogue, so it can be found while the catalogue is not
// loaded.
MapDataSO* MapDataManager::GetMapDataSO(const Common::Models::MapId& mapId) const {
    if (_tutorialMapBiomeInfo.MapId.ToMapId().Equals(mapId)) return _tutorialMapBiomeInfo.MapData.Get();
    MapDataSO* map = MapList() ? MapList()->GetMapData(mapId) : nullptr;
    if (!map) {
        loom::Log::Error(loom::Format("No MapDataSO matches MapId with PlanetID: {0} and BiomeID: {1}",
                                      ToString(mapId.PlanetID), mapId.GetBiomeID()));
    }
    return map;
}

// Searches the catalogue only; the tutorial map is not considered here.
MapDataSO* MapDataManager::GetMapDataSO(const std::string& missionId) const {
    MapDataSO* map = MapList() ? MapList()->GetMapData(&missionId) : nullptr;
    if (!map) loom::Log::Error("No MapDataSO matches MapId with stageId: " + missionId);
    return map;
}

// ---- MapScaling

void MapScaling::Awake() {
    if (!TakeSlot(this, _instance)) return;
    // A table already set by code is kept. With no table at all, GetScaledData uses 1 for the
    // base.
    if (!_baseScaling && !BaseScaling.empty()) {
        _baseScaling = BaseScaling.Get();
        if (!_baseScaling)
            loom::Log::Error("MapScaling: the base table '" + BaseScaling.key() + "' is not loaded");
    }
    if (_playerCountScaling.empty()) {
        for (const AssetRef<MapScalingSO>& table : PlayerScaling) {
            MapScalingSO* loaded = table.Get();
            // A missing table would shift every later one to the wrong player count.
            if (!loaded) {
                loom::Log::Error("MapScaling: the player table '" + table.key() +
                                 "' is not loaded; no player scaling applies");
                _playerCountScaling.clear();
                break;
            }
            _playerCountScaling.push_back(loaded);
        }
    }
}
void MapScaling::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

// Without player tables the amount becomes 0, otherwise at least 1: -2 gives 1 and 3 stays 3.
// There is no upper limit here; GetPlayerCountScalingSO handles amounts beyond the tables.
void MapScaling::SetPlayerAmount(int32_t value) {
    if (_playerCountScaling.empty()) {
        m_playerAmount = 0;
        return;
    }
    m_playerAmount = value > 1 ? value : 1;
}

// An amount of 0 is reported but still passed on, and becomes 1 when player tables exist.
void MapScaling::SetMapScaling(int32_t playerAmount) {
    if (playerAmount == 0) loom::Log::Error("DataManager.SetMapScaling: playerAmount == 0!");
    SetPlayerAmount(playerAmount);
}

// Table 0 belongs to one player, so an amount of 0 gives index -1 and no table.
MapScalingSO* MapScaling::GetPlayerCountScalingSO() const {
    int32_t index = m_playerAmount - 1;
    if (index < 0 || index >= static_cast<int32_t>(_playerCountScaling.size())) {
        // A room larger than the tables: no factor rather than a read past them.
        if (!_playerCountScaling.empty()) {
            loom::Log::Error(loom::Format("MapScaling.GetPlayerCountScalingSO: no table for {0} players!",
                                          m_playerAmount));
        }
        return nullptr;
    }
    return _playerCountScaling[index];
}

// A missing table counts as 1. With base 1.5, a player factor of 2 and no quest table the result
// is 3.
float MapScaling::GetScaledData(MapScalingDataKey key) const {
    float base = _baseScaling ? _baseScaling->GetScaling(key) : 1.0f;
    MapScalingSO* count = GetPlayerCountScalingSO();
    float players = count ? count->GetScaling(key) : 1.0f;
    float quest = _questScaling ? _questScaling->GetScaling(key) : 1.0f;
    return (base * players) * quest;
}

// ---- LevelDataManager

void LevelDataManager::Awake() {
    // A duplicate leaves here, so its two level tables stay empty.
    if (!TakeSlot(this, _instance)) return;
    CatLevelData_.emplace(_levelList);
    SableBeanLevelData_.emplace(_SableBeanLevelList);
}

void LevelDataManager::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

}  // namespace Quillmoor
