#pragma once
// The content-delivery system: catalogs of addresses (keys) with types,
// labels and bundles; download sizes and dependency downloads with progress;
// loads of assets by key, location, reference, label or union of keys; scene
// loads by address; release of handles; the bundle cache.
//
// Two sources, both optional:
//   - the embedded folder shipped with the game (content/ copied to the
//     streaming assets): a catalog.json whose entries are files of the folder;
//     nothing to download;
//   - a content server (HTTP): its catalog.json lists bundles that are
//     downloaded into the cache folder (under the persistent data folder) and
//     checked against their size and SHA-256 hash before any use. A bundle
//     that fails the check is deleted and downloaded again; it is never
//     loaded. The last catalog fetched is kept in the cache folder, so a
//     restart without a connection finds the downloaded content.
// An address in both sources is taken from the server.
//
// The system owns the assets it loads: one object per key, shared by every
// handle that loaded it and freed when the last of them is released. It is
// the engine's AssetResolver while installed, so AssetRef<T> reads loaded
// assets by key.
//
// Main thread only. Downloads go through the shared HTTP client (its own
// transfer thread), bundles are written and checked on workers, and all of it
// completes on the main thread; loads of content that is on the device
// complete at once.

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/content/Asset.h"
#include "platform/content/AssetTypes.h"
#include "platform/content/Catalog.h"
#include "platform/content/ContentError.h"
#include "platform/content/Operation.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/SceneManager.h"

namespace loom::content {

struct ContentOptions {
    // Folder holding the embedded catalog.json; empty for none.
    std::string embeddedFolder;
    // Base URL of the content server ("http://127.0.0.1:8123"); empty for none.
    std::string remoteUrl;
    // Where downloaded bundles and the last catalog are kept; defaults to
    // "<persistent data>/ContentCache".
    std::string cacheFolder;
};

// A place an asset can be loaded from; its text form is the key.
struct ResourceLocation {
    std::string primaryKey;
    std::string resourceType;
    std::string catalogId;
    const std::string& ToString() const { return primaryKey; }
    bool operator==(const ResourceLocation& o) const {
        return primaryKey == o.primaryKey && catalogId == o.catalogId;
    }
};

// One per catalog: its id and every key it answers (addresses and labels).
struct ResourceLocator {
    std::string locatorId;
    std::vector<std::string> keys;
};

enum class MergeMode { Union, Intersection };

enum class LoadingPriority { Low, BelowNormal, Normal, High };

class ContentSystem final : public AssetResolver {
public:
    ContentSystem();
    ~ContentSystem() override;
    ContentSystem(const ContentSystem&) = delete;
    ContentSystem& operator=(const ContentSystem&) = delete;

    // The process-wide system the game uses.
    static ContentSystem& Instance();

    // Before InitializeAsync; changing the options forgets the catalogs.
    void Configure(ContentOptions options);
    const ContentOptions& options() const { return options_; }
    // Makes this the engine's asset resolver (Instance() does it when first used).
    void InstallResolver();

    // Reads the catalogs: the embedded one, and the server's (or, when the
    // server cannot be reached, the one kept from the last run). Succeeds
    // with true when every configured source has a catalog. A second call
    // while one runs or after success answers with the same outcome.
    Operation<bool> InitializeAsync();
    bool isInitialized() const { return initialized_; }

    // The ids of the catalogs whose server copy differs from the one in use
    // (at most "remote"). Fails with RemoteProviderFailure offline.
    Operation<std::vector<std::string>> CheckForCatalogUpdates();
    // Takes the fetched copies of `catalogIds` into use and keeps them for
    // the next run; with `autoCleanBundleCache` deletes the cached bundles
    // the new catalogs no longer list.
    Operation<std::vector<std::string>> UpdateCatalogs(std::vector<std::string> catalogIds,
                                                       bool autoCleanBundleCache = true);

    std::vector<ResourceLocator> ResourceLocators() const;
    // Deletes the cached bundles of every asset under the keys.
    Operation<bool> ClearDependencyCacheAsync(const std::vector<std::string>& keys);
    // Deletes every downloaded bundle (the kept catalog stays). True when the
    // cache folder is empty of bundles afterwards.
    bool ClearCache();

    // Bytes still to download for the assets under `key` (an address or a
    // label) and their dependencies; 0 when all is on the device.
    Operation<int64_t> GetDownloadSizeAsync(std::string_view key);
    // Downloads the missing bundles of `key`; its download status counts the
    // bytes of the bundles stored so far.
    AsyncOperation DownloadDependenciesAsync(std::string_view key);

