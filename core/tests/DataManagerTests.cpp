#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "core/data/AgentDataManager.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataAssetTypes.h"
#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/data/NPCDefinitions.h"
#include "core/data/ShopDefinitions.h"
#include "core/hub/events/AccountEvents.h"
#include "core/tests/ContentTestFixture.h"
#include "platform/engine/ComponentRegistry.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using Quillmoor::MyAddressables::AddressablesManager;

namespace {

template <class T>
T* Make(std::vector<std::unique_ptr<DataAsset>>& owner) {
    owner.push_back(std::make_unique<T>());
    return static_cast<T*>(owner.back().get());
}

class AgentData : public ::testing::Test {
protected:
    loom::Engine engine;
    std::vector<std::unique_ptr<DataAsset>> owned;
    AgentDataManager* manager = nullptr;
    void SetUp() override {
        manager = loom::GameObject::Create("AgentData")->AddComponent<AgentDataManager>();
        for (int id : {11001, 11036}) {
            auto* w = Make<BaseWeaponSO>(owned);
            w->baseWeaponID = id;
            manager->_localBaseWeaponSOList.push_back(w);
        }
        for (int id : {1001, 1002}) {
            auto* c = Make<CatCharacterSO>(owned);
            c->id = id;
            manager->_localCatCharacterSOList.push_back(c);
        }
        auto* skill = Make<GearSkillSO>(owned);
        skill->gearSkillID = 21001;
        manager->_localGearSkillSOList.push_back(skill);
    }
    void TearDown() override {
        loom::Object::Destroy(manager->gameObject());
        engine.FlushDestroyed();
        NetNPCManager::CachedNPCProfiles.reset();
        AgentDataManager::fetchAllCharacterBaseData = nullptr;
    }
    BuffData* AddBuff(uint8_t id) {
        auto* b = Make<BuffData>(owned);
        b->_buffID = id;
        manager->_allBuffs.push_back(b);
        return b;
    }
};

TEST_F(AgentData, LookUpsFallBackToTheFirstLocalDefinitionWithAnErrorLine) {
    loom::ScopedLogCapture capture;
    EXPECT_EQ(manager->GetBaseWeaponSO(0), nullptr);
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "Received EMPTY baseWeaponID!"));
    EXPECT_EQ(manager->GetBaseWeaponSO(11036)->baseWeaponID, 11036);
    EXPECT_EQ(manager->GetBaseWeaponSO(99999), manager->_localBaseWeaponSOList[0]);
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error,
                                  "AddressablesDataManager is null! Cannot find weaponID 99999."));
    EXPECT_EQ(manager->GetGearSkillSO(0), nullptr);
    EXPECT_EQ(manager->GetCharacterSO(1002)->id, 1002);
    EXPECT_EQ(manager->GetCharacterSO(5), manager->_localCatCharacterSOList[0]);
    EXPECT_TRUE(manager->GetAllGearSkillSOs().empty());

    // The request event answers through its callback (subscribed at creation).
    auto* hubOwner = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
    loom::Object::Destroy(manager->gameObject());
    engine.FlushDestroyed();
    manager = loom::GameObject::Create("AgentData")->AddComponent<AgentDataManager>();
    auto* cat = Make<CatCharacterSO>(owned);
    cat->id = 7;
    manager->_localCatCharacterSOList.push_back(cat);
    const CatCharacterSO* answer = nullptr;
    hubOwner->Publish(
        MessageHubEvents::RequestCatCharacterSOEvent{7, [&](const CatCharacterSO* c) { answer = c; }});
    EXPECT_EQ(answer, cat);
}

