/*
 * Tests content read from a local folder with no server, and the checks made when a catalog is
 * parsed. The fixture writes a catalog and three assets to a temporary folder and initialises a
 * ContentSystem on it. The tests then load, release and query through that system, mostly without
 * running frames, because these operations are expected to be done when the call returns. The
 * catalog test needs neither engine nor files.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/content/BundleFiles.h"
#include "platform/content/Catalog.h"
#include "platform/content/ContentSystem.h"
#include "platform/content/tests/ContentTestSupport.h"
#include "platform/engine/Log.h"

using namespace loom;
using namespace loom::content;
using namespace loom::content::testing;

namespace {

void WriteFile(const std::string& path, const std::string& text) {
    // ofstream doesn't create folders, so the parents must exist first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

class EmbeddedContent : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        folder = scratch.string();
        // Sword and Mirel share the label CommonBundle, and only Mirel has HomeSpace; the label
        // counts in the tests rest on this. Mirel lists Sword as a dependency.
        WriteFile(folder + "/catalog.json", R"({"assets": [
            {"key": "Data/Weapons/Sword.json", "type": "TestWeapon", "labels": ["CommonBundle"], "file": "Data/Weapons/Sword.json"},
            {"key": "Data/Cats/Mirel.json", "type": "TestCat", "labels": ["CommonBundle", "HomeSpace"],
             "file": "Data/Cats/Mirel.json", "dependencies": ["Data/Weapons/Sword.json"]},
            {"key": "Data/Broken.json", "type": "TestWeapon", "file": "Data/Broken.json"}
        ]})");
        WriteFile(folder + "/Data/Weapons/Sword.json", R"({"damage": 7})");
        WriteFile(folder + "/Data/Cats/Mirel.json",
                  R"({"name": "Mirel", "id": 1001, "weapon": "Data/Weapons/Sword.json"})");
        // Valid JSON with a string where damage is an int, so the failure comes from reading the
        // field and not from parsing.
        WriteFile(folder + "/Data/Broken.json", R"({"damage": "seven"})");
        // The second setting, where the remote tests put the server's URL, stays empty.
        system.Configure({folder, {}, folder + "/cache"});
        system.InstallResolver();
        auto init = system.InitializeAsync();
        ASSERT_TRUE(Pump(engine, init));
        ASSERT_TRUE(init.Result());
    }
    // Members are destroyed in reverse order: the system goes before the engine, and the folder
    // outlives both.
    loom::TempFolder scratch;
    Engine engine;
    ContentSystem system;
    std::string folder;
};

TEST_F(EmbeddedContent, LoadsShareOneObjectPerKeyAndFreeItWithTheLastHandle) {
    auto a = system.LoadAssetAsync<TestCat>("Data/Cats/Mirel.json");
    // The second load goes through an AssetRef to show that it reaches the same object as the
    // plain key.
    auto b = system.LoadAssetAsync<TestCat>(AssetRef<TestCat>("Data/Cats/Mirel.json"));
    ASSERT_TRUE(a.IsDone());
    ASSERT_EQ(a.Status(), OperationStatus::Succeeded) << a.ErrorMessage();
    EXPECT_EQ(a.Result(), b.Result());
    EXPECT_EQ(a.Result()->assetName, "Mirel");
    EXPECT_EQ(a.Result()->id, 1001);
    // The dependency was loaded first, so the reference inside resolves.
    ASSERT_NE(a.Result()->weapon.Get(), nullptr);
    EXPECT_EQ(a.Result()->weapon->damage, 7);
    // Sword.json has no "name" field, so the expected name is its file name without the extension.
    EXPECT_EQ(a.Result()->weapon->assetName, "Sword");

    system.Release(a);
    system.Release(a);  // a second release of one handle gives nothing back twice
    // Two loads hold two shares. Releasing a twice gives back one, so b still keeps the cat
    // loaded.
    EXPECT_NE(system.FindLoaded("Data/Cats/Mirel.json"), nullptr);
    EXPECT_FALSE(a.IsValid());
    system.Release(b);
    EXPECT_EQ(system.FindLoaded("Data/Cats/Mirel.json"), nullptr);
    // Nobody loaded the sword directly; it was held for the cat and must go with it.
    EXPECT_EQ(system.FindLoaded("Data/Weapons/Sword.json"), nullptr);
    EXPECT_EQ(system.LoadedCount(), 0);
}

TEST_F(EmbeddedContent, FailedLoadsSayWhyAndLeaveNothingLoaded) {
    ScopedLogCapture capture;
    struct Case {
        const char* key;
        ContentErrorKind kind;
        bool asCat;
    };
    // The cases are a key the catalog lacks, a weapon asked for as a cat, and a file whose field
    // has the wrong type. The first two are both InvalidKey, the last InvalidBundle.
    for (const Case& c : {Case{"Data/Nothing.json", ContentErrorKind::InvalidKey, false},
                          Case{"Data/Weapons/Sword.json", ContentErrorKind::InvalidKey, true},
                          Case{"Data/Broken.json", ContentErrorKind::InvalidBundle, false}}) {
        // The two loads return different Operation types; converting both to AsyncOperation gives
        // the conditional one type, and the state stays shared.
        AsyncOperation op = c.asCat ? AsyncOperation(system.LoadAssetAsync<TestCat>(c.key))
                                    : AsyncOperation(system.LoadAssetAsync<TestWeapon>(c.key));
        ASSERT_TRUE(op.IsDone()) << c.key;
        EXPECT_EQ(op.Status(), OperationStatus::Failed) << c.key;
        EXPECT_EQ(KindOf(op), c.kind) << c.key << ": " << op.ErrorMessage();
    }
    EXPECT_EQ(system.LoadedCount(), 0);
}

TEST_F(EmbeddedContent, LocationsByLabelAndUnionKeepCatalogOrderAndNeedNoDownload) {
    auto one = system.LoadResourceLocationsAsync("HomeSpace");
    ASSERT_EQ(one.Result().size(), 1u);
    EXPECT_EQ(one.Result()[0].ToString(), "Data/Cats/Mirel.json");

    auto both = system.LoadResourceLocationsAsync(std::vector<std::string>{"CommonBundle", "HomeSpace"},
                                                  MergeMode::Union);
    // CommonBundle gives Sword and Mirel, HomeSpace gives Mirel again: 2 + 1 = 3.
    ASSERT_EQ(both.Result().size(), 3u);  // the union keeps duplicates; callers remove them
    EXPECT_EQ(both.Result()[0].ToString(), "Data/Weapons/Sword.json");
    auto inter = system.LoadResourceLocationsAsync(std::vector<std::string>{"CommonBundle", "HomeSpace"},
                                                   MergeMode::Intersection);
    // Only Mirel carries both labels.
    ASSERT_EQ(inter.Result().size(), 1u);
    // An unknown label is an empty list here, but an InvalidKey failure when asking for a download
    // size below.
    EXPECT_TRUE(system.LoadResourceLocationsAsync("NoSuchLabel").Result().empty());

    auto size = system.GetDownloadSizeAsync("CommonBundle");
    ASSERT_EQ(size.Status(), OperationStatus::Succeeded);
    // Result() is also 0 for a failed operation, which is why the status is asserted first.
    EXPECT_EQ(size.Result(), 0);
    EXPECT_EQ(KindOf(system.GetDownloadSizeAsync("NoSuchLabel")), ContentErrorKind::InvalidKey);

    auto locators = system.ResourceLocators();
    ASSERT_EQ(locators.size(), 1u);
    EXPECT_EQ(locators[0].locatorId, "embedded");
}

TEST(ContentCatalog, RefusesUnsafeOrInconsistentCatalogs) {
    // 64 hex digits have the form of a SHA-256, so the bundle case using it is refused for its
    // path and not for its hash.
    const std::string hash(64, 'a');
    struct Case {
        std::string json;
        const char* why;
    };
    const std::vector<Case> cases = {
        {R"({"assets": [{"key": "k", "type": "TextAsset", "file": "../../etc/passwd"}]})", "leaves"},
        {R"({"assets": [{"key": "k", "type": "TextAsset", "file": "/etc/passwd"}]})", "leaves"},
        {R"({"bundles": [{"name": "b", "file": "../b.bundle", "size": 1, "hash": ")" + hash +
             R"("}], "assets": []})",
         "leaves"},
        {R"({"bundles": [{"name": "b", "file": "b.bundle", "size": 1, "hash": "xyz"}], "assets": []})",
         "SHA-256"},
        {R"({"assets": [{"key": "k", "type": "T", "bundle": "missing"}]})", "not listed"},
        {R"({"assets": [{"key": "k", "type": "T", "file": "a"}, {"key": "k", "type": "T", "file": "b"}]})",
         "twice"},
        {R"({"assets": [{"key": "k", "type": "T"}]})", "exactly one"},
        {R"([1, 2])", "not a JSON object"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Catalog::Parse(c.json, "x", &error)) << c.json;
        // Matching part of the message proves that the catalog was refused for the intended reason
        // and not for some other mistake in the JSON.
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

}  // namespace
