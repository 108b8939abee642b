/*
 * Gives callers static entry points that work through one live component, so they need no
 * reference to it. The typed load templates check that slot, pass the work to an untyped member
 * and turn the result back into T, which keeps the load bookkeeping out of the per-type code. With
 * the slot empty, a load gives an empty Operation or nullopt. A download instead hands one shared
 * Request from function to function, while slot state on the component keeps requests in line.
 * Handle records and waiting atlas requests are held per object; the instance and the content
 * system are shared by the whole program.
 */
#pragma once
// The game's single gateway to the content bundles: the start-up
// initialisation (cache clearing once per clear-cache key, the essential
// interface packages, the home scene's essential download), download
// requests one at a time with the size prompt, progress texts, toasts and
// analytics events, loads recorded with a release flag and released on
// scene change, and the answers to sprite-atlas requests.
//
// A scene component on a persistent object; the first one created keeps the
// single-instance slot. Main thread only.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/content/AddressablesEvents.h"
#include "core/content/HandleData.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/content/ContentSystem.h"
#include "platform/content/SpriteAtlasManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Task.h"

namespace Quillmoor::MyAddressables {

using loom::Task;
using loom::content::AsyncOperation;
using loom::content::Operation;
using loom::content::ResourceLocation;

class AddressablesManager : public loom::Component {
public:
    LOOM_COMPONENT(AddressablesManager)

    static AddressablesManager* Instance() { return _instance; }

    // The content system the manager works with; ContentSystem::Instance()
    // unless a test or the boot sets another.
    static loom::content::ContentSystem& Content();
    // Stores only the pointer it is given, so the system has to outlive its use here.
    static void SetContentSystem(loom::content::ContentSystem* system) { contentSystem_ = system; }

    // ---- start-up, catalogs and cache
    static Task<bool> InitAsync();
    static Task<void> ClearBundleCache();
    static std::string GetAddressablesClearCacheKey() { return {}; }
    Task<void> CheckCatalogUpdate();
    Task<void> ClearBundlesCache();
    void HideToastMessage();
    void SetClearCacheKey() { _clearCacheKey = GetAddressablesClearCacheKey(); }

    // ---- downloads
    static Task<bool> TryDownloadBundle(std::string label, bool requirePopup = true,
                                        bool requireToastMessage = false,
                                        std::function<void(bool)> onStartDownload = {});
    // A float keeps about seven significant digits, so the result suits display; exact comparisons
    // belong on the 64-bit byte count.
    static float ByteToMB(int64_t bytes);

    // ---- loads and handles
    static Task<std::optional<std::vector<ResourceLocation>>> GetLocationByLabels(
        std::vector<std::string> labels);
    static Task<std::optional<std::vector<ResourceLocation>>> GetResourcesLocationByLabel(std::string label);
    template <class T>
    static Operation<T*> LoadAssetAsync(const loom::AssetRef<T>* assetReference,
                                        bool isAllowedAutoRelease = true) {
        // The null test must come first, since empty() is called through the pointer. Any of the
        // three failures returns a default-constructed Operation, with no load started and nothing
        // recorded.
        if (!assetReference || assetReference->empty() || !_instance) return Operation<T*>();
        // The index describes the pointer type: for T = Asset it is typeid(Asset*), not
        // typeid(Asset). Code that compares or records types behind this call has to use the
        // pointer form too.
        return Operation<T*>(_instance->LoadAssetUntyped(assetReference->key(), std::type_index(typeid(T*)),
                                                         isAllowedAutoRelease));
    }
    template <class T>
    static Task<std::optional<std::vector<T*>>> LoadAssetsAsync(
        std::optional<std::vector<ResourceLocation>> assetResources, bool isAllowedAutoRelease = true);
    static Task<bool> LateCommonBundleInit();

    // (whether a new load may go ahead, the recorded entry or null)
    std::pair<bool, std::shared_ptr<HandleData>> IsAssetAlreadyLoaded(const std::string& assetLocation) const;
    void RemoveOldHandle(const std::string& assetLocation,
                         std::shared_ptr<HandleData> existedHandleData = nullptr,
                         bool canHandleBeRemoved = false);
    void ReleaseAllHandles();
    void ReleaseAddressablesHandles();
    void OnSpriteAtlasRequested(const std::string& name,
                                loom::content::SpriteAtlasManager::Callback callback);
    void OnPlayerLoadedAddressables();

