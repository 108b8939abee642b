/*
 * Defines the generic node with its numbered search, the asset entries, and the database that ties
 * them together. An entry creates its own node, a database nests the nodes of its children under
 * its own, and the search walks the result. Nodes own their children but merely point at the
 * entries, so the entries must outlive the tree.
 */
#pragma once
// A tree of asset entries numbered in depth-first pre-order and addressed
// by paths of their segments. A database is itself an entry holding
// entries, among them further databases. Look-ups by number or path are
// programming errors when they fail (they throw); the typed look-ups turn a
// wrong type into none.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/DataAssetBase.h"
#include "platform/content/Asset.h"
#include "platform/content/Operation.h"
#include "platform/engine/Task.h"

namespace Quillmoor::Core::Node {

class IPathNode {
public:
    virtual ~IPathNode() = default;
    virtual std::string GetPathSegment() const = 0;
};

// TNode must derive from Node<TNode, TValue>, because the searches cast this to it. The order of
// AddChildNode calls decides the numbers: a node added in the middle of the tree shifts those
// after it.
template <class TNode, class TValue>
class Node {
public:
    virtual ~Node() = default;
    virtual TValue* GetValue() const = 0;

    void AddChildNode(std::unique_ptr<TNode> node) { _childNodes.push_back(std::move(node)); }
    const std::vector<std::unique_ptr<TNode>>& GetChildNodes() const { return _childNodes; }
    void SetMaxNumberOfNodes(int32_t maxNumber) { _maxNumberOfNodes = maxNumber; }
    int32_t maxNumberOfNodes() const { return _maxNumberOfNodes; }

    // Only the first _maxNumberOfNodes numbers (of the node the search starts
    // on) are reachable.
    const TNode* FindNodeByIndex(int32_t index) const {
        if (index < 0) return nullptr;
        int32_t counter = 0;
        // The limit is handed down from the starting node; limits set on nodes further below play
        // no part in this search.
        return Find(static_cast<const TNode*>(this), index, counter, _maxNumberOfNodes, nullptr);
    }
    // Passes -1 as the number, which the counter never equals, so a null node finds nothing and
    // gives -1, as does a node outside the limit.
    int32_t FindIndexByNode(const TNode* node) const {
        int32_t counter = 0;
        int32_t found = -1;
        Find(static_cast<const TNode*>(this), -1, counter, _maxNumberOfNodes, node, &found);
        return found;
    }

private:
    // Searches by node when sought is set, else by number. The counter is shared by reference
    // through the recursion, so it holds the number of the node being visited.
    static const TNode* Find(const TNode* at, int32_t index, int32_t& counter, int32_t max,
                             const TNode* sought, int32_t* foundIndex = nullptr) {
        if (sought ? at == sought : index == counter) {
            if (foundIndex) *foundIndex = counter;
            return at;
        }
        ++counter;
        // Stops the walk once the next number would reach the limit. With max 3, the nodes 0, 1
        // and 2 are compared; after node 2 the counter becomes 3, 3 > 2 holds, and each level
        // above returns null through the same test in its loop.
        if (counter > max - 1) return nullptr;
        for (auto& child : at->_childNodes) {
            if (auto* hit = Find(child.get(), index, counter, max, sought, foundIndex)) return hit;
            if (counter > max - 1) return nullptr;
        }
        return nullptr;
    }

    int32_t _maxNumberOfNodes = 65535;
    std::vector<std::unique_ptr<TNode>> _childNodes;
};

}  // namespace Quillmoor::Core::Node

