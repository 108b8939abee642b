/*
 * Tests downloading, caching and updating of content against a real local server. The fixture
 * packs two bundles into a served folder and starts the server; StartClient then builds a
 * ContentSystem on a cache folder that outlives it, so calling it again acts as a restart. Tests
 * damage files on either side, stop the server or publish a newer catalog, and then check sizes,
 * failure kinds, cache files and request counts. Operations need frames to finish here, so they go
 * through Pump before their results are read.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/content/BundleFiles.h"
#include "platform/content/ContentPacker.h"
#include "platform/content/ContentServer.h"
#include "platform/content/ContentSystem.h"
#include "platform/content/tests/ContentTestSupport.h"
#include "platform/engine/Log.h"

using namespace loom;
using namespace loom::content;
using namespace loom::content::testing;

namespace {

// The cat and the weapon it refers to lie in different bundles, so needing the cat means needing
// both. swordDamage changes only the text in "weapons"; the "homescene" content is the same for
// any value.
std::vector<PackedBundle> HomeContent(int swordDamage = 7) {
    return {
        {"homescene",
         {{"Data/Cats/Mirel.json",
           "TestCat",
           {"HomeSceneEssential"},
           R"({"id": 1001, "weapon": "Data/Weapons/Sword.json"})",
           {"Data/Weapons/Sword.json"}}}},
        {"weapons",
         {{"Data/Weapons/Sword.json",
           "TestWeapon",
           {"CommonBundle"},
           R"({"damage": )" + std::to_string(swordDamage) + "}",
           {}}}},
    };
}

class RemoteContent : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        root = scratch.string();
        served = root + "/server";
        cache = root + "/cache";
        catalog = WriteRemoteContent(served, "1", HomeContent());
        // The content is written before the server starts, so the first client already finds a
        // catalog.
        server = std::make_unique<ContentServer>(served);
        ASSERT_TRUE(server->Start());
    }

    std::unique_ptr<ContentSystem> StartClient() {
        auto system = std::make_unique<ContentSystem>();
        system->Configure({{}, server->url(), cache});
        system->InstallResolver();
        auto init = system->InitializeAsync();
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and can't be used
        // in a function that returns one.
        EXPECT_TRUE(Pump(engine, init));
        EXPECT_EQ(init.Status(), OperationStatus::Succeeded) << init.ErrorMessage();
        return system;
    }

    // The bytes still to be fetched for a key or label, so 0 once its bundles are cached. A failed
    // query reads as 0 too, since Result() then gives a default value.
    int64_t SizeOf(ContentSystem& system, const char* key) {
        auto op = system.GetDownloadSizeAsync(key);
        EXPECT_TRUE(Pump(engine, op));
        return op.Result();
    }

    std::string CacheFileOf(const char* bundle) {
        // Cache files are named by content hash, so changed content gets a new file. The lookup
        // uses the catalog written in SetUp, also after a test has published a newer one, and the
        // name must be in it.
        return cache + "/" + catalog.FindBundle(bundle)->hash + ".bundle";
    }

    // Declared first and so destroyed last: the server is gone before its folder is. Clients are
    // locals of the tests and end before the engine.
    loom::TempFolder scratch;
    Engine engine;
    std::string root, served, cache;
    Catalog catalog;
    std::unique_ptr<ContentServer> server;
};

TEST_F(RemoteContent, DownloadFillsTheCacheWithProgressAndSurvivesARestartOffline) {
    auto system = StartClient();

    const int64_t all = catalog.bundles[0].size + catalog.bundles[1].size;
    EXPECT_EQ(SizeOf(*system, "HomeSceneEssential"), all);  // the label's bundle and its dependency's
    EXPECT_EQ(SizeOf(*system, "CommonBundle"), catalog.FindBundle("weapons")->size);

    auto download = system->DownloadDependenciesAsync("HomeSceneEssential");
    // The total is expected at once, before any frame has run, so a progress display can start
    // with it.
    EXPECT_EQ(download.GetDownloadStatus().totalBytes, all);
    ASSERT_TRUE(Pump(engine, download));
    ASSERT_EQ(download.Status(), OperationStatus::Succeeded) << download.ErrorMessage();
    EXPECT_EQ(download.GetDownloadStatus().downloadedBytes, all);
    EXPECT_FLOAT_EQ(download.PercentComplete(), 1.0f);
    EXPECT_TRUE(FileMatches(CacheFileOf("homescene"), catalog.FindBundle("homescene")->size,
                            catalog.FindBundle("homescene")->hash));
    // The same query gave the full size before the download.
    EXPECT_EQ(SizeOf(*system, "HomeSceneEssential"), 0);
    system->Release(download);

    // A restart with the server gone: the kept catalog and bundles serve.
    system.reset();
    server->Stop();
    // Counted after the stop; the equal count at the end shows that the restarted client got no
    // answer from the server.
    int requestsBefore = server->requestCount();
    auto again = std::make_unique<ContentSystem>();
    again->Configure({{}, server->url(), cache});
    again->InstallResolver();
    auto init2 = again->InitializeAsync();
    ASSERT_TRUE(Pump(engine, init2));
    ASSERT_EQ(init2.Status(), OperationStatus::Succeeded) << init2.ErrorMessage();
    EXPECT_EQ(SizeOf(*again, "HomeSceneEssential"), 0);
    // Reads both kept bundles, since the cat's weapon comes from the other one.
    auto cat = again->LoadAssetAsync<TestCat>("Data/Cats/Mirel.json");
    ASSERT_TRUE(Pump(engine, cat));
    ASSERT_EQ(cat.Status(), OperationStatus::Succeeded) << cat.ErrorMessage();
    EXPECT_EQ(cat.Result()->weapon->damage, 7);
    EXPECT_EQ(server->requestCount(), requestsBefore);
}

TEST_F(RemoteContent, CorruptOrTruncatedCachedBundlesAreFetchedAgainNeverLoaded) {
    auto system = StartClient();
    auto download = system->DownloadDependenciesAsync("HomeSceneEssential");
    ASSERT_TRUE(Pump(engine, download));
    ASSERT_EQ(download.Status(), OperationStatus::Succeeded) << download.ErrorMessage();

    ScopedLogCapture capture;
    const std::string weapons = CacheFileOf("weapons");
    const auto good = *ReadWholeFile(weapons);
    // The first copy is cut to half its size. The second has one byte replaced at offset 11 and
    // keeps its length, so the size check can't catch it and the hash has to.
    for (std::string damaged : {good.substr(0, good.size() / 2), std::string(good).replace(11, 1, "X")}) {
        { std::ofstream(weapons, std::ios::binary | std::ios::trunc) << damaged; }
        // A restart checks the cached files again.
        system = StartClient();
        // The full size again means that the damaged file doesn't count as cached.
        EXPECT_EQ(SizeOf(*system, "CommonBundle"), catalog.FindBundle("weapons")->size);
        // The size query alone is expected to have removed the bad file, before any load asks for
        // it.
        EXPECT_FALSE(std::filesystem::exists(weapons));
        auto sword = system->LoadAssetAsync<TestWeapon>("Data/Weapons/Sword.json");
        ASSERT_TRUE(Pump(engine, sword));
        ASSERT_EQ(sword.Status(), OperationStatus::Succeeded) << sword.ErrorMessage();
        EXPECT_EQ(sword.Result()->damage, 7);
        // Comparing whole files shows that the load put a fresh copy in the cache, not just that
        // it got the right value.
        EXPECT_EQ(*ReadWholeFile(weapons), good);
    }
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "fails its size or hash check"));

    // A file damaged after its check in this run is caught when it is read.
    system->Release(system->LoadAssetAsync<TestWeapon>("Data/Weapons/Sword.json"));
    system = StartClient();
    // Zero shows that the intact file was accepted in this run. The space appended next makes it
    // one byte too long, which only a check at reading time can notice.
    EXPECT_EQ(SizeOf(*system, "CommonBundle"), 0);
    { std::ofstream(weapons, std::ios::binary | std::ios::app) << " "; }
    auto sword = system->LoadAssetAsync<TestWeapon>("Data/Weapons/Sword.json");
    ASSERT_TRUE(Pump(engine, sword));
    EXPECT_EQ(sword.Status(), OperationStatus::Succeeded) << sword.ErrorMessage();
    // The load succeeded by fetching the bundle again, and the good copy replaced the damaged one.
    EXPECT_EQ(*ReadWholeFile(weapons), good);
}

TEST_F(RemoteContent, AServerThatSendsABadBundleFailsTheDownloadAndCachesNothing) {
    auto system = StartClient();
    const std::string servedFile = served + "/weapons.bundle";
    // The served file loses its last 3 bytes while the catalog still states the old size and hash,
    // so the transfer itself works and only the check of the content can fail.
    auto good = *ReadWholeFile(servedFile);
    { std::ofstream(servedFile, std::ios::binary | std::ios::trunc) << good.substr(0, good.size() - 3); }

    auto download = system->DownloadDependenciesAsync("CommonBundle");
    ASSERT_TRUE(Pump(engine, download));
    EXPECT_EQ(download.Status(), OperationStatus::Failed);
    EXPECT_EQ(KindOf(download), ContentErrorKind::InvalidBundle) << download.ErrorMessage();
    // A bad bundle left under its hash name could be taken for a cached one later.
    EXPECT_FALSE(std::filesystem::exists(CacheFileOf("weapons")));
    // Loading needs the same bundle, so it must fail as well and leave no object behind.
    auto sword = system->LoadAssetAsync<TestWeapon>("Data/Weapons/Sword.json");
    ASSERT_TRUE(Pump(engine, sword));
    EXPECT_EQ(sword.Status(), OperationStatus::Failed);
    EXPECT_EQ(system->LoadedCount(), 0);

    // Unreachable server: the kind callers turn into "server unreachable".
    server->Stop();
    auto offline = system->DownloadDependenciesAsync("CommonBundle");
    ASSERT_TRUE(Pump(engine, offline));
    // Differs from InvalidBundle above: here no answer came, there the answer was wrong.
    EXPECT_EQ(KindOf(offline), ContentErrorKind::RemoteProviderFailure) << offline.ErrorMessage();
    auto check = system->CheckForCatalogUpdates();
    ASSERT_TRUE(Pump(engine, check));
    EXPECT_EQ(KindOf(check), ContentErrorKind::RemoteProviderFailure);
}

TEST_F(RemoteContent, CatalogUpdatesReplaceTheCatalogAndDropBundlesItNoLongerUses) {
    auto system = StartClient();
    auto download = system->DownloadDependenciesAsync("HomeSceneEssential");
    ASSERT_TRUE(Pump(engine, download));
    // Taken before the update to name the file that must disappear.
    const std::string oldWeapons = CacheFileOf("weapons");
    ASSERT_TRUE(std::filesystem::exists(oldWeapons));

    auto none = system->CheckForCatalogUpdates();
    ASSERT_TRUE(Pump(engine, none));
    // The server still has the catalog the client started with, so there is nothing to update.
    EXPECT_TRUE(none.Result().empty());

    // Damage 9 instead of 7 changes the "weapons" bundle and its hash; "homescene" is packed from
    // the same content and keeps its hash.
    Catalog newer = WriteRemoteContent(served, "2", HomeContent(9));
    auto check = system->CheckForCatalogUpdates();
    ASSERT_TRUE(Pump(engine, check));
    // The list names the catalogs that have a newer version and is what UpdateCatalogs takes.
    ASSERT_EQ(check.Result(), std::vector<std::string>{"remote"});
    auto update = system->UpdateCatalogs(check.Result(), true);
    ASSERT_TRUE(Pump(engine, update));
    EXPECT_FALSE(std::filesystem::exists(oldWeapons));
    EXPECT_TRUE(std::filesystem::exists(CacheFileOf("homescene")));  // unchanged bundle kept
    // The new bundle has another hash and isn't cached yet, so its full size is due.
    EXPECT_EQ(SizeOf(*system, "CommonBundle"), newer.FindBundle("weapons")->size);

    // The whole cache: bundles go, the kept catalog stays.
    EXPECT_TRUE(system->ClearCache());
    EXPECT_FALSE(std::filesystem::exists(CacheFileOf("homescene")));
    EXPECT_TRUE(std::filesystem::exists(cache + "/catalog.json"));
}

TEST_F(RemoteContent, ConcurrentNeedsOfOneBundleFetchItOnce) {
    auto system = StartClient();
    // Counted after StartClient, so the requests of initialisation are left out.
    int before = server->requestCount();
    // The three operations start before any frame runs, so their needs overlap. The cat needs both
    // bundles, the sword and the download need "weapons": 2 + 1 + 1 = 4 fetches if nothing were
    // shared, against the 2 expected below.
    auto cat = system->LoadAssetAsync<TestCat>("Data/Cats/Mirel.json");
    auto sword = system->LoadAssetAsync<TestWeapon>("Data/Weapons/Sword.json");
    auto download = system->DownloadDependenciesAsync("CommonBundle");
    ASSERT_TRUE(Pump(engine, cat));
    ASSERT_TRUE(Pump(engine, sword));
    ASSERT_TRUE(Pump(engine, download));
    EXPECT_EQ(cat.Status(), OperationStatus::Succeeded) << cat.ErrorMessage();
    EXPECT_EQ(sword.Status(), OperationStatus::Succeeded) << sword.ErrorMessage();
    EXPECT_EQ(download.Status(), OperationStatus::Succeeded) << download.ErrorMessage();
    // The reference inside the cat and the direct load must lead to the same object.
    EXPECT_EQ(cat.Result()->weapon.Get(), sword.Result());
    EXPECT_EQ(server->requestCount() - before, 2);  // each of the two bundles once
}

TEST_F(RemoteContent, InitialisationFailsWithoutServerOrKeptCatalog) {
    // Stopped before any client ran, so the cache holds no catalog to fall back on.
    server->Stop();
    // Built by hand because StartClient expects the initialisation to succeed.
    ContentSystem system;
    system.Configure({{}, server->url(), cache});
    ScopedLogCapture capture;
    auto init = system.InitializeAsync();
    ASSERT_TRUE(Pump(engine, init));
    EXPECT_EQ(KindOf(init), ContentErrorKind::RemoteProviderFailure);
    EXPECT_FALSE(system.isInitialized());
    // Not pumped: without a catalog the call must fail at once. KindOf would give Storage for an
    // operation still pending.
    EXPECT_EQ(KindOf(system.DownloadDependenciesAsync("CommonBundle")), ContentErrorKind::NotInitialized);
}

}  // namespace
