/*
 * Runs content through its whole life: labels become locations, locations become loaded handles,
 * and each handle is recorded with a flag that decides whether a release may drop it. The tests
 * drive this through direct loads, scene changes, atlas requests and interface packages, using
 * events on the hub to signal releases and finished loads. Asynchronous calls advance only while
 * the fixture runs engine frames, so tasks are pumped before their results are read, unless the
 * test expects them to finish at once. The manager's records and the content system's own loaded
 * state are checked separately, because a release has to clear both.
 */
#include <gtest/gtest.h>

#include "core/content/PreSpawnPrefab.h"
#include "core/data/DataAssetTypes.h"
#include "core/tests/ContentTestFixture.h"
#include "platform/engine/TemplateDocument.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using loom::content::Asset;
using loom::content::PackedAsset;
using loom::content::ResourceLocation;
using Quillmoor::MyAddressables::AddressablesManager;
using Quillmoor::MyAddressables::PlayerLoadedAddressablesEvent;

namespace {

// Gives each test a small embedded catalog and an initialised manager. The catalog is written
// before the manager is created, because creation configures the content system from that folder
// and starts its initialisation.
class ContentHandles : public ContentTest {
protected:
    AddressablesManager* manager = nullptr;
    void SetUp() override {
        ContentTest::SetUp();
        std::vector<PackedAsset> assets;
        for (int i = 0; i < 120; ++i) {
            assets.push_back(
                {"Data/Many/" + std::to_string(i) + ".txt", "TextAsset", {"Many"}, std::to_string(i), {}});
        }
        // Shares its label with the 120 text files, so a query for that label gives 121 locations
        // while a load gives 120 assets.
        assets.push_back({"Scenes/Home.txt", "TextAsset", {"Many"}, "scene", {}});
        assets.push_back({"Data/Common.txt", "TextAsset", {"CommonBundle"}, "common", {}});
        assets.push_back({"Data/Scene.txt", "TextAsset", {"GameScene"}, "game", {}});
        assets.push_back({"Data/Planet1.txt", "TextAsset", {"Planet1"}, "planet", {}});
        assets.push_back(
            {"Atlases/Icons.spriteatlas", "SpriteAtlas", {"Atlas"}, R"({"sprites": ["Coin"]})", {}});
        WriteEmbedded(assets);
        manager = CreateManager(true, false);
        auto init = AddressablesManager::InitAsync();  // subscribes the release and loaded events
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // manager that is not initialised.
        ASSERT_TRUE(PumpTask(init));
    }

    std::vector<ResourceLocation> Locations(std::vector<std::string> labels) {
        auto query = AddressablesManager::GetLocationByLabels(std::move(labels));
        EXPECT_TRUE(PumpTask(query));
        // A query without a result becomes an empty list, which lets callers pass it straight on
        // to a load.
        return query.Result().value_or(std::vector<ResourceLocation>{});
    }
    template <class T>
    std::optional<std::vector<T*>> LoadAll(std::optional<std::vector<ResourceLocation>> locations,
                                           bool releasable) {
        auto load = AddressablesManager::LoadAssetsAsync<T>(std::move(locations), releasable);
        EXPECT_TRUE(PumpTask(load));
        return load.Result();
    }
    // Both the location and the flag have to match, so false means either that there is no record
    // or that the record has the other flag. A test that an asset is gone must therefore ask with
    // the flag it was loaded with.
    bool Recorded(const std::string& location, bool flag) {
        for (auto& [h, f] : manager->loadedHandles()) {
            if (h->_location == location && f == flag) return true;
        }
        return false;
    }
};

TEST_F(ContentHandles, LoadsInBatchesKeepTheLocationOrderAndSkipSceneContent) {
    auto locations = Locations({"Many"});
    ASSERT_EQ(locations.size(), 121u);
    auto loaded = LoadAll<loom::content::TextAsset>(locations, true);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 120u);
    // The text of each file is its number, so position i must hold the text i. A batch placed by
    // the time it finished, and not by its location, would break this.
    for (int i = 0; i < 120; ++i) EXPECT_EQ((*loaded)[i]->text, std::to_string(i));
    EXPECT_EQ(manager->loadedHandles().size(), 120u);
    EXPECT_FALSE(manager->IsAssetAlreadyLoaded("Scenes/Home.txt").second);

    loom::ScopedLogCapture capture;
    EXPECT_FALSE(LoadAll<Asset>(std::nullopt, true));  // a none list is logged and gives none
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "AddressablesManager - LoadAssetsAsync Error: "));
}