TEST_F(AgentData, BuffLookUpsFallBackToTheDefaultBuffAndStopWhenItIsMissing) {
    loom::ScopedLogCapture capture;
    auto* haste = AddBuff(2);
    auto* defaultBuff = AddBuff(1);
    EXPECT_EQ(manager->GetBuffDataByIndex(0), haste);
    EXPECT_EQ(manager->GetBuffDataByIndex(-1), defaultBuff);
    EXPECT_EQ(manager->GetBuffDataByIndex(2), defaultBuff);
    EXPECT_EQ(manager->GetBuffDataByID(9), defaultBuff);
    EXPECT_EQ(manager->FindIndexOfBuffData(1), 1);
    EXPECT_EQ(manager->FindIndexOfBuffData(9), 1);
    // A buff past position 255 counts as missing.
    while (manager->_allBuffs.size() < 300) AddBuff(3);
    AddBuff(42);
    EXPECT_EQ(manager->FindIndexOfBuffData(42), 1);
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "Cannot find buff data with ID 42!"));

    // Without the default buff the fallback ends instead of looking for itself.
    manager->_allBuffs = {haste};
    EXPECT_EQ(manager->GetBuffDataByID(9), haste);
    EXPECT_EQ(manager->FindIndexOfBuffData(9), 0);
    manager->_allBuffs.clear();
    EXPECT_EQ(manager->GetBuffDataByIndex(3), nullptr);
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "the default buff (ID 1) is missing"));
}

TEST_F(AgentData, BackendCharactersKeepTheFirstOfAnIdAndProfilesGoToTheCache) {
    loom::ScopedLogCapture capture;
    EXPECT_EQ(manager->GetCharacterBaseData("c1"), nullptr);  // before any fetch
    AgentDataManager::fetchAllCharacterBaseData = [] {
        return loom::FromResult(std::optional<std::vector<CharacterBaseData>>({{"c1"}, {"c2"}, {"c1"}}));
    };
    auto fetch = manager->FetchAllCharacterBaseDataFromBackendAsync();
    ASSERT_TRUE(fetch.IsCompleted());
    EXPECT_NE(manager->GetCharacterBaseData("c2"), nullptr);
    EXPECT_EQ(capture->Count(loom::LogLevel::Error), 2u);  // the early miss and the duplicate
    EXPECT_EQ(manager->GetCharacterBaseData("zz"), nullptr);

    auto* npc = Make<NPCProfile>(owned);
    npc->NpcId = "NPC_Smith";
    manager->_npcList.push_back(npc);
    EXPECT_EQ(manager->FindNPCProfile("NPC_Smith"), npc);  // no cache yet: nothing to append to
    NetNPCManager::CachedNPCProfiles.emplace();
    EXPECT_EQ(manager->FindNPCProfile("NPC_Smith"), npc);
    EXPECT_EQ(NetNPCManager::CachedNPCProfiles->size(), 1u);
    manager->_npcList.clear();
    EXPECT_EQ(manager->FindNPCProfile("NPC_Smith"), npc);  // from the cache
    EXPECT_EQ(manager->FindNPCProfile("NPC_Nobody"), nullptr);
}

TEST_F(AgentData, LocalUpgradeRequirementsParseTheThreeWeaponsOnly) {
    manager->_bigBoneUpgradeRequirements =
        R"([{"items": [{"ItemID": "R_Velkstone", "Quantity": 10, "InventoryType": "CommonReward"}], "nPhoton": 5}])";
    manager->_musketUpgradeRequirements = "not json";
    auto list = manager->GetLocalUpgradeRequirementList("G_11001");
    ASSERT_EQ(list.size(), 1u);
    ASSERT_TRUE(list[0].items.has_value());
    ASSERT_EQ(list[0].items->size(), 1u);
    EXPECT_EQ((*list[0].items)[0].ItemID, "R_Velkstone");
    EXPECT_EQ((*list[0].items)[0].Quantity, 10);
    EXPECT_EQ(list[0].nPhoton, 5);
    for (const char* id : {"G_99999", "G_11036"}) {
        loom::ScopedLogCapture capture;
        EXPECT_TRUE(manager->GetLocalUpgradeRequirementList(id).empty()) << id;
        EXPECT_EQ(capture->Count(loom::LogLevel::Error) + capture->Count(loom::LogLevel::Exception), 2u)
            << id;
    }
}