    // ---- state (read by screens and tests)
    loom::Signal<std::string> OnDownloadAddressableMessageChanged;
    loom::Signal<int> OnDownloadPercentageProgressUpdate;
    bool isAddressablesInitialized() const { return _isAddressablesInitialized; }
    // Returns a reference to the live list, not a copy. Adding or removing entries can invalidate
    // iterators, so don't hold one across a co_await.
    const std::vector<std::pair<std::shared_ptr<HandleData>, bool>>& loadedHandles() const {
        return _loadedAddressablesHandles;
    }
    size_t pendingAtlasRequestCount() const { return _spriteAtlasRequestingList.size(); }
    std::string _clearCacheKey = "Please go to BuildChecklist to update it.";

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // The three completion sources of one download request.
    struct Request {
        std::shared_ptr<loom::TaskCompletionSource<bool>> popupClosed;  // _downloadSuccessPopupClosed
        std::shared_ptr<loom::TaskCompletionSource<bool>> outcome;      // _currentDownloadTask
        std::shared_ptr<loom::TaskCompletionSource<bool>> downloaded;   // _downloadedSuccessful
    };
    using RequestPtr = std::shared_ptr<Request>;

    Task<bool> InitAsyncImpl();
    Task<bool> TryDownloadBundleImpl(std::string label, bool requirePopup, bool requireToastMessage,
                                     std::function<void(bool)> onStartDownload);
    Task<bool> RequestDownloadBundles(std::string label, bool requirePopup, bool requireToastMessage,
                                      std::function<void(bool)> onStartDownload, RequestPtr request);
    // The request is passed by value so that a suspended step keeps its own Request alive, even if
    // _currentRequest is reset or replaced.
    Task<void> DownloadBundles(std::string label, bool requirePopup, bool requireToastMessage,
                               std::function<void(bool)> onStartDownload, RequestPtr request);
    Task<int64_t> GetDownloadSize(std::string label, bool requirePopup, RequestPtr request);
    Task<void> StartDownloadBundle(std::string label, bool requirePopup, float fileSize,
                                   bool requireToastMessage, RequestPtr request);
    Task<void> OnDownloadCompletedHandler(AsyncOperation operation, bool requirePopup, float fileSize,
                                          bool requireToastMessage, std::string label, RequestPtr request);
    // Returns void rather than a Task, so its reference parameters need to stay valid only for the
    // duration of the call.
    void OnDownloadTaskCompleted(const AsyncOperation& downloadHandle, bool requirePopup, float fileSize,
                                 const std::string& label, const RequestPtr& request);
    Task<std::optional<std::vector<ResourceLocation>>> GetLocationByLabel(std::string label);
    AsyncOperation LoadAssetUntyped(const std::string& key, std::type_index type, bool isAllowedAutoRelease);
    Task<std::optional<std::vector<loom::content::Asset*>>> LoadAssetsUntyped(
        std::optional<std::vector<ResourceLocation>> assetResources, bool isAllowedAutoRelease);
    void AnswerPendingAtlasRequests();
    void Message(const std::string& key);
    void Release(const AsyncOperation& op);

    // One download at a time, in the order the requests asked.
    Task<void> AcquireSlot();
    void ReleaseSlot();

    // Being static inline, the slot is one object across all translation units, so every
    // instantiation of the load templates sees the same manager.
    static inline loom::DeviceSlot<AddressablesManager> _instance;
    static inline loom::DeviceSlot<loom::content::ContentSystem> contentSystem_;

    TokenList tokenList;
    bool _isAddressablesInitialized = false;
    RequestPtr _currentRequest;
    bool slotBusy_ = false;
    std::deque<std::shared_ptr<loom::TaskCompletionSource<>>> slotWaiters_;
    // A vector of pairs can hold the same atlas name more than once, each with its own callback.
    std::vector<std::pair<std::string, loom::content::SpriteAtlasManager::Callback>>
        _spriteAtlasRequestingList;
    std::vector<std::pair<std::shared_ptr<HandleData>, bool>> _loadedAddressablesHandles;
    // A copy of this pointer stays readable after the manager is destroyed, which a plain bool
    // member would not.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

template <class T>
Task<std::optional<std::vector<T*>>> AddressablesManager::LoadAssetsAsync(
    std::optional<std::vector<ResourceLocation>> assetResources, bool isAllowedAutoRelease) {
    // Checked once, before the only use of the slot; nothing after the co_await touches the
    // manager.
    if (!_instance) co_return std::nullopt;
    auto loading = _instance->LoadAssetsUntyped(std::move(assetResources), isAllowedAutoRelease);
    auto loaded = co_await loading;
    if (!loaded) co_return std::nullopt;
    std::vector<T*> out;
    // Assets that are not a T are dropped and the rest keep their order: five loaded with two of
    // another type gives three. The result can therefore be shorter than the request, so don't
    // match it to the locations by index. If none match, it is an empty vector, not nullopt.
    for (auto* a : *loaded) {
        // For the base type no cast is needed, and entries pass through unfiltered, nulls
        // included; the dynamic_cast branch drops nulls.
        if constexpr (std::is_same_v<T, loom::content::Asset>) {
            out.push_back(a);
        } else if (auto* t = dynamic_cast<T*>(a)) {
            out.push_back(t);
        }
    }
    co_return out;
}

}  // namespace Quillmoor::MyAddressables