TEST_F(ContentHandles, TheReleaseFlagDecidesWhatAReleaseOrAReloadMayDrop) {
    // The first value says whether a load may go ahead, not whether the asset is loaded. An
    // unrecorded key gives true with no entry, and a permanent one gives false with its entry.
    EXPECT_EQ(manager->IsAssetAlreadyLoaded("Data/Common.txt"),
              std::make_pair(true, std::shared_ptr<MyAddressables::HandleData>()));
    loom::AssetRef<loom::content::TextAsset> common("Data/Common.txt");
    auto permanent = AddressablesManager::LoadAssetAsync(&common, false);
    ASSERT_NE(permanent.Result(), nullptr);
    auto [ok, entry] = manager->IsAssetAlreadyLoaded("Data/Common.txt");
    EXPECT_FALSE(ok);
    ASSERT_TRUE(entry);
    // A permanent entry is handed back, never loaded twice.
    EXPECT_EQ(AddressablesManager::LoadAssetAsync(&common, true), permanent);
    // The result lists only what this call loaded. The one asset under the label is already held
    // permanently, so the call succeeds with an empty list.
    EXPECT_TRUE(LoadAll<Asset>(Locations({"CommonBundle"}), true)->empty());

    // A releasable entry is replaced by a new load of the same location.
    auto scene = Locations({"GameScene"});
    LoadAll<Asset>(scene, true);
    // The handle is copied before the second load, because that load replaces the record. The old
    // handle must then be invalid and the location recorded exactly once, or repeated loads would
    // pile up handles.
    auto firstHandle = manager->IsAssetAlreadyLoaded("Data/Scene.txt").second->Handle;
    LoadAll<Asset>(scene, true);
    EXPECT_FALSE(firstHandle.IsValid());
    EXPECT_EQ(std::count_if(manager->loadedHandles().begin(), manager->loadedHandles().end(),
                            [](auto& e) { return e.first->_location == "Data/Scene.txt"; }),
              1);

    hub->Publish<MyAddressables::ReleaseAddressablesHandleEvent>();
    EXPECT_TRUE(Recorded("Data/Common.txt", false));
    EXPECT_FALSE(Recorded("Data/Scene.txt", true));
    // Checks the content system as well as the record: a dropped record whose asset stayed loaded
    // would leak.
    EXPECT_EQ(content.FindLoaded("Data/Scene.txt"), nullptr);
    EXPECT_NE(content.FindLoaded("Data/Common.txt"), nullptr);
}

TEST_F(ContentHandles, AtlasRequestsWaitForTheScenesContentAndANewerRequestReplacesTheOlder) {
    // Requests are held back only while the scene's content is not loaded, so the test depends on
    // starting in that state.
    ASSERT_FALSE(ChangeSceneManager::IsCurrentSceneAssetsLoaded());
    std::vector<std::string> answers;
    loom::content::SpriteAtlasManager::RequestAtlas("Icons", [&](loom::content::SpriteAtlas* a) {
        answers.push_back(a ? "first " + a->atlasName : "first none");
    });
    // Asking again under the same name answers the older callback with null straight away and
    // takes its place, so one request is pending and not two.
    loom::content::SpriteAtlasManager::RequestAtlas("Icons", [&](loom::content::SpriteAtlas* a) {
        answers.push_back(a ? "second " + a->atlasName : "second none");
    });
    EXPECT_EQ(answers, std::vector<std::string>{"first none"});
    hub->Publish<PlayerLoadedAddressablesEvent>();  // no atlas loaded yet: still pending
    EXPECT_EQ(manager->pendingAtlasRequestCount(), 1u);
    // The atlas has to be loaded before the event is published, because the event is what makes
    // the manager look at pending requests again.
    LoadAll<Asset>(Locations({"Atlas"}), true);
    hub->Publish<PlayerLoadedAddressablesEvent>();
    EXPECT_EQ(answers, (std::vector<std::string>{"first none", "second Icons"}));
    EXPECT_EQ(manager->pendingAtlasRequestCount(), 0u);
}

TEST_F(ContentHandles, CommonContentLoadsForTheRunEvenWhenALabelIsEmpty) {
    auto late = AddressablesManager::LateCommonBundleInit();
    ASSERT_TRUE(PumpTask(late));
    EXPECT_TRUE(late.Result());  // "CommonFairy" has no locations: logged, still true
    // Recorded with the flag off, so a release between scenes leaves this content loaded.
    EXPECT_TRUE(Recorded("Data/Common.txt", false));
}