// The shipped data set: every asset loads, and the managers find what the
// look-ups need.
class ShippedData : public ContentTest {};

TEST_F(ShippedData, TheDefaultDataSetLoadsAndServesTheLookUps) {
    content.Configure({std::string(QUILLMOOR_SOURCE_DIR) + "/content", {}, root + "/cache"});
    auto* addressables = loom::GameObject::Create("Addressables")->AddComponent<AddressablesManager>();
    (void)addressables;
    auto init = content.InitializeAsync();
    ASSERT_TRUE(Pump([&] { return init.IsDone(); }));
    ASSERT_EQ(init.Status(), loom::content::OperationStatus::Succeeded) << init.ErrorMessage();
    // The catalog's dependencies: an asset that needs a kind of a layer above
    // the kernel is loaded by that layer's tests.
    std::ifstream catalogFile(std::string(QUILLMOOR_SOURCE_DIR) + "/content/catalog.json");
    const auto catalog = nlohmann::json::parse(catalogFile);
    std::map<std::string, const nlohmann::json*> entries;
    for (auto& a : catalog["assets"]) entries[a["key"].get<std::string>()] = &a;
    auto& types = loom::content::AssetTypes::Instance();
    // Every type `key` needs, itself and its dependencies.
    auto typesUnder = [&](const std::string& root) {
        std::set<std::string> out;
        std::vector<std::string> pending{root};
        std::set<std::string> seen;
        while (!pending.empty()) {
            const std::string key = pending.back();
            pending.pop_back();
            if (!seen.insert(key).second || !entries.count(key)) continue;
            out.insert((*entries[key])["type"].get<std::string>());
            // A template needs the kinds of its components as well.
            if ((*entries[key])["type"] == "GameObject") {
                std::ifstream document(std::string(QUILLMOOR_SOURCE_DIR) + "/content/" +
                                       (*entries[key])["file"].get<std::string>());
                const auto parsed = nlohmann::json::parse(document, nullptr, false);
                for (auto& c : parsed.value("components", nlohmann::json::array()))
                    if (!loom::ComponentRegistry::Instance().Has(c.value("type", std::string())))
                        out.insert("component " + c.value("type", std::string()));
            }
            for (auto& d : entries[key]->value("dependencies", nlohmann::json::array()))
                pending.push_back(d.get<std::string>());
        }
        return out;
    };
    loom::ScopedLogCapture capture;
    for (auto& locator : content.ResourceLocators()) {
        for (auto& key : locator.keys) {
            auto locations = content.LoadResourceLocationsAsync(key).Result();
            for (auto& l : locations) {
                // Types of the layers above the kernel are loaded by their own tests.
                const auto needed = typesUnder(l.primaryKey);
                if (std::any_of(needed.begin(), needed.end(), [&](auto& t) { return !types.Has(t); }))
                    continue;
                // The map layer's definitions depend on its types: maps/tests load them.
                if (l.primaryKey.starts_with("Data/Maps/Built/") ||
                    l.primaryKey.starts_with("Data/Maps/Terrain/"))
                    continue;
                auto op = content.LoadUntyped(l.primaryKey);
                ASSERT_TRUE(Pump([&] { return op.IsDone(); }));
                EXPECT_EQ(op.Status(), loom::content::OperationStatus::Succeeded)
                    << l.primaryKey << ": " << op.ErrorMessage();
                content.Release(op);
            }
        }
    }
    // The buffs' effects are kinds of the layers above; here they load as bare
    // data assets, as the items' effects do below.
    auto bare = [&](const std::string& key) {
        for (const std::string& type : typesUnder(key))
            if (!types.Has(type) && !type.starts_with("component "))
                types.Register(
                    type, [](std::string_view, std::string_view) -> std::unique_ptr<loom::content::Asset> {
                        return std::make_unique<DataAsset>();
                    });
    };
    bare("Data/AgentDataManager.json");
    auto settings = content.LoadAssetAsync<AgentDataManagerSettings>("Data/AgentDataManager.json");
    ASSERT_NE(settings.Result(), nullptr) << settings.ErrorMessage();
    auto* agents = loom::GameObject::Create("AgentData")->AddComponent<AgentDataManager>();
    agents->ApplySettings(*settings.Result());
    EXPECT_TRUE(agents->ValidateDefinitions());
    // A buff the list lacks goes over the network as the default buff: every
    // shipped buff (the missions' and the first map's too) is on it.
    std::set<std::string> listed;
    for (const auto& buff : settings.Result()->_allBuffs) listed.insert(buff.key());
    for (const auto& [key, entry] : entries) {
        if ((*entry)["type"] == "BuffData") {
            EXPECT_TRUE(listed.count(key)) << key << " is not on the buff list";
        }
    }
    EXPECT_EQ(agents->GetBuffDataByID(1)->BuffID(), 1);
    EXPECT_EQ(agents->GetBuffDataByID(1)->_localizedStringName.table, "BuffLocalization");
    // The buffs that hold a cat, under which its skill buttons take no press.
    for (int held : {11, 14, 36}) {
        auto* buff = agents->GetBuffDataByID(held);
        EXPECT_EQ(buff->BuffID(), held);
        EXPECT_EQ(buff->BuffCategories(), std::vector<EBuffCategory>{EBuffCategory::OccupyPlayer}) << held;
    }
    EXPECT_EQ(agents->GetBaseWeaponSO(11036)->mainGearSkillSO->gearSkillID, 21036);
    EXPECT_EQ(agents->GetLocalUpgradeRequirementList("G_11048").size(), 5u);
    EXPECT_EQ(agents->CatLevel()->GetCatMaxLevel(), 10);

    // The tutorial reward's cat is built in: the claim shows it before the
    // downloadable part is loaded.
    EXPECT_EQ(agents->GetCharacterSO(51)->characterName, "Sable");
    // The downloadable part: found only once it is loaded.
    EXPECT_EQ(agents->GetCharacterSO(1003)->id, 1001);
    auto load = agents->LoadAddressablesDataManager();
    ASSERT_TRUE(PumpTask(load));
    ASSERT_FALSE(load.IsFaulted());
    EXPECT_EQ(agents->GetCharacterSO(1003)->id, 1003);
    EXPECT_EQ(agents->GetCharacterSO(53)->characterName, "Mission Control") << "the mission-control speaker";
    EXPECT_EQ(capture->Count(loom::LogLevel::Error), 1u);  // the lookup before the load

    // The items' effects are kinds of the layers above (healing, buffs).
    bare("Templates/AddressablesDataManager.json");
    auto* items = loom::GameObject::Create("Items")->AddComponent<DataManager>();
    items->_addressablesDataManagerAssetReference = "Templates/AddressablesDataManager.json";
    EXPECT_EQ(items->FindItemByID("FUEL_001", ItemReferenceType::ANY), nullptr);
    auto itemLoad = items->LoadAddressablesDataManager();
    ASSERT_TRUE(PumpTask(itemLoad));
    ASSERT_FALSE(itemLoad.IsFaulted());
    EXPECT_NE(items->FindItemByID("FUEL_001", ItemReferenceType::ANY), nullptr);  // only in the other list
    EXPECT_EQ(items->FindItemByID("FUEL_001", ItemReferenceType::COMMON), nullptr);
    EXPECT_EQ(items->FindItemReferenceType("R_Glass"), ItemReferenceType::COMMON);
    EXPECT_EQ(items->FindItemReferenceType("FRAGMENT_Mirel"), ItemReferenceType::FRAGMENT);
    EXPECT_EQ(items->FindItemReferenceType("nowhere"), ItemReferenceType::OTHER);
    EXPECT_EQ(items->GetAllItems().size(), 24u);
    std::vector<std::string> achievements;
    for (auto* a : items->GetAddressablesDataManager()->AchievementSOList()) {
        achievements.push_back(a ? a->ID() + " " + a->_localizedTitle.entry : "none");
    }
    EXPECT_EQ(achievements,
              (std::vector<std::string>{"ACH_MOBS_01 Achievement_ACH_MOBS_01_Title",
                                        "ACH_BATTLE_01 Achievement_ACH_BATTLE_01_Title",
                                        "ACH_COMMENDER_01 Achievement_ACH_COMMENDER_01_Title"}));

    // The shipped map list names mission rounds made of the layers above
    // (their managers and painters); the boot's mission tests find every
    // map of the selection through it.
}

