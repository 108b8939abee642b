/*
 * Prepares the content system, downloads bundles by label, loads assets and keeps a list of their
 * handles until they are released. Awake claims the single instance and hooks up the sprite-atlas
 * and interface-package callbacks; InitAsync must follow before the hub events are listened to. A
 * download passes through the catalog check, a one-at-a-time slot, the size query, an optional
 * popup and the transfer, and its progress is tied together by three completion sources in a
 * shared request. Loaded handles sit in one list with a flag that says whether a scene change may
 * release them, and atlas requests are answered from that same list. Coroutines that outlive an
 * await hold a shared flag that OnDestroy clears, and test it before going on.
 */
#include "core/content/AddressablesManager.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <set>

#include "core/content/AnalyticsLog.h"
#include "core/content/AssetDatabaseSO.h"
#include "core/content/ChangeSceneManager.h"
#include "core/content/FairyGUIAddressablesManager.h"
#include "core/data/DataAssetTypes.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/services/Logger.h"
#include "core/settings/Const.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/PackageManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Cancellation.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Wait.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/tracing/Tracer.h"

namespace Quillmoor::MyAddressables {

using loom::content::ContentErrorKind;
using loom::content::ContentException;
using loom::content::ContentSystem;
using loom::content::LoadingPriority;
using loom::content::OperationStatus;

namespace {
constexpr ELogCategory kCategory = ELogCategory::Addressable;

// With no hub the event is dropped silently, so callers need no check of their own during shutdown
// or in a setup without one.
template <class T>
void Publish(T&& event) {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(std::forward<T>(event));
}
// Uses the hub's overload that takes no event object, for events whose arrival is the whole
// message.
template <class T>
void PublishEmpty() {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish<T>();
}

std::string Text(const std::string& table, const std::string& key) {
    return Localization::LocalizationData::GetLocaleString(table, key);
}

void SetPriority(LoadingPriority p) {
    ContentSystem::SetBackgroundLoadingPriority(p);
}

// Sets the priority to high for its lifetime, back to normal however it ends.
struct HighPriority {
    HighPriority() { SetPriority(LoadingPriority::High); }
    ~HighPriority() { SetPriority(LoadingPriority::Normal); }
};

// The steady clock is used because a change of the system time during a download would distort a
// difference of wall-clock times.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A remote-provider failure asks for the "server unreachable" popup; the
// kinds a caller can expect (invalid key, bad argument or operation,
// cancellation, time-out, bad cast) say nothing more; any other is named.
void ClassifyDownloadError(const std::exception_ptr& error, bool& unreachable, std::string& kindName) {
    // The type behind an exception_ptr can't be read directly, so the error is thrown again and
    // sorted by handler. Specific handlers have to stand before std::exception, or they would
    // never be reached. The two output arguments are written only for the cases that match, so the
    // caller must initialise them to false and empty.
    try {
        std::rethrow_exception(error);
    } catch (const ContentException& e) {
        if (e.kind() == ContentErrorKind::RemoteProviderFailure) {
            unreachable = true;
        } else if (e.kind() != ContentErrorKind::InvalidKey) {
            kindName = loom::content::ToString(e.kind());
        }
    } catch (const std::invalid_argument&) {
    } catch (const std::logic_error&) {
    } catch (const loom::OperationCanceled&) {
    } catch (const loom::TimeoutError&) {
    } catch (const std::bad_cast&) {
    } catch (const std::exception& e) {
        // Gives the dynamic type's name in a spelling that depends on the compiler, which suits a
        // log line but not a comparison.
        kindName = typeid(e).name();
    } catch (...) {
        kindName = "unknown";
    }
}

// Without onConfirm the popup merely informs, as for the failed size query and the unreachable
// server. With it, confirming is what sets the work going.
void ShowPopup(std::string title, std::string content, std::function<void()> onConfirm = {}) {
    auto data = std::make_shared<GenericPopupData>();
    data->SetupPopup(std::move(title), std::move(content), std::move(onConfirm));
    data->Closable = true;
    GenericPopUpHelper::ShowPopup(data);
}
}  // namespace

// Prefers the content system set on this manager and falls back to the shared one. Calls that
// load, query or release should come through here, so that a handle goes back to the system that
// issued it. The loading priority is the exception: it is set through a static function.
ContentSystem& AddressablesManager::Content() {
    return contentSystem_ ? *contentSystem_ : ContentSystem::Instance();
}

// ---- creation

void AddressablesManager::Awake() {
    // A second manager destroys its object and leaves before it registers anything, so the
    // callbacks stay with the first one. OnDestroy relies on this and skips the shared teardown
    // for such a duplicate.
    if (_instance && _instance != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    // Only an object without a parent is marked to survive scene loads; a manager placed under a
    // parent is left unmarked.
    if (!gameObject()->parent()) loom::GameObject::DontDestroyOnLoad(gameObject());
    // Invoke finds the method by this string, so the name here and the one in the delayed Invoke
    // calls must stay the same.
    RegisterInvokable("HideToastMessage", [this] { HideToastMessage(); });
    // The asset types are registered before the content system is configured and started below,
    // ahead of any load that this manager makes.
    RegisterDataAssetTypes();
    Core::Asset::RegisterAssetDatabaseTypes();
    // Unless the boot or a test chose the sources: the content shipped with
    // the game, and the content server named by QUILLMOOR_CONTENT_URL.
    auto& options = Content().options();
    // Both sources must be empty for the defaults to apply; setting either one beforehand keeps
    // the whole existing configuration. When the environment variable is absent, getenv returns
    // null and an empty URL is passed instead.
    if (options.embeddedFolder.empty() && options.remoteUrl.empty()) {
        const char* url = std::getenv("QUILLMOOR_CONTENT_URL");
        Content().Configure({loom::Application::streamingAssetsPath(), url ? url : "", {}});
    }
    _isAddressablesInitialized = false;
    // Starts the initialisation without waiting, since Awake is not a coroutine. InitAsyncImpl
    // asks for it again and awaits it there.
    auto init = Content().InitializeAsync();
    std::weak_ptr<bool> alive = alive_;
    // The callback lives in the operation's own state: holding the operation
    // strongly would keep both alive forever when it never completes (the
    // engine goes first).
    std::weak_ptr<loom::content::OperationState> weakInit = init.state();
    init.OnCompleted([this, alive, weakInit] {
        auto state = weakInit.lock();
        if (!state || !alive.lock()) return;
        // Wraps the state in an operation again to read its status. If the initialisation fails,
        // the flag stays false and DownloadBundles refuses requests with a NotInitialized error.
        loom::content::Operation<bool> done(state);
        if (done.Status() == OperationStatus::Succeeded && done.Result()) {
            _isAddressablesInitialized = true;
        }
    });
    // Interface packages that are not local are read from the loaded bundles.
    PackageManager::SetBundleLoadFunc(&FairyGUIAddressablesManager::LoadFunc);
    loom::content::SpriteAtlasManager::UnregisterHandler();
    // The handler captures this manager, which is why OnDestroy has to unregister it before the
    // manager goes away.
    loom::content::SpriteAtlasManager::RegisterHandler(
        [this](const std::string& name, loom::content::SpriteAtlasManager::Callback callback) {
            OnSpriteAtlasRequested(name, std::move(callback));
        });
}

void AddressablesManager::OnDestroy() {
    *alive_ = false;
    // A duplicate that Awake turned away ends here. Going further would remove the atlas handler
    // and the interface assets of the manager still in use.
    if (_instance != this) return;
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(tokenList);
    loom::content::SpriteAtlasManager::UnregisterHandler();
    // The interface documents read through this manager go with it: a later
    // manager (another run of the device) must not find its handles.
    FairyGUIAddressablesManager::AssetsList.Get().clear();
    _instance = nullptr;
}

// ---- start-up

Task<bool> AddressablesManager::InitAsync() {
    // This is a plain function and not a coroutine, so the exception reaches the caller at the
    // call itself and not at a later co_await.
    if (!_instance) throw std::logic_error("AddressablesManager.InitAsync: no manager exists");
    return _instance->InitAsyncImpl();
}

// Runs the start-up steps in order: one-time cache clearing, localization, hub subscriptions,
// content system, interface packages, then the first background download. It returns false when
// the manager is gone or the packages did not load, and rethrows any exception after closing the
// trace spans.
Task<bool> AddressablesManager::InitAsyncImpl() {
    Logger::Log("AddressablesManager.Init", kCategory);
    // A copy of the shared flag lives in the coroutine, so it can still be read after the manager
    // is destroyed, when reading a member could not be relied on.
    auto alive = alive_;
    // The start-up trace takes this as a child when it runs; otherwise it is a
    // transaction of its own. Each step's span is a child of the one before.
    std::shared_ptr<loom::tracing::Span> root;
    if (auto startup = loom::tracing::Tracer::CurrentTransaction()) {
        root = startup->StartChild("AddressablesManager.InitAsync");
    } else {
        root = loom::tracing::Tracer::StartTransaction("AddressablesManager", "InitAsync");
    }
    std::vector<std::shared_ptr<loom::tracing::Span>> spans{root};
    // The new span hangs under the last one in the list, even if that one has finished, so the
    // trace nests one level deeper per step.
    auto open = [&spans](std::string name) {
        spans.push_back(spans.back()->StartChild(std::move(name)));
        return spans.back();
    };
    // Walks the list backwards so that a child is finished before its parent.
    auto finishAll = [&spans](loom::tracing::SpanStatus status) {
        for (auto it = spans.rbegin(); it != spans.rend(); ++it) (*it)->Finish(status);
    };
    std::exception_ptr failure;
    try {
        // A missing key reads as 0: the first run stores 1 and clears the cache, and later runs
        // read 1 and skip the block. Changing the key's name would therefore make existing
        // installations clear their cache once more.
        if (loom::PlayerPrefs::GetInt(_clearCacheKey, 0) == 0) {
            // Written before the clearing, so an interrupted clearing is not repeated.
            loom::PlayerPrefs::SetInt(_clearCacheKey, 1);
            auto clearing = ClearBundlesCache();
            co_await clearing;
        }
        // Localization has to be ready before the toast below, whose text is looked up in a
        // translation table.
        auto localizationSpan = open("LocalizationSettings.InitializationOperation");
        auto localization = loom::localization::LocalizationSettings::Instance().InitializationOperation();
        co_await localization;
        localizationSpan->Finish();
        if (Settings::Const::IsMobile) {
            co_await loom::NextFrame();
            Publish(ToggleToastMessageEvent{true, Text("TranslationTable", "WifiRecommendedContent")});
            Invoke("HideToastMessage", 3.0f);
        }
        // The tokens are kept so that OnDestroy can unsubscribe; both lambdas capture this and
        // must not be called after that. Without a hub the manager runs on, but no event will
        // release its handles or answer its atlas requests.
        if (auto* hub = MessageHubSingleton::Instance()) {
            tokenList.push_back(
                hub->Subscribe<ReleaseAddressablesHandleEvent>([this] { ReleaseAllHandles(); }));
            tokenList.push_back(
                hub->Subscribe<PlayerLoadedAddressablesEvent>([this] { OnPlayerLoadedAddressables(); }));
        }
        auto contentSpan = open("ContentSystem.InitializeAsync");
        auto init = Content().InitializeAsync();
        co_await init;
        contentSpan->Finish();
        // The manager may have been destroyed while the content system started. From here on the
        // code works for a live scene, so it stops instead of publishing and loading.
        if (!*alive) {
            finishAll(loom::tracing::SpanStatus::UnknownError);
            co_return false;
        }
        // The event goes out one frame before the package load begins, which gives listeners that
        // frame to react.
        PublishEmpty<MessageHubEvents::ShowLoadingProgressEvent>();
        co_await loom::NextFrame();
        Logger::LogWarning("AddressablesManager.Init: loading the user-interface packages", kCategory);
        open("FairyGUIAddressablesManager.TryLoadFairyResources");
        auto fairy = FairyGUIAddressablesManager::TryLoadFairyResources({"EssentialFairy"});
        bool loaded = co_await fairy;
        if (!*alive || !loaded) {
            finishAll(loom::tracing::SpanStatus::Ok);
            co_return false;
        }
        spans.back()->Finish();
        // Published once the essential packages are loaded and before the background download is
        // requested, so listeners can rely on those packages.
        PublishEmpty<MessageHubEvents::BeforeInitAddressableLoadedEvent>();
        // The returned task is not awaited: start-up reports success without waiting for this
        // bundle, and the download's result is not looked at here. It asks for no popup and no
        // toast.
        TryDownloadBundle("HomeSceneEssential", false, false, {});
        AnalyticsLog::ForceLogEvent("GameInit_AddressablesInit_OK");
        finishAll(loom::tracing::SpanStatus::Ok);
        co_return true;
    } catch (...) {
        // The exception is stored so that the spans can be finished with it as their cause before
        // it goes on to the caller.
        failure = std::current_exception();
    }
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) (*it)->Finish(failure);
    std::rethrow_exception(failure);
}

// Reached through Invoke, three seconds after a toast was shown. The false flag hides the toast,
// so the text can be empty.
void AddressablesManager::HideToastMessage() {
    Publish(ToggleToastMessageEvent{false, {}});
}

// Static entry to the clearing below. Without a manager it completes and does nothing, unlike
// InitAsync and TryDownloadBundle, which throw.
Task<void> AddressablesManager::ClearBundleCache() {
    if (!_instance) co_return;
    auto clearing = _instance->ClearBundlesCache();
    co_await clearing;
}

// Fetches newer catalogs if there are any. A standard exception is logged and goes no further, so
// a failed check does not stop TryDownloadBundleImpl, which carries on with the catalogs already
// present.
Task<void> AddressablesManager::CheckCatalogUpdate() {
    auto alive = alive_;
    try {
        auto check = Content().CheckForCatalogUpdates();
        co_await check;
        if (!*alive) co_return;
        std::vector<std::string> catalogs;
        if (check.IsValid() && check.Status() == OperationStatus::Succeeded && !check.Result().empty()) {
            catalogs = check.Result();
        }
        // The status and the message are copied before the release, because the handle must not be
        // read afterwards. The failure is thrown only then, so the operation is released on that
        // path too.
        bool failed = check.Status() == OperationStatus::Failed;
        std::string failure = check.ErrorMessage();
        Content().Release(check);
        if (failed) throw ContentException(ContentErrorKind::RemoteProviderFailure, failure);
        if (catalogs.empty()) co_return;
        Logger::LogWarning("AddressablesManager.CheckCatalogUpdate: " + std::to_string(catalogs.size()) +
                               " catalog(s) to update",
                           kCategory);
        auto update = Content().UpdateCatalogs(catalogs, true);
        co_await update;
        if (!*alive) co_return;
        if (update.IsValid()) Content().Release(update);
        Logger::LogWarning("AddressablesManager.CheckCatalogUpdate: downloaded the latest catalog",
                           kCategory);
    } catch (const std::exception& e) {
        Logger::LogError(std::string("AddressablesManager.CheckCatalogUpdate: ") + e.what(), kCategory);
    }
}

// Clears the cached bundles of every resource locator and then the cache folder. Standard
// exceptions end in the log, so callers such as the popup paths continue whether or not the cache
// was emptied.
Task<void> AddressablesManager::ClearBundlesCache() {
    try {
        std::vector<std::string> keys;
        std::vector<AsyncOperation> ops;
        for (auto& locator : Content().ResourceLocators()) {
            ops.push_back(Content().ClearDependencyCacheAsync(locator.keys));
        }
        // The clearings have been started before the first wait, so they can run side by side.
        // Releasing comes in a loop of its own, after the last one has ended.
        for (auto& op : ops) {
            auto waiting = op.Wait();
            co_await waiting;
        }
        for (auto& op : ops) {
            if (op.IsValid()) Content().Release(op);
        }
        // The false result is turned into an exception so that it takes the same logging path as a
        // failure in the steps above.
        if (!Content().ClearCache()) throw std::runtime_error("the bundle cache folder could not be emptied");
        Logger::LogWarning("AddressablesManager.ClearBundlesCache: cleared all caches", kCategory);
    } catch (const std::exception& e) {
        Logger::LogError(std::string("AddressablesManager.ClearBundlesCache: the cache was not cleared (") +
                             e.what() + ")",
                         kCategory);
    }
}

// ---- downloads

float AddressablesManager::ByteToMB(int64_t bytes) {
    // Converts to megabytes with two decimals. For example, 131072 bytes are 0.125 MB, scaled to
    // 12.5 and rounded to the even 12, which gives 0.12; 393216 bytes are 0.375 MB, scaled to 37.5
    // and rounded to the even 38, which gives 0.38.
    float mb = static_cast<float>(bytes) / 1024.0f / 1024.0f;
    // Halves to even on the single-precision value, as the prompt shows it.
    double scaled = static_cast<double>(mb) * 100.0;
    // nearbyint follows the thread's current rounding mode, so the mode is set for this one call
    // and put back, or later arithmetic on the thread would be affected.
    int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double rounded = std::nearbyint(scaled);
    std::fesetround(previous);
    return static_cast<float>(rounded / 100.0);
}

void AddressablesManager::Message(const std::string& key) {
    // With no listener the localized text is not even looked up. This matters because
    // StartDownloadBundle calls this method once a frame while progress is above zero.
    if (OnDownloadAddressableMessageChanged.Empty()) return;
    OnDownloadAddressableMessageChanged(Text("TranslationTable", key));
}

// Takes the single download slot or queues for it. The flag and the queue have no lock, so both
// methods must be called on the same thread. A caller that had to wait owns the slot when its task
// completes and must not set the flag itself.
Task<void> AddressablesManager::AcquireSlot() {
    if (!slotBusy_) {
        slotBusy_ = true;
        co_return;
    }
    auto waiter = std::make_shared<loom::TaskCompletionSource<>>();
    slotWaiters_.push_back(waiter);
    auto waiting = waiter->GetTask();
    co_await waiting;
}

// Hands the slot to the longest-waiting caller. With A holding it and B and C queued, A's release
// wakes B and leaves the flag set, B's wakes C, and C's finds the queue empty and clears the flag.
void AddressablesManager::ReleaseSlot() {
    if (slotWaiters_.empty()) {
        slotBusy_ = false;
        return;
    }
    // The waiter leaves the queue before it is woken, so a continuation that runs at once and asks
    // for the slot again finds the queue consistent.
    auto next = slotWaiters_.front();
    slotWaiters_.pop_front();
    next->TrySetResult();  // the slot passes on without becoming free
}

Task<bool> AddressablesManager::TryDownloadBundle(std::string label, bool requirePopup,
                                                  bool requireToastMessage,
                                                  std::function<void(bool)> onStartDownload) {
    // Thrown at the call and not through the task, as in InitAsync.
    if (!_instance) throw std::logic_error("AddressablesManager.TryDownloadBundle: no manager exists");
    return _instance->TryDownloadBundleImpl(std::move(label), requirePopup, requireToastMessage,
                                            std::move(onStartDownload));
}

// Wraps one request from catalog check to final message. The result is true when the label's
// content is present, whether it was downloaded now or was there before, and false when the
// download failed. A failed size query or an uninitialised content system arrives as an exception.
Task<bool> AddressablesManager::TryDownloadBundleImpl(std::string label, bool requirePopup,
                                                      bool requireToastMessage,
                                                      std::function<void(bool)> onStartDownload) {
    auto started = std::chrono::steady_clock::now();
    // The catalogs are refreshed before the size is asked for, since the size depends on which
    // bundle versions the catalog lists.
    auto checking = CheckCatalogUpdate();
    co_await checking;
    Message("FetchingEssentialResourcesMessage");
    SetPriority(LoadingPriority::High);
    auto request = std::make_shared<Request>();
    // This source is created here because this method awaits it at the end. The other two are
    // created further down: the outcome in RequestDownloadBundles and the download's own in
    // DownloadBundles.
    request->popupClosed = std::make_shared<loom::TaskCompletionSource<bool>>();
    _currentRequest = request;
    bool r = false;
    try {
        auto requesting =
            RequestDownloadBundles(label, requirePopup, requireToastMessage, onStartDownload, request);
        r = co_await requesting;
    } catch (...) {
        // The priority is restored before the exception travels on, so a failed request does not
        // leave background loading at high priority.
        SetPriority(LoadingPriority::Normal);
        throw;
    }
    SetPriority(LoadingPriority::Normal);
    if (r) Message("EnteringLoginMessage");
    // On success the source has been completed, either because nothing had to be fetched or by the
    // completion handler. After a failed download nothing completes it, so waiting without testing
    // r would not end.
    if (requirePopup && r) {
        auto closed = request->popupClosed->GetTask();
        co_await closed;
    }
    Logger::Log(loom::Format("LoadAddressables Optimization: Download {0} bundle uses: {1} Seconds", label,
                             SecondsSince(started)),
                kCategory);
    co_return r;
}

// Turns what DownloadBundles left in the outcome into a return value. True and false are returned
// as they are, while an exception stored in the outcome is logged and thrown again.
Task<bool> AddressablesManager::RequestDownloadBundles(std::string label, bool requirePopup,
                                                       bool requireToastMessage,
                                                       std::function<void(bool)> onStartDownload,
                                                       RequestPtr request) {
    Logger::LogWarning("LoadAddressable - Request downloading Bundle for (" + label + ")", kCategory);
    request->outcome = std::make_shared<loom::TaskCompletionSource<bool>>();
    std::exception_ptr error;
    // Tells the two sources of an exception apart in the code after the handler: still false means
    // that DownloadBundles itself threw, true means that the exception was stored in the outcome.
    bool downloadEnded = false;
    try {
        auto downloading =
            DownloadBundles(label, requirePopup, requireToastMessage, onStartDownload, request);
        co_await downloading;
        downloadEnded = true;
        auto outcome = request->outcome->GetTask();
        bool ok = co_await outcome;
        if (!ok)
            Logger::LogWarning("LoadAddressable - TryDownloadBundles Bundles " + label + " with errors",
                               kCategory);
        co_return ok;
    } catch (...) {
        // Stored and handled below, because C++ does not allow co_await inside a catch handler and
        // one of the paths has to await the outcome.
        error = std::current_exception();
    }
    Logger::LogError("LoadAddressable - RequestDownloadBundles UnSuccessfully. ErrorLog: (" +
                         loom::ExceptionMessage(error) + ")",
                     kCategory);
    Message("DownloadAssetUnsuccessfullyMessage");
    if (!downloadEnded) {
        // DownloadBundles failed before deciding: the outcome is false.
        request->outcome->TrySetResult(false);
        auto outcome = request->outcome->GetTask();
        co_return co_await outcome;
    }
    std::rethrow_exception(error);
}

Task<void> AddressablesManager::DownloadBundles(std::string label, bool requirePopup,
                                                bool requireToastMessage,
                                                std::function<void(bool)> onStartDownload,
                                                RequestPtr request) {
    // The slot is taken before the size query, so sizing, popup and transfer of one label finish
    // before the next label's begin. A second request then gets a size that already accounts for
    // what the first one fetched.
    auto slot = AcquireSlot();
    co_await slot;
    auto alive = alive_;
    // Gives the slot back on every way out of the coroutine, early returns and exceptions
    // included. It holds its own copy of the flag, because self may no longer exist when the
    // coroutine ends.
    struct SlotGuard {
        AddressablesManager* self;
        std::shared_ptr<bool> alive;
        ~SlotGuard() {
            if (*alive) self->ReleaseSlot();
        }
    } guard{this, alive};

    if (!_isAddressablesInitialized) {
        // The error is stored in the outcome and not thrown, so that RequestDownloadBundles passes
        // it to the caller instead of turning it into false.
        request->outcome->TrySetException(std::make_exception_ptr(
            ContentException(ContentErrorKind::NotInitialized, "the content system is not initialized")));
        co_return;
    }
    Message("FetchingResourcesSizeMessage");
    auto sizing = GetDownloadSize(label, requirePopup, request);
    int64_t size = co_await sizing;
    if (!*alive) co_return;
    request->downloaded = std::make_shared<loom::TaskCompletionSource<bool>>();
    // Covers 0, where everything is cached, and the -1 of a failed size query. In the second case
    // the outcome already holds the query's exception, so the TrySetResult(true) at the end
    // changes nothing and the caller still sees the error.
    if (size < 1) {
        if (onStartDownload) onStartDownload(false);
        // Both sources are completed although no popup or download took place, since
        // TryDownloadBundleImpl awaits the popup's source after a successful popup request.
        request->popupClosed->TrySetResult(true);
        request->downloaded->TrySetResult(true);
    } else {
        if (onStartDownload) onStartDownload(true);
        std::exception_ptr error;
        try {
            Message("DownloadRequestedMessage");
            Logger::LogWarning("LoadAddressable - Found AssetBundles required download for " +
                                   loom::Format("{0}", ByteToMB(size)) + " MB",
                               kCategory);
            // With a popup the transfer starts from the confirm callback. The callback copies the
            // label and the shared request, because it runs later, from outside this coroutine.
            if (requirePopup) {
                std::string title = label == "Essential-Update"
                                        ? Text("PopupText", "DownloadEssentialAssetTitle")
                                        : Text("PopupText", "DownloadGameContentTitle");
                std::string content =
                    loom::Format(Text("PopupText", "DownloadRequiredContext"), ByteToMB(size));
                std::weak_ptr<bool> weak = alive;
                ShowPopup(title, content, [this, weak, label, size, requireToastMessage, request] {
                    if (weak.lock())
                        StartDownloadBundle(label, true, static_cast<float>(size), requireToastMessage,
                                            request);
                });
            } else {
                // The size is passed on as a float, which can drop digits of a large byte count.
                // That is harmless here because the methods that receive it only test whether it
                // is above zero.
                StartDownloadBundle(label, false, static_cast<float>(size), requireToastMessage, request);
            }
            // Completed by OnDownloadTaskCompleted. A failed transfer is stored there as an
            // exception and comes out of this co_await, which leads to the handler below.
            auto downloaded = request->downloaded->GetTask();
            co_await downloaded;
            Logger::Log("LoadAddressable - Successful Downloaded (" + label + ") Addressable", kCategory);
        } catch (...) {
            error = std::current_exception();
        }
        // Handled outside the catch block because clearing the cache has to be awaited.
        if (error) {
            if (!*alive) co_return;
            // The player is told of the failure only if the request was allowed to show popups;
            // background requests go straight to the log line below.
            if (requirePopup) {
                std::string kindName;
                bool unreachable = false;
                ClassifyDownloadError(error, unreachable, kindName);
                if (unreachable) {
                    std::string title = Text("PopupText", "ServerUnreachable");
                    std::string content = Text("PopupText", "ServerUnreachableContext");
                    // The cache is cleared before the popup appears, so a retry after the message
                    // begins without bundles left from the failed attempt.
                    auto clearing = ClearBundlesCache();
                    co_await clearing;
                    ShowPopup(title, content);
                } else if (!kindName.empty()) {
                    Logger::LogError("Error: " + kindName, kCategory);
                }
            }
            Logger::LogError("LoadAddressable - Failed to Download (" + label +
                                 ") Asset Bundle. ErrorLog: " + loom::ExceptionMessage(error),
                             kCategory);
            // A failed transfer is an ordinary false result, unlike the failed size query, which
            // reaches the caller as an exception.
            request->outcome->TrySetResult(false);
            co_return;
        }
    }
    request->outcome->TrySetResult(true);
}

// Returns the bytes still to be fetched, or -1 on failure. A failure is also stored in the
// request's outcome, so the caller of this method can treat -1 like an empty download and the
// error is not lost.
Task<int64_t> AddressablesManager::GetDownloadSize(std::string label, bool requirePopup, RequestPtr request) {
    auto alive = alive_;
    std::exception_ptr underlying;
    try {
        auto query = Content().GetDownloadSizeAsync(label);
        co_await query;
        if (!*alive) co_return -1;
        if (query.Status() == OperationStatus::Succeeded && query.IsValid()) {
            // The size is read before the release, since the handle is not valid afterwards.
            int64_t size = query.Result();
            Content().Release(query);
            co_return size;
        }
        underlying = query.OperationException();
        Logger::LogError(
            "LoadAddressable - Unable to Get File download size: " + loom::ExceptionMessage(underlying),
            kCategory);
        if (requirePopup) {
            std::string title = Text("PopupText", "FetchAssetFailed");
            std::string content = Text("PopupText", "FetchAssetFailedContext");
            auto clearing = ClearBundlesCache();
            co_await clearing;
            ShowPopup(title, content);
        }
    } catch (...) {
        underlying = std::current_exception();
    }
    // A query can fail without an exception of its own; the substitute makes sure that the outcome
    // does not receive a null exception pointer.
    if (!underlying) underlying = std::make_exception_ptr(std::runtime_error("the size query failed"));
    request->outcome->TrySetException(underlying);
    co_return -1;
}

// Starts the transfer and then reports its progress once a frame until it ends. The result takes
// another route: the completion callback passes it to OnDownloadCompletedHandler, which completes
// the request. DownloadBundles therefore awaits the request's source and not this task.
Task<void> AddressablesManager::StartDownloadBundle(std::string label, bool requirePopup, float fileSize,
                                                    bool requireToastMessage, RequestPtr request) {
    auto alive = alive_;
    if (Settings::Const::IsMobile && requireToastMessage && fileSize > 0) {
        Publish(ToggleToastMessageEvent{true, Text("TranslationTable", "DownloadingResources")});
    }
    if (fileSize > 0) Publish(AddressableBeginDownloadEvent{label});
    AsyncOperation download = Content().DownloadDependenciesAsync(label);
    std::weak_ptr<bool> weak = alive;
    // The callback holds the operation weakly: the operation holds the callback.
    std::weak_ptr<loom::content::OperationState> weakDownload = download.state();
    download.OnCompleted(
        [this, weak, weakDownload, requirePopup, fileSize, requireToastMessage, label, request] {
            auto state = weakDownload.lock();
            AsyncOperation completed(state);
            if (weak.lock() && completed.IsValid()) {
                OnDownloadCompletedHandler(completed, requirePopup, fileSize, requireToastMessage, label,
                                           request);
            }
        });
    Message("ConnectingServerMessage");
    int lastProgress = -1;
    bool halfway = false;
    while (!download.IsDone()) {
        // The fraction is cut to a whole percent, not rounded: 0.509 becomes 50, which does not
        // yet count as past the half.
        lastProgress = static_cast<int>(download.GetDownloadStatus().Percent() * 100.0f);
        OnDownloadPercentageProgressUpdate(lastProgress);
        if (lastProgress > 0) Message("DownloadingResources");
        // Published at most once per download and only from 51 percent on. If a transfer goes from
        // 50 percent or less to finished between two frames, the loop ends first and the event is
        // not sent, so listeners can't count on it.
        if (lastProgress > 50 && !halfway && fileSize > 0) {
            halfway = true;
            Publish(AddressableHalfwayDownloadedEvent{label});
        }
        co_await loom::NextFrame();
        if (!*alive) co_return;
    }
    // Marks the end of the polling; whether the transfer succeeded is told by the events of the
    // completion handler.
    OnDownloadPercentageProgressUpdate(100);
}

Task<void> AddressablesManager::OnDownloadCompletedHandler(AsyncOperation operation, bool requirePopup,
                                                           float fileSize, bool requireToastMessage,
                                                           std::string label, RequestPtr request) {
    auto alive = alive_;
    try {
        // Lets a frame pass between the end of the operation and the handling of its result. The
        // manager may go away in that frame, hence the test that follows.
        co_await loom::NextFrame();
        if (!*alive) co_return;
        // The request is completed before the toast and the events go out, and the handle is
        // released last because its status is still read in between.
        OnDownloadTaskCompleted(operation, requirePopup, fileSize, label, request);
        if (Settings::Const::IsMobile && requireToastMessage && fileSize > 0) {
            Publish(ToggleToastMessageEvent{true, Text("PopupText", "DownloadCompletedContext")});
            Invoke("HideToastMessage", 3.0f);
        }
        if (operation.IsDone()) {
            if (operation.Status() == OperationStatus::Succeeded) {
                Logger::LogWarning("LoadAddressable - Successful Downloaded (" + label + ") Addressable",
                                   kCategory);
                if (fileSize > 0) Publish(AddressableDownloadCompletedEvent{label});
            } else {
                Logger::LogError("LoadAddressable - Failed to Download (" + label + ") Addressable",
                                 kCategory);
                if (fileSize > 0) Publish(AddressableDownloadFailedEvent{label});
            }
        }
        if (operation.IsValid()) Content().Release(operation);
    } catch (const std::exception& e) {
        loom::Log::Exception(e);
    }
}

void AddressablesManager::OnDownloadTaskCompleted(const AsyncOperation& downloadHandle, bool requirePopup,
                                                  float fileSize, const std::string& /*label*/,
                                                  const RequestPtr& request) {
    // Completes the request's two sources. On failure only the download's source is set, with the
    // exception; the popup's stays open, which is fine because TryDownloadBundleImpl awaits it
    // only after a success.
    try {
        if (downloadHandle.Status() != OperationStatus::Succeeded) {
            auto error = downloadHandle.OperationException();
            // Replaces a missing exception so that the waiting coroutine receives a real error
            // object.
            if (!error) error = std::make_exception_ptr(std::runtime_error("the download failed"));
            request->downloaded->TrySetException(error);
            return;
        }
        // Both branches complete both sources and differ in the order. With a popup its source
        // comes first, so it is already complete when DownloadBundles resumes and the request
        // moves on to its final wait.
        if (fileSize > 0 && requirePopup) {
            request->popupClosed->TrySetResult(true);
            request->downloaded->TrySetResult(true);
        } else {
            request->downloaded->TrySetResult(true);
            request->popupClosed->TrySetResult(true);
        }
    } catch (const std::exception& e) {
        Logger::LogError(std::string("LoadAddressable - Download Task Error: ") + e.what(), kCategory);
    }
}

// ---- locations and loads

Task<std::optional<std::vector<ResourceLocation>>> AddressablesManager::GetLocationByLabel(
    std::string label) {
    // The guard lives in the coroutine's frame, so the high priority also covers the time spent
    // suspended in the query and ends with the coroutine.
    HighPriority priority;
    auto query = Content().LoadResourceLocationsAsync(label);
    co_await query;
    if (query.Status() != OperationStatus::Succeeded) co_return std::nullopt;
    auto list = query.Result();
    // A failed query and an empty list both give nullopt, so a list that is returned holds at
    // least one location.
    if (list.empty()) {
        Logger::LogWarning("AddressablesManager - No locations was found.", kCategory);
        co_return std::nullopt;
    }
    co_return list;
}

Task<std::optional<std::vector<ResourceLocation>>> AddressablesManager::GetResourcesLocationByLabel(
    std::string label) {
    // Without a manager the answer is nullopt, the same as for a label that has no locations.
    if (!_instance) co_return std::nullopt;
    auto query = _instance->GetLocationByLabel(std::move(label));
    co_return co_await query;
}

Task<std::optional<std::vector<ResourceLocation>>> AddressablesManager::GetLocationByLabels(
    std::vector<std::string> labels) {
    HighPriority priority;
    auto query = Content().LoadResourceLocationsAsync(labels, loom::content::MergeMode::Union);
    co_await query;
    if (query.Status() != OperationStatus::Succeeded) co_return std::nullopt;
    std::vector<ResourceLocation> unique;
    // An asset that carries two of the labels can appear twice in the union. The set keeps its
    // first appearance and the original order: a, b, a becomes a, b.
    std::set<std::string> seen;
    for (auto& l : query.Result()) {
        if (seen.insert(l.ToString()).second) unique.push_back(l);
    }
    // The locations have been copied into the new list by now, so the query can be released.
    Content().Release(query);
    if (unique.empty()) {
        Logger::LogWarning("AddressablesManager - No locations was found.", kCategory);
        co_return std::nullopt;
    }
    co_return unique;
}

std::pair<bool, std::shared_ptr<HandleData>> AddressablesManager::IsAssetAlreadyLoaded(
    const std::string& assetLocation) const {
    // Returns the first entry for the location together with its flag, which says whether the
    // handle may be released.
    for (auto& [handle, flag] : _loadedAddressablesHandles) {
        if (handle->IsEqual(assetLocation)) return {flag, handle};
    }
    // True with a null handle means that nothing stands in the way of a load. Callers must test
    // the handle as well, because true is also returned for an existing entry that may be
    // released.
    return {true, nullptr};
}

// Handles copied elsewhere may have been released already, so an invalid one is passed over.
void AddressablesManager::Release(const AsyncOperation& op) {
    if (op.IsValid()) Content().Release(op);
}

void AddressablesManager::RemoveOldHandle(const std::string& assetLocation,
                                          std::shared_ptr<HandleData> existed, bool canHandleBeRemoved) {
    if (_loadedAddressablesHandles.empty()) return;
    // A caller that has already looked the entry up passes it in; otherwise both the entry and its
    // flag are found here, and the passed flag is overwritten.
    if (!existed) std::tie(canHandleBeRemoved, existed) = IsAssetAlreadyLoaded(assetLocation);
    if (!existed) return;
    if (canHandleBeRemoved) {
        // The entry leaves the list before the handle is released, so a lookup can't return a
        // released handle. The local shared pointer keeps the data usable for the release and the
        // log line after the erase.
        auto it = std::find_if(_loadedAddressablesHandles.begin(), _loadedAddressablesHandles.end(),
                               [&](auto& e) { return e.first == existed; });
        if (it != _loadedAddressablesHandles.end()) _loadedAddressablesHandles.erase(it);
        Release(existed->Handle);
        Logger::LogWarning("Check RemoveOldHandleIfAlreadyExist - This handle (" + existed->_debugName +
                               ") already exist and successfully removed!",
                           kCategory);
    } else {
        Logger::LogWarning("Check RemoveOldHandleIfAlreadyExist - This handle (" + existed->_debugName +
                               ") already exist but cannot be removed!",
                           kCategory);
    }
}

// Loads one asset and records its handle. If the key is already listed with a flag of true, the
// old handle is released and the asset is requested anew; with false the existing operation is
// returned and shared. A standard exception gives an invalid operation, so callers should test it
// before use.
AsyncOperation AddressablesManager::LoadAssetUntyped(const std::string& key, std::type_index type,
                                                     bool isAllowedAutoRelease) {
    try {
        auto [ok, existing] = IsAssetAlreadyLoaded(key);
        if (!existing || ok) {
            RemoveOldHandle(key, existing, ok);
            AsyncOperation op = Content().LoadUntyped(key, type);
            _loadedAddressablesHandles.emplace_back(std::make_shared<HandleData>(key, op, op.DebugName()),
                                                    isAllowedAutoRelease);
            return op;
        }
        // No new entry is made, so the flag given in this call is ignored and the entry keeps the
        // one it was created with.
        return existing->Handle;
    } catch (const std::exception& e) {
        Logger::LogError(std::string("AddressablesManager.LoadAssetAsync: ") + e.what(), kCategory);
        return AsyncOperation();
    }
}

// Loads a list of locations in batches and returns the assets in the order of the list. Scenes,
// empty names and assets held by an entry that may not be released are left out, so the result can
// be shorter than the list and must not be matched to it by index.
Task<std::optional<std::vector<loom::content::Asset*>>> AddressablesManager::LoadAssetsUntyped(
    std::optional<std::vector<ResourceLocation>> assetResources, bool isAllowedAutoRelease) {
    auto started = std::chrono::steady_clock::now();
    auto alive = alive_;
    std::optional<std::vector<loom::content::Asset*>> result;
    std::string failure;
    SetPriority(LoadingPriority::High);
    try {
        std::vector<loom::content::Asset*> out;
        Message("LoadingResourcesContent");
        // Thrown inside the try block, so a missing list ends like other load errors: logged, with
        // nullopt as the result.
        if (!assetResources) throw std::invalid_argument("the list of locations is none");
        const auto& locations = *assetResources;
        // At most 50 loads are in flight per call, and a batch must finish before the next begins.
        // With 120 locations the batches cover 0 to 49, 50 to 99 and 100 to 119.
        for (size_t batchStart = 0; batchStart < locations.size(); batchStart += 50) {
            size_t batchEnd = std::min(locations.size(), batchStart + 50);
            std::vector<std::pair<AsyncOperation, std::string>> batch;
            std::vector<Task<void>> waits;
            for (size_t i = batchStart; i < batchEnd; ++i) {
                const std::string& text = locations[i].ToString();
                // A path such as "Assets/Scenes/Home" contains "Scenes/" and is skipped; scenes
                // are not loaded as assets here.
                if (text.empty() || text.find("Scenes/") != std::string::npos) continue;
                auto [ok, existing] = IsAssetAlreadyLoaded(text);
                // An entry that may not be released stays in place and is not loaded again. One
                // that may be released is loaded anew and replaced after the batch.
                if (!ok && existing) continue;
                auto loadStart = std::chrono::steady_clock::now();
                AsyncOperation op = Content().LoadUntyped(text);
                op.OnCompleted([text, loadStart] {
                    Logger::LogWarning(
                        loom::Format(
                            "LoadAddressables Optimization - Checking: Loaded asset {0} in {1} Seconds", text,
                            SecondsSince(loadStart)),
                        kCategory);
                });
                waits.push_back(op.Wait());
                batch.emplace_back(op, text);
            }
            auto all = loom::WhenAll(std::move(waits));
            co_await all;
            if (!*alive) co_return std::nullopt;
            for (auto& [op, text] : batch) {
                loom::content::Asset* asset = op.AssetResult();
                // The list is searched again here because it may have changed while the batch was
                // loading. The older entry goes after the new load has finished, not before.
                RemoveOldHandle(text);
                _loadedAddressablesHandles.emplace_back(std::make_shared<HandleData>(text, op),
                                                        isAllowedAutoRelease);
                out.push_back(asset);
            }
        }
        result = std::move(out);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    SetPriority(LoadingPriority::Normal);
    if (!failure.empty()) {
        Logger::LogError("AddressablesManager - LoadAssetsAsync Error: " + failure, kCategory);
        co_return std::nullopt;
    }
    Logger::Log(
        loom::Format("LoadAddressables Optimization: Load assets uses: {0} Seconds", SecondsSince(started)),
        kCategory);
    co_return result;
}

// Loads the common bundle and then the common interface bundle, one after the other. True says
// that no exception reached this method; the results of the two loads are not examined.
Task<bool> AddressablesManager::LateCommonBundleInit() {
    try {
        auto commonLocations = GetLocationByLabels({"CommonBundle"});
        auto locations = co_await commonLocations;
        auto common = LoadAssetsAsync<loom::content::Asset>(locations, false);
        co_await common;
        auto fairyLocations = GetLocationByLabels({"CommonFairy"});
        auto fairy = co_await fairyLocations;
        auto fairyLoad = LoadAssetsAsync<loom::content::Asset>(fairy, false);
        co_await fairyLoad;
        Logger::Log("LoadAddressables - LateCommonBundleInit Completed!", kCategory);
        co_return true;
    } catch (const std::exception& e) {
        Logger::LogError(std::string("AddressablesManager.LateCommonBundleInit: ") + e.what(), kCategory);
        co_return false;
    }
}

// Runs on the release event. The interface assets are unloaded separately because they are kept
// apart from the handle list.
void AddressablesManager::ReleaseAllHandles() {
    FairyGUIAddressablesManager::UnloadFairyAssets();
    if (!_loadedAddressablesHandles.empty()) ReleaseAddressablesHandles();
}

void AddressablesManager::ReleaseAddressablesHandles() {
    // The entries to release are gathered first, since erasing from the list while walking through
    // it would invalidate the loop. With the flags true, false, true, the first and third are
    // released and the second stays for the next scene.
    std::vector<std::shared_ptr<HandleData>> releasable;
    for (auto& [handle, flag] : _loadedAddressablesHandles) {
        if (flag) releasable.push_back(handle);
    }
    for (auto& handle : releasable) {
        // Taken out of the list before the release, for the same reason as in RemoveOldHandle.
        std::erase_if(_loadedAddressablesHandles, [&](auto& e) { return e.first == handle; });
        Release(handle->Handle);
    }
}

// ---- sprite atlases

void AddressablesManager::OnSpriteAtlasRequested(const std::string& name,
                                                 loom::content::SpriteAtlasManager::Callback callback) {
    Logger::LogWarning("AddressablesManager.OnSpriteAtlasRequested: queued the request for " + name,
                       kCategory);
    // Keeps one waiting request per atlas name. A newer request takes the place of the older one,
    // whose callback is answered with null so that it is not left without a reply.
    auto it = std::find_if(_spriteAtlasRequestingList.begin(), _spriteAtlasRequestingList.end(),
                           [&](auto& e) { return e.first == name; });
    if (it != _spriteAtlasRequestingList.end()) {
        // The list is updated before the older callback runs, so a callback that asks for the same
        // atlas again finds the new state.
        auto previous = std::move(it->second);
        it->second = std::move(callback);
        if (previous) previous(nullptr);
    } else {
        _spriteAtlasRequestingList.emplace_back(name, std::move(callback));
    }
    // If the scene's content is already in, the event that answers requests may have passed, so
    // the queue is worked through now. Otherwise the request waits for OnPlayerLoadedAddressables.
    if (ChangeSceneManager::IsCurrentSceneAssetsLoaded()) {
        Logger::LogWarning(
            "AddressablesManager.OnSpriteAtlasRequested: the scene's content is loaded; answering " + name,
            kCategory);
        AnswerPendingAtlasRequests();
    }
}

void AddressablesManager::OnPlayerLoadedAddressables() {
    AnswerPendingAtlasRequests();
}

void AddressablesManager::AnswerPendingAtlasRequests() {
    if (_spriteAtlasRequestingList.empty()) return;
    std::set<std::string> answered;
    // Works on a copy because a callback may queue another request, which would change the list
    // during the loop.
    auto pending = _spriteAtlasRequestingList;
    for (auto& [name, callback] : pending) {
        for (auto& [handle, flag] : _loadedAddressablesHandles) {
            // The cast gives null for an asset of another type and for an operation without an
            // asset, so both are skipped.
            auto* atlas = dynamic_cast<loom::content::SpriteAtlas*>(handle->Handle.AssetResult());
            if (!atlas) continue;
            // Derives the atlas name from the location by cutting at the first dot and then
            // keeping what follows the last slash: "UI/Atlases/Icons.spriteatlas" becomes
            // "UI/Atlases/Icons" and then "Icons". The comparison with the requested name is
            // exact, including case.
            std::string derived = handle->_location;
            if (!derived.empty()) derived = derived.substr(0, derived.find('.'));
            if (auto slash = derived.rfind('/'); slash != std::string::npos)
                derived = derived.substr(slash + 1);
            Logger::Log("AddressablesManager: atlas " + derived + " for the request " + name, kCategory);
            if (derived == name) {
                Logger::Log("AddressablesManager: loaded the atlas " + name, kCategory);
                if (callback) callback(atlas);
                answered.insert(name);
            }
        }
    }
    // Requests without a matching atlas stay queued and are tried again at the next request or
    // content event.
    std::erase_if(_spriteAtlasRequestingList, [&](auto& e) { return answered.count(e.first) > 0; });
}

}  // namespace Quillmoor::MyAddressables