// Adds a scene manager with four definitions. The manager's list holds plain pointers, and the
// fixture's own list keeps the objects alive.
class SceneChange : public ContentHandles {
protected:
    ChangeSceneManager* scenes = nullptr;
    std::vector<std::unique_ptr<SceneSO>> definitions;
    void SetUp() override {
        ContentHandles::SetUp();
        scenes = loom::GameObject::Create("ChangeScene")->AddComponent<ChangeSceneManager>();
        auto add = [&](std::string scene, EPlanetID planet, ESpecialEvents special,
                       std::vector<AssetBundleData> labels) {
            auto so = std::make_unique<SceneSO>();
            so->SceneName = std::move(scene);
            so->PlanetID = planet;
            so->SpecialEvents = special;
            so->assetBundlesToLoad = std::move(labels);
            scenes->_sceneSO.push_back(so.get());
            definitions.push_back(std::move(so));
        };
        add("GameScene", EPlanetID::NONE, ESpecialEvents::All, {AssetBundleData::GameScene});
        // Two definitions share this planet and differ in their special event. A change that asks
        // for "All" must pass over this one, although it comes first, and take the next; matching
        // on the planet alone would load the wrong bundle.
        add("", EPlanetID::Planet1, ESpecialEvents::Testing, {AssetBundleData::Planet2});
        add("", EPlanetID::Planet1, ESpecialEvents::All, {AssetBundleData::Planet1});
        add("HomeScene", EPlanetID::NONE, ESpecialEvents::All, {});
    }
};

TEST_F(SceneChange, LoadsTheSceneThenItsPlanetAndReleasesThePreviousScene) {
    // Loaded as releasable, since the scene change may drop only such content.
    LoadAll<Asset>(Locations({"Many"}), true);  // the previous scene's content
    int loadedEvents = 0;
    tokens.push_back(hub->Subscribe<PlayerLoadedAddressablesEvent>([&] { ++loadedEvents; }));
    bool called = false;
    auto change = ChangeSceneManager::LoadSceneAssetsAsync(
        "GameScene", "Planet1", false, [&] { called = true; }, "All");
    // The state reads as not loaded from the moment the change starts, before any frame has run,
    // and turns true by the time the task completes.
    EXPECT_FALSE(ChangeSceneManager::IsCurrentSceneAssetsLoaded());
    ASSERT_TRUE(PumpTask(change));
    EXPECT_TRUE(called);
    // The scene and its planet are announced together by one event, not by one for each bundle.
    EXPECT_EQ(loadedEvents, 1);
    EXPECT_TRUE(ChangeSceneManager::IsCurrentSceneAssetsLoaded());
    EXPECT_TRUE(Recorded("Data/Scene.txt", true));
    EXPECT_TRUE(Recorded("Data/Planet1.txt", true));
    EXPECT_EQ(manager->loadedHandles().size(), 2u);  // the 120 of the previous scene were released
}

TEST_F(SceneChange, AMissingDefinitionLoadsNothingButTheChangeStillFinishes) {
    loom::ScopedLogCapture capture;
    int loadedEvents = 0;
    tokens.push_back(hub->Subscribe<PlayerLoadedAddressablesEvent>([&] { ++loadedEvents; }));
    auto change = ChangeSceneManager::LoadSceneAssetsAsync("NoSuchScene");
    ASSERT_TRUE(PumpTask(change));
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "Scene SO NoSuchScene is null!"));
    // The event and the loaded state still arrive after a failed look-up, so whatever waits for
    // the end of a change is not left waiting.
    EXPECT_EQ(loadedEvents, 1);
    EXPECT_TRUE(ChangeSceneManager::IsCurrentSceneAssetsLoaded());

    // Map "NONE": only the scene; an empty definition still counts as found.
    auto home = ChangeSceneManager::LoadSceneAssetsAsync("HomeScene", "NONE", false, {}, "All");
    ASSERT_TRUE(PumpTask(home));
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Info, "Asset Loaded for HomeScene Scene."));
    EXPECT_TRUE(manager->loadedHandles().empty());

    // Content already loaded: nothing is released or published; the callback runs at once.
    LoadAll<Asset>(Locations({"GameScene"}), true);
    bool called = false;
    // The third argument allows the change to be skipped when the scene's content is already
    // recorded. The task is then complete on return, without any frame being run.
    auto skip =
        ChangeSceneManager::LoadSceneAssetsAsync("GameScene", std::nullopt, true, [&] { called = true; });
    EXPECT_TRUE(skip.IsCompleted());
    EXPECT_TRUE(called);
    // Still 2: one event from the missing scene and one from the home scene, with none added by
    // the skipped change.
    EXPECT_EQ(loadedEvents, 2);
    EXPECT_TRUE(Recorded("Data/Scene.txt", true));
}

}  // namespace

