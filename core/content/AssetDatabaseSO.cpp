/*
 * Builds the node tree of a database and answers look-ups on it by number and by path, loads
 * prefab entries on request, and registers the asset types. IndexAllAssets has to run before a
 * look-up, since Root throws while there is no tree. Both kinds of look-up start at the database's
 * own node, so it holds number 0 and its segment is the first one of a path.
 */
#include "core/content/AssetDatabaseSO.h"

#include "core/content/AddressablesManager.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Core::Asset {

std::unique_ptr<AssetNode> AssetSO::CreateAssetNode() const {
    return std::make_unique<AssetNode>(this);
}

// Hides the leaf version: a child that is itself a database adds its whole subtree through the
// same virtual call. Empty references are skipped and take no number, so filling one later shifts
// the numbers behind it.
std::unique_ptr<AssetNode> AssetDatabaseSO::CreateAssetNode() const {
    auto node = std::make_unique<AssetNode>(this);
    node->SetMaxNumberOfNodes(_maxNumberOfAssets);
    for (auto& child : _childAssets) {
        if (const AssetSO* so = child.Get()) node->AddChildNode(so->CreateAssetNode());
    }
    return node;
}

loom::content::Asset* AssetDatabaseSO::GetAsset() const {
    const AssetSO* root = _rootAsset.Get();
    return root ? root->GetAsset() : nullptr;
}

const AssetNode* AssetDatabaseSO::Root() const {
    if (!_rootNode) throw std::logic_error("Root Node is null! Have you indexed all the assets?");
    return _rootNode.get();
}

const AssetSO* AssetDatabaseSO::GetAssetSOByIndex(int32_t index) const {
    // Caught here although FindNodeByIndex would return null, so a negative number gives
    // out_of_range. That derives from logic_error, so one handler for logic_error covers both
    // throws.
    if (index < 0) throw std::out_of_range("Index less than zero!");
    const AssetNode* node = Root()->FindNodeByIndex(index);
    if (!node) {
        throw std::logic_error(
            loom::Format("{0}.GetAssetSOByIndex(): Cannot find asset with index {1}!", assetName, index));
    }
    return node->GetValue();
}

const AssetSO* AssetDatabaseSO::GetAssetSOByPath(std::string_view path) const {
    const AssetNode* node = PathNodeUtilities::FindNodeByPath(Root(), path);
    if (!node) {
        throw std::logic_error(assetName + ".GetAssetSOByPath(): Cannot find asset with path " +
                               std::string(path) + "!");
    }
    return node->GetValue();
}

// Gives -1 instead of throwing, both when the first segment differs and when the node lies beyond
// the numbering limit. GetAssetSOByPath ignores that limit.
int32_t AssetDatabaseSO::GetAssetIndexByPath(std::string_view path) const {
    const AssetNode* node = PathNodeUtilities::FindNodeByPath(Root(), path);
    return node ? Root()->FindIndexByNode(node) : -1;
}

void AssetDatabaseSO::DebugGetAssetSOByIndex(int32_t index) {
    IndexAllAssets();
    loom::Log::Info(GetAssetSOByIndex(index)->assetName);
}

void AssetDatabaseSO::DebugGetAssetSOByPath(std::string_view path) {
    IndexAllAssets();
    loom::Log::Info(loom::Format("AssetSO Name: {0}, Unique Index: {1}", GetAssetSOByPath(path)->assetName,
                                 GetAssetIndexByPath(path)));
}

// With a root "a" holding "b", the path "a/b" gives b's node, while "a/x" and "a/" give a's. A
// child answers as soon as its own segment matches, so a later sibling with the same segment is
// not tried.
const AssetNode* PathNodeUtilities::FindNodeByPath(const AssetNode* rootNode, std::string_view path) {
    if (!rootNode || path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    if (rootNode->GetPathSegment() != first) return nullptr;
    if (slash == std::string_view::npos) return rootNode;
    std::string_view rest = path.substr(slash + 1);
    for (auto& child : rootNode->GetChildNodes()) {
        if (auto* hit = FindNodeByPath(child.get(), rest)) return hit;
    }
    return rootNode;
}

loom::Task<void> GameObjectAssetSO::Initialize() {
    // Set only after a successful load, so a failed attempt can be repeated.
    if (_loadedGameObject) co_return;
    AssetRef<loom::content::TemplateAsset> ref(_assetReferenceGameObject);
    auto load = MyAddressables::AddressablesManager::LoadAssetAsync(&ref, true);
    auto waiting = load.Wait();
    co_await waiting;
    if (!load.Result()) {
        throw std::runtime_error("GameObjectAssetSO.Initialize: '" + _assetReferenceGameObject +
                                 "' failed to load: " + load.ErrorMessage());
    }
    load_ = load;
    _loadedGameObject = load.Result();
}

// The test is on what GetAsset returns, not on the entry's type: a database whose root asset is a
// template passes too. A null entry gives null without a log line.
loom::content::TemplateAsset* GameObjectAssetSOUtilities::GetPrefab(const AssetSO* assetSO) {
    if (!assetSO) return nullptr;
    if (auto* t = dynamic_cast<loom::content::TemplateAsset*>(assetSO->GetAsset())) return t;
    loom::Log::Error("GameObjectAssetSOUtilities: assetSO " + assetSO->assetName +
                     " is not a GameObjectAssetSO! Unable to cast asset to GameObject! Returning null...");
    return nullptr;
}

void RegisterAssetDatabaseTypes() {
    // The static initialiser runs once, so repeated calls register nothing twice. AssetSO is
    // abstract and gets a cast only.
    static const bool registered = [] {
        auto& types = loom::content::AssetTypes::Instance();
        types.RegisterCast<AssetSO>();
        types.RegisterDataAsset<AssetDatabaseSO>("AssetDatabaseSO");
        types.RegisterDataAsset<SpriteAssetSO>("SpriteAssetSO");
        types.RegisterDataAsset<GameObjectAssetSO>("GameObjectAssetSO");
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor::Core::Asset
