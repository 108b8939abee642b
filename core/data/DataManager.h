/*
 * Serves definitions and scaling factors through components that publish themselves in a static
 * slot, so Instance() has something to return only between the holder's Awake and OnDestroy. The
 * item side works in two stages: local items answer at once, while the downloaded lists need
 * LoadAddressablesDataManager to have finished. MapScaling combines tables set by code with tables
 * named by a template, which Awake resolves. Callers keep the player count and the quest table up
 * to date through its setters.
 */
#pragma once
// Item definitions from the built-in list and the downloadable part, map
// definitions by map id or mission, the difficulty scaling, and a second
// holder of the level tables. Each component keeps one instance for the run.

#include <optional>
#include <string>
#include <vector>

#include "core/data/CatLevelData.h"
#include "core/data/DataAssetBase.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/content/Operation.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

// Defined in core/data/ItemDefinitions.h and ShopDefinitions.h; the lists
// here hold them by reference only.
class ItemDataSO;
class IAPPackSO;
class AchievementDataSO;

// Selects which downloaded list DataManager searches.
enum class ItemReferenceType : int32_t {
    // Searches the five downloaded lists in turn.
    ANY = 0,
    COMMON = 1,
    ORIGIN = 2,
    ESSENCE = 3,
    FRAGMENT = 4,
    // Also what FindItemReferenceType returns for an id it cannot place.
    OTHER = 5
};

// The downloadable part of the item data: a component of a content-bundle
// object template.
class AddressablesDataManager : public loom::Component {
public:
    LOOM_COMPONENT(AddressablesDataManager)
    std::string _drawSRVideoClip, _drawNVideoClip;  // video clip keys
    std::string _networkProjectConfig;
    // These hold references, not loaded objects; the accessors below resolve them on each call.
    std::vector<AssetRef<ItemDataSO>> _commonResourceReferences, _originResourceReferences,
        _essenceReferences, _fragmentReferences, _itemReferences;
    std::vector<AssetRef<IAPPackSO>> _iapPackSOList;
    std::vector<AssetRef<AchievementDataSO>> _achievementSOList;

    const std::string& DrawSRVideoClip() const { return _drawSRVideoClip; }
    const std::string& DrawNVideoClip() const { return _drawNVideoClip; }
    // The list comes back by value, so begin and end must be taken from one stored result, not
    // from two separate calls.
    std::vector<ItemDataSO*> CommonResourceReferences() const;
    std::vector<ItemDataSO*> OriginResourceReferences() const;
    std::vector<ItemDataSO*> EssenceReferences() const;
    std::vector<ItemDataSO*> FragmentReferences() const;
    std::vector<ItemDataSO*> ItemReferences() const;
    std::vector<IAPPackSO*> IAPPackSOList() const;
    std::vector<AchievementDataSO*> AchievementSOList() const;

    // The strings are the field names for the reader. Renaming a member does not change them, and
    // changing a string breaks the match with documents that use the old one.
    static void Reflect(Fields<AddressablesDataManager>& f) {
        f.Add("_drawSRVideoClip", &AddressablesDataManager::_drawSRVideoClip)
            .Add("_drawNVideoClip", &AddressablesDataManager::_drawNVideoClip)
            .Add("_networkProjectConfig", &AddressablesDataManager::_networkProjectConfig)
            .Add("_commonResourceReferences", &AddressablesDataManager::_commonResourceReferences)
            .Add("_originResourceReferences", &AddressablesDataManager::_originResourceReferences)
            .Add("_essenceReferences", &AddressablesDataManager::_essenceReferences)
            .Add("_fragmentReferences", &AddressablesDataManager::_fragmentReferences)
            .Add("_itemReferences", &AddressablesDataManager::_itemReferences)
            .Add("_iapPackSOList", &AddressablesDataManager::_iapPackSOList)
            .Add("_achievementSOList", &AddressablesDataManager::_achievementSOList);
    }
};

// Callers await LoadAddressablesDataManager once and can then look up both local and downloaded
// items.
class DataManager : public loom::Component {
public:
    LOOM_COMPONENT(DataManager)
    static DataManager* Instance() { return _instance; }