namespace Quillmoor::Core::Asset {

// Declared ahead because entries and nodes refer to each other; CreateAssetNode is therefore
// defined in the source file, where AssetNode is complete.
class AssetNode;

class AssetSO : public DataAsset {
public:
    std::string _pathSegment;
    virtual loom::content::Asset* GetAsset() const = 0;
    virtual std::unique_ptr<AssetNode> CreateAssetNode() const;
    const std::string& GetPathSegment() const { return _pathSegment; }
    static void Reflect(Fields<AssetSO>& f) {
        f.Inherit<DataAsset>().Add("_pathSegment", &AssetSO::_pathSegment);
    }
};

class AssetNode : public Node::Node<AssetNode, const AssetSO>, public Node::IPathNode {
public:
    explicit AssetNode(const AssetSO* assetSO) : _assetSO(assetSO) {}
    const AssetSO* GetValue() const override { return _assetSO; }
    // Read from the entry at each call, so a changed _pathSegment counts at once, without indexing
    // again.
    std::string GetPathSegment() const override {
        return _assetSO ? _assetSO->GetPathSegment() : std::string();
    }

private:
    const AssetSO* _assetSO;
};

class PathNodeUtilities {
public:
    // The deepest node matched along the first matching branch; none when
    // the root's segment does not match the path's first one.
    static const AssetNode* FindNodeByPath(const AssetNode* rootNode, std::string_view path);
};

class AssetDatabaseSO : public AssetSO {
public:
    int32_t _maxNumberOfAssets = 65535;
    // Returned by GetAsset as the asset of the database itself. It gets no node, so look-ups do
    // not reach it unless it is also among the children.
    AssetRef<AssetSO> _rootAsset;
    std::vector<AssetRef<AssetSO>> _childAssets;

    // Replaces the whole tree, which destroys the old nodes: node pointers taken earlier must not
    // be used afterwards. Changes to the child list or the limit take effect here.
    void IndexAllAssets() { _rootNode = CreateAssetNode(); }
    std::unique_ptr<AssetNode> CreateAssetNode() const override;
    loom::content::Asset* GetAsset() const override;

    const AssetSO* GetAssetSOByIndex(int32_t index) const;
    const AssetSO* GetAssetSOByPath(std::string_view path) const;
    int32_t GetAssetIndexByPath(std::string_view path) const;
    // A negative number gives null, but one that is not found still throws in GetAssetSOByIndex.
    // Null also stands for an empty reference or an asset of another type.
    template <class T>
    T* GetAssetByIndex(int32_t index) const {
        if (index < 0) return nullptr;
        return dynamic_cast<T*>(GetAssetSOByIndex(index)->GetAsset());
    }
    template <class T>
    T* GetAssetByPath(std::string_view path) const {
        return dynamic_cast<T*>(GetAssetSOByPath(path)->GetAsset());
    }
    void DebugGetAssetSOByIndex(int32_t index);
    void DebugGetAssetSOByPath(std::string_view path);

    static void Reflect(Fields<AssetDatabaseSO>& f) {
        f.Inherit<AssetSO>()
            .Add("_maxNumberOfAssets", &AssetDatabaseSO::_maxNumberOfAssets)
            .Add("_rootAsset", &AssetDatabaseSO::_rootAsset)
            .Add("_childAssets", &AssetDatabaseSO::_childAssets);
    }

private:
    const AssetNode* Root() const;
    // Null until IndexAllAssets has run. It is not reflected, so it has to be built at run time.
    std::unique_ptr<AssetNode> _rootNode;
};

class SpriteAssetSO : public AssetSO {
public:
    AssetRef<loom::content::SpriteAtlas> _sprite;
    loom::content::Asset* GetAsset() const override { return _sprite.Get(); }
    static void Reflect(Fields<SpriteAssetSO>& f) {
        f.Inherit<AssetSO>().Add("_sprite", &SpriteAssetSO::_sprite);
    }
};

class GameObjectAssetSO : public AssetSO {
public:
    std::string _assetReferenceGameObject;
    AssetRef<loom::content::TemplateAsset> _gameObject;
    // Set by Initialize and not reflected; GetAsset answers from _gameObject instead.
    loom::content::TemplateAsset* _loadedGameObject = nullptr;

    loom::content::Asset* GetAsset() const override { return _gameObject.Get(); }
    loom::Task<void> Initialize();

    static void Reflect(Fields<GameObjectAssetSO>& f) {
        f.Inherit<AssetSO>()
            .Add("_assetReferenceGameObject", &GameObjectAssetSO::_assetReferenceGameObject)
            .Add("_gameObject", &GameObjectAssetSO::_gameObject);
    }

private:
    loom::content::AsyncOperation load_;
};

class GameObjectAssetSOUtilities {
public:
    static loom::content::TemplateAsset* GetPrefab(const AssetSO* assetSO);
};

void RegisterAssetDatabaseTypes();

}  // namespace Quillmoor::Core::Asset