TEST(MapScaling, FactorsMultiplyAndMissingTablesCountAsOne) {
    loom::Engine engine;
    auto* scaling = loom::GameObject::Create("Scaling")->AddComponent<MapScaling>();
    EXPECT_FLOAT_EQ(scaling->GetScaledData(MapScalingDataKey::EnemyDamageScaling), 1.0f);
    MapScalingSO base, two, quest;
    base._mapScalingDataList = {{MapScalingDataKey::EnemyDamageScaling, 2.0f}};
    two._mapScalingDataList = {{MapScalingDataKey::EnemyDamageScaling, 1.5f}};
    quest._mapScalingDataList = {{MapScalingDataKey::EnemyHealthScaling, 3.0f}};
    scaling->_baseScaling = &base;
    scaling->_playerCountScaling = {&base, &two};
    scaling->UpdateQuestScaling(&quest);
    loom::ScopedLogCapture capture;
    scaling->SetMapScaling(0);
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "DataManager.SetMapScaling: playerAmount == 0!"));
    EXPECT_EQ(scaling->playerAmount(), 1);
    scaling->SetMapScaling(2);
    EXPECT_FLOAT_EQ(scaling->GetScaledData(MapScalingDataKey::EnemyDamageScaling), 3.0f);
    EXPECT_FLOAT_EQ(scaling->GetScaledData(MapScalingDataKey::EnemyHealthScaling), 3.0f);
    scaling->SetMapScaling(4);  // more players than tables: no factor, never a read past them
    EXPECT_FLOAT_EQ(scaling->GetScaledData(MapScalingDataKey::EnemyDamageScaling), 2.0f);
    scaling->_playerCountScaling.clear();
    scaling->SetMapScaling(3);
    EXPECT_EQ(scaling->playerAmount(), 0);
}

}  // namespace

// Below the weapons layer a weapon document is read for its identity: the
// weapons layer's fields (named with a leading "_") are left to it, any
// other unknown field is still an error.
TEST(WeaponDefinitionDocument, TheCoreReaderTakesTheIdentityAndLeavesTheWeaponsFields) {
    RegisterDataAssetTypes();
    auto& types = loom::content::AssetTypes::Instance();
    auto asset = types.Create("BaseWeaponSO", "Data/Weapons/W.json",
                              R"({"baseWeaponID": 1001, "weaponName": "W", "_weaponType": "Pistol",
                                  "_baseStats": {"CooldownDuration": 0.5}, "_defaultProjectile": "P.json"})");
    auto* weapon = dynamic_cast<BaseWeaponSO*>(asset.get());
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->baseWeaponID, 1001);
    EXPECT_EQ(weapon->weaponName, "W");
    EXPECT_THROW(types.Create("BaseWeaponSO", "Data/Weapons/W.json", R"({"baseWeaponId": 1001})"),
                 loom::content::ContentException);
    EXPECT_THROW(types.Create("BaseWeaponSO", "Data/Weapons/W.json", "not json"),
                 loom::content::ContentException);
}