    std::string _addressablesDataManagerAssetReference;
    std::string _introVideoClip;
    // Searched before any downloaded list, so an entry here hides a downloaded item with the same
    // id.
    std::vector<ItemDataSO*> _localItems;
    // Null until a load has succeeded; the lookups check it on each call.
    AddressablesDataManager* _addressablesDataManager = nullptr;

    AddressablesDataManager* GetAddressablesDataManager() const { return _addressablesDataManager; }
    const std::string& IntroVideoClip() const { return _introVideoClip; }

    loom::Task<void> LoadAddressablesDataManager();
    // Returns null and logs an error when the id is not found.
    ItemDataSO* FindItemByID(const std::string& itemID, ItemReferenceType itemReferenceType) const;
    ItemReferenceType FindItemReferenceType(const std::string& itemID) const;
    std::vector<ItemDataSO*> GetAllItems() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline loom::DeviceSlot<DataManager> _instance;
    // Passed by address to the load together with alive_, which says whether the component holding
    // it still exists.
    loom::content::AsyncOperation templateLoad_;
    // Shared so that a suspended load can hold its own copy and read it after the component is
    // gone. OnDestroy sets it to false.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Both lookups return null and log an error when the catalogue is not loaded or has no match.
class MapDataManager : public loom::Component {
public:
    LOOM_COMPONENT(MapDataManager)
    static MapDataManager* Instance() { return _instance; }

    // Compared by map id before the catalogue is asked.
    BiomeInfo _tutorialMapBiomeInfo;
    // The map catalogue of the content (the list of its AddressablesMapDataManager).
    AssetRef<MapListSO> _mapList;
    // Resolved on each call and may be null, so the result needs a check.
    MapListSO* MapList() const { return _mapList.Get(); }

    MapDataSO* GetMapDataSO(const Common::Models::MapId& mapId) const;
    MapDataSO* GetMapDataSO(const std::string& missionId) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline loom::DeviceSlot<MapDataManager> _instance;
};

// A factor is base times player count times quest. Set the player amount after Awake, because
// SetPlayerAmount stores 0 while the player tables are empty.
class MapScaling : public loom::Component {
public:
    LOOM_COMPONENT(MapScaling)
    static MapScaling* Instance() { return _instance; }

    MapScalingSO* _baseScaling = nullptr;
    std::vector<MapScalingSO*> _playerCountScaling;
    // Null means a quest factor of 1.
    MapScalingSO* _questScaling = nullptr;
    // The tables as a round template names them: the base table and one per
    // number of players (1 to 4, in order). Read when the component wakes,
    // for each table not set by code.
    AssetRef<MapScalingSO> BaseScaling;
    // The position is the player count minus one, so the order of the entries matters.
    std::vector<AssetRef<MapScalingSO>> PlayerScaling;
    static void Reflect(Fields<MapScaling>& f) {
        f.Add("BaseScaling", &MapScaling::BaseScaling).Add("PlayerScaling", &MapScaling::PlayerScaling);
    }

    int32_t playerAmount() const { return m_playerAmount; }
    void SetPlayerAmount(int32_t value);
    void SetMapScaling(int32_t playerAmount);
    void UpdateMapScaling(int32_t playerAmount) { SetMapScaling(playerAmount); }
    // The table stays in force until the next call; passing null removes the quest factor.
    void UpdateQuestScaling(MapScalingSO* mapScalingSO) { _questScaling = mapScalingSO; }
    MapScalingSO* GetPlayerCountScalingSO() const;
    float GetScaledData(MapScalingDataKey key) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline loom::DeviceSlot<MapScaling> _instance;
    // Starts at 1, so the one-player table applies until an amount is set. 0 stands for no player
    // tables.
    int32_t m_playerAmount = 1;
};

class LevelDataManager : public loom::Component {
public:
    LOOM_COMPONENT(LevelDataManager)
    static LevelDataManager* Instance() { return _instance; }

    std::vector<int32_t> _levelList;
    std::vector<int32_t> _SableBeanLevelList;
    // Empty until Awake builds it from the list above, so that list has to be filled before the
    // component wakes. The same holds for the table below.
    std::optional<CatLevelData> CatLevelData_;
    std::optional<SableBeanLevelData> SableBeanLevelData_;
    const std::vector<int32_t>& LevelList() const { return _levelList; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline loom::DeviceSlot<LevelDataManager> _instance;
    TokenList _tokenList;
};

}  // namespace Quillmoor