namespace {

// Builds a marker from a JSON template and checks that the field set there reaches the component
// and is read back through its interface.
TEST(PreSpawnMarker, TakesItsIdFromItsTemplateAndHasNoNetworkedState) {
    loom::Engine engine;
    RegisterDataAssetTypes();
    std::vector<std::string> errors;
    ASSERT_TRUE(loom::TemplateDocument::Register(
        R"({"templates": [{"name": "PreSpawnedChest",
             "components": [{"type": "PreSpawnPrefab", "fields": {"_preSpawnPrefabId": "chest-north"}}]}]})",
        "chest.json", &errors))
        << (errors.empty() ? "" : errors[0]);
    loom::GameObject* chest = loom::Instantiate("PreSpawnedChest", loom::Vector3{});
    // The registry is shared by the whole process, so the template is removed before the next
    // assertion can end the test early. The created object does not need the template any more.
    loom::TemplateRegistry::Instance().Remove("PreSpawnedChest");
    ASSERT_NE(chest, nullptr);
    auto* marker = chest->GetComponent<PreSpawnPrefab>();
    ASSERT_NE(marker, nullptr);
    IPreSpawnPrefab& prefab = *marker;
    prefab.OnBeforePreSpawn({{"position", std::any(3)}});
    // The id still comes from the template after the pre-spawn call, which was given other data.
    EXPECT_EQ(prefab.PreSpawnPrefabId(), "chest-north");
    EXPECT_EQ(marker->wordCount(), 0);
}

class InterfacePackages : public ContentTest {};

TEST_F(InterfacePackages, FilesLoadOnceAndOnlyCommonPackagesSurviveASceneChange) {
    // The first file carries both labels, so the two labels match four times in all (one and
    // three) but name only three files.
    WriteEmbedded({{"ui/Home/Home.json", "TextAsset", {"HomeSpaceFairy", "SharedFairy"}, "home", {}},
                   {"ui/Common/Common.json", "TextAsset", {"SharedFairy"}, "common", {}},
                   {"ui/Loose.json", "TextAsset", {"SharedFairy"}, "loose", {}}});
    CreateManager(true, false);
    auto first = FairyGUIAddressablesManager::TryLoadFairyResources({"HomeSpaceFairy", "SharedFairy"});
    ASSERT_TRUE(PumpTask(first));
    EXPECT_TRUE(first.Result());
    EXPECT_EQ(FairyGUIAddressablesManager::AssetsList.size(), 3u);  // the shared file once
    // A count of 1 shows that the file found under two labels was loaded once, so a single release
    // is enough to free it.
    EXPECT_EQ(content.ReferenceCount("ui/Home/Home.json"), 1);
    auto again = FairyGUIAddressablesManager::TryLoadFairyResources({"SharedFairy"});
    ASSERT_TRUE(PumpTask(again));
    EXPECT_TRUE(again.Result());
    EXPECT_EQ(content.ReferenceCount("ui/Home/Home.json"), 1);  // nothing loaded again
    // The name and the extension are joined under the ui folder: "Home/Home" and ".json" lead to
    // "ui/Home/Home.json".
    EXPECT_EQ(FairyGUIAddressablesManager::LoadFunc("Home/Home", ".json"), "home");

    // The folder in the key decides what stays, not the label: the Home and Common files both
    // carry SharedFairy, yet only Home is dropped.
    FairyGUIAddressablesManager::UnloadFairyAssets();
    EXPECT_EQ(FairyGUIAddressablesManager::LoadFunc("Home/Home", ".json"), std::nullopt);
    EXPECT_EQ(content.FindLoaded("ui/Home/Home.json"), nullptr);
    EXPECT_EQ(FairyGUIAddressablesManager::LoadFunc("Common/Common", ".json"), "common");
    EXPECT_EQ(FairyGUIAddressablesManager::AssetsList.count("ui/Loose.json"), 1u);  // no package folder: kept
}

}  // namespace