    // The locations of every asset under `key`, in catalog order; an empty
    // list (success) for an unknown key.
    Operation<std::vector<ResourceLocation>> LoadResourceLocationsAsync(std::string_view key);
    // Union: locations under any of the keys (duplicates kept, in key order);
    // Intersection: under all of them.
    Operation<std::vector<ResourceLocation>> LoadResourceLocationsAsync(const std::vector<std::string>& keys,
                                                                        MergeMode mode);

    // Loads one asset; fails with InvalidKey for an unknown key or an asset
    // that is no T.
    template <class T>
    Operation<T*> LoadAssetAsync(std::string_view key) {
        return Operation<T*>(LoadUntyped(key, std::type_index(typeid(T*))));
    }
    template <class T>
    Operation<T*> LoadAssetAsync(const ResourceLocation& location) {
        return LoadAssetAsync<T>(location.primaryKey);
    }
    template <class T>
    Operation<T*> LoadAssetAsync(const AssetRef<T>& reference) {
        return LoadAssetAsync<T>(reference.key());
    }
    AsyncOperation LoadUntyped(std::string_view key, std::type_index type = std::type_index(typeid(Asset*)));

    // Loads the scene a catalog lists under `address` through the engine's
    // scene manager. Fails to start (a failed operation) for an address that
    // is no scene.
    Operation<Scene*> LoadSceneAsync(std::string_view address, LoadSceneMode mode = LoadSceneMode::Single);

    // Releases a handle once; later calls and invalid handles are ignored.
    void Release(const AsyncOperation& operation);

    // The loaded asset of `key`, or null.
    Asset* FindLoaded(std::string_view key) const;
    int LoadedCount() const { return static_cast<int>(loaded_.size()); }
    // Bundle downloads under way.
    int DownloadsInFlight() const { return static_cast<int>(inflight_.size()); }
    int ReferenceCount(std::string_view key) const;

    void* Resolve(std::type_index type, std::string_view key) override;

    // Background loading priority of the engine; kept for callers that raise
    // it around loads.
    static LoadingPriority backgroundLoadingPriority();
    static void SetBackgroundLoadingPriority(LoadingPriority priority);

    std::string cacheFolder() const;
    // The cache file of a bundle.
    std::string CachePathOf(const BundleInfo& bundle) const;

private:
    struct Source;
    struct Resolved {
        const CatalogEntry* entry = nullptr;
        const Catalog* catalog = nullptr;
    };
    struct Loaded {
        std::unique_ptr<Asset> asset;
        int references = 0;
    };

    std::vector<Resolved> EntriesUnder(std::string_view key) const;
    std::optional<Resolved> Find(std::string_view address) const;
    // The bundles that `key` and its dependencies need, without duplicates.
    std::vector<const BundleInfo*> BundlesFor(std::string_view key) const;
    bool IsCached(const BundleInfo& bundle);
    std::string BundleUrl(const BundleInfo& bundle) const;
    Task<void> RunDownload(std::vector<BundleInfo> bundles, std::shared_ptr<OperationState> state,
                           std::shared_ptr<std::atomic<int64_t>> received);
    Task<void> RunLoad(std::string key, std::type_index type, std::shared_ptr<OperationState> state);
    Task<void> RunInitialize(std::shared_ptr<OperationState> state);
    Asset* Acquire(const Resolved& r);
    void ReleaseKey(const std::string& key);
    std::string ReadAssetText(const Resolved& r);
    void ForgetCatalogs();

    ContentOptions options_;
    std::optional<Catalog> embedded_;
    std::optional<Catalog> remote_;
    std::optional<std::string> fetchedRemote_;  // a newer server catalog not yet in use
    bool initialized_ = false;
    std::shared_ptr<OperationState> initializing_;
    std::unordered_map<std::string, Loaded> loaded_;
    // Bundle documents read this run, by hash; a bundle is checked when read.
    std::unordered_map<std::string, std::shared_ptr<std::map<std::string, std::string>>> openBundles_;
    // Cache files checked this run: hash -> (size, modification time).
    std::unordered_map<std::string, std::pair<int64_t, int64_t>> verified_;
    // Bundle downloads under way, by hash.
    std::unordered_map<std::string, std::shared_ptr<OperationState>> inflight_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace loom::content
