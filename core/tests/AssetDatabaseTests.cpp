/*
 * Checks how an asset tree is numbered, how paths find its nodes and how typed access treats a
 * node of another kind. The fixture builds five nodes whose children are named by string keys, and
 * a resolver table turns those keys back into node pointers. The fixture owns the nodes through
 * one list, while the table and the D and E pointers only refer to them. Numbers exist only after
 * an indexing pass, so a changed limit takes effect through another pass.
 */
#include <gtest/gtest.h>

#include <map>
#include "core/content/AssetDatabaseSO.h"

using namespace Quillmoor;
using namespace Quillmoor::Core::Asset;

namespace {

// D [A, E [B, C]], with A a sprite entry and the others template entries.
class AssetDatabase : public ::testing::Test {
protected:
    struct Entry : AssetSO {
        loom::content::Asset* asset = nullptr;
        loom::content::Asset* GetAsset() const override { return asset; }
    };
    std::vector<std::unique_ptr<AssetSO>> entries;
    loom::content::SpriteAtlas sprite;
    loom::content::TemplateAsset prefab;
    AssetDatabaseSO* D = nullptr;
    AssetDatabaseSO* E = nullptr;

    // AssetRefs resolve through a resolver that answers from this table.
    struct Table : loom::AssetResolver {
        std::map<std::string, AssetSO*> byKey;
        void* Resolve(std::type_index type, std::string_view key) override {
            auto it = byKey.find(std::string(key));
            if (it == byKey.end()) return nullptr;
            // Answers only requests for the AssetSO pointer type, so a known key asked for as
            // another type looks the same as an unknown key.
            if (type == std::type_index(typeid(AssetSO*))) return it->second;
            return nullptr;
        }
    } table;

    AssetSO* Add(std::unique_ptr<AssetSO> so, const std::string& segment) {
        so->_pathSegment = segment;
        so->assetName = segment;
        // The pointer is taken before the move, which leaves the unique_ptr null. The object
        // itself does not move, so the table entry stays valid.
        table.byKey[segment] = so.get();
        entries.push_back(std::move(so));
        return entries.back().get();
    }
    void SetUp() override {
        loom::AssetResolver::SetCurrent(&table);
        auto a = std::make_unique<Entry>();
        a->asset = &sprite;
        Add(std::move(a), "A");
        for (auto n : {"B", "C"}) {
            auto e = std::make_unique<Entry>();
            e->asset = &prefab;
            Add(std::move(e), n);
        }
        E = static_cast<AssetDatabaseSO*>(Add(std::make_unique<AssetDatabaseSO>(), "E"));
        E->_childAssets = {loom::AssetRef<AssetSO>("B"), loom::AssetRef<AssetSO>("C")};
        D = static_cast<AssetDatabaseSO*>(Add(std::make_unique<AssetDatabaseSO>(), "D"));
        D->_childAssets = {loom::AssetRef<AssetSO>("A"), loom::AssetRef<AssetSO>("E")};
    }
    // The table is a member of the fixture, so the global resolver must let go of it before the
    // fixture is destroyed.
    void TearDown() override { loom::AssetResolver::SetCurrent(nullptr); }
};

TEST_F(AssetDatabase, NumbersFollowDepthFirstOrderAndPathsTheSegments) {
    EXPECT_THROW(D->GetAssetSOByIndex(0), std::logic_error);  // not indexed yet
    D->IndexAllAssets();
    const char* order[] = {"D", "A", "E", "B", "C"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(D->GetAssetSOByIndex(i)->assetName, order[i]) << i;
    EXPECT_EQ(D->GetAssetIndexByPath("D/E/C"), 4);
    EXPECT_EQ(D->GetAssetSOByPath("D/E/X")->assetName, "E");  // the deepest match
    // The first segment must be the root's own. With no match at all the index look-up answers -1,
    // while the object look-up throws.
    EXPECT_EQ(D->GetAssetIndexByPath("X/E"), -1);
    EXPECT_THROW(D->GetAssetSOByPath("X/E"), std::logic_error);
    EXPECT_THROW(D->GetAssetSOByIndex(-1), std::out_of_range);
    // out_of_range derives from logic_error, so this check accepts either, while the one for -1
    // insists on the narrower type.
    EXPECT_THROW(D->GetAssetSOByIndex(5), std::logic_error);

    EXPECT_EQ(D->GetAssetByIndex<loom::content::SpriteAtlas>(1), &sprite);
    EXPECT_EQ(D->GetAssetByIndex<loom::content::TemplateAsset>(1), nullptr);  // a sprite, not a template
    EXPECT_EQ(D->GetAssetByIndex<loom::content::TemplateAsset>(-1), nullptr);
    EXPECT_EQ(D->GetAssetByPath<loom::content::TemplateAsset>("D/E/B"), &prefab);
    EXPECT_EQ(GameObjectAssetSOUtilities::GetPrefab(D->GetAssetSOByIndex(3)), &prefab);
    EXPECT_EQ(GameObjectAssetSOUtilities::GetPrefab(D->GetAssetSOByIndex(1)), nullptr);

    // A limit of 3 ends the numbering after D, A and E (0 to 2), so number 3, which was B before,
    // now throws.
    D->_maxNumberOfAssets = 3;
    D->IndexAllAssets();
    EXPECT_EQ(D->GetAssetSOByIndex(2)->assetName, "E");
    EXPECT_THROW(D->GetAssetSOByIndex(3), std::logic_error);
}

}  // namespace
