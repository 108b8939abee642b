/*
 * Turns catalogs of addresses into loaded assets. Configure sets the sources, InitializeAsync
 * reads their catalogs into embedded_ and remote_, and the look-ups then hand out pointers into
 * those two members, with the server's entry winning. Downloads fetch missing bundles into cache
 * files named by hash; loads fetch what is missing by the same route, read the text of an asset
 * from its bundle or from the embedded folder, and count references per key until Release gives
 * them back. Work that waits runs in coroutines that keep a copy of alive_ and test it after each
 * wait, because the system may be destroyed meanwhile. Pointers into a catalog must not be kept
 * across a wait, since an update or Configure replaces the catalog.
 */
#include "platform/content/ContentSystem.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/content/BundleFiles.h"
#include "platform/content/Downloader.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"

namespace loom::content {

namespace fs = std::filesystem;

namespace {
// One value for the whole process, shared by every ContentSystem including those of separate
// devices; atomic, so it can be read and set from different threads.
std::atomic<LoadingPriority> g_priority{LoadingPriority::Normal};

// Wraps the exception without throwing it, so plain methods and coroutines can hand a failure to
// OperationState::Fail in the same form that the catch block of RunLoad passes on.
std::exception_ptr Error(ContentErrorKind kind, const std::string& message) {
    return std::make_exception_ptr(ContentException(kind, message));
}

std::shared_ptr<OperationState> NewState(std::string debugName) {
    auto s = std::make_shared<OperationState>();
    s->debugName = std::move(debugName);
    return s;
}

// The raw tick count of the file clock, or -1 when the time cannot be read. It is good for testing
// whether a file changed, not for showing a date; IsCached compares it with the count noted at the
// last check.
int64_t ModificationTime(const std::string& path) {
    std::error_code ec;
    auto t = fs::last_write_time(path, ec);
    return ec ? -1 : static_cast<int64_t>(t.time_since_epoch().count());
}

// The same name serves in the embedded folder, on the server and in the cache folder. ClearCache
// skips it by this name, which is how the kept catalog survives.
const char* kCatalogFile = "catalog.json";

using BundleJob = std::tuple<BundleInfo, std::string, std::string>;
Task<std::pair<ContentErrorKind, std::string>> DownloadBundles(
    std::vector<BundleJob> jobs, std::string folder, std::shared_ptr<std::atomic<int64_t>> received);
}  // namespace

ContentSystem::ContentSystem() = default;

// Coroutines still waiting hold their own copy of the shared flag. Setting it to false makes them
// return at their next test instead of touching members that are gone.
ContentSystem::~ContentSystem() {
    *alive_ = false;
    // Another system may have been installed since; its registration has to stay.
    if (AssetResolver::Current() == this) AssetResolver::SetCurrent(nullptr);
}

ContentSystem& ContentSystem::Instance() {
    // A device of its own has its own content, as its own process would:
    // the assets it loads are its objects, found through its resolver, and
    // its loads complete in its frames.
    if (Engine* engine = Engine::CurrentOrNull(); engine && engine->separateDevice()) {
        struct DeviceContent {
            ContentSystem system;
            bool installed = false;
        };
        static DeviceLocal<DeviceContent> devices;
        DeviceContent& own = *devices;
        // The resolver is installed at the device's first use and not on later calls, so asking
        // for the instance again does not displace a resolver set in between.
        if (!own.installed) {
            own.system.InstallResolver();
            own.installed = true;
        }
        return own.system;
    }
    static ContentSystem system;
    // The initialiser of a local static runs once, at the first call that gets here. The system is
    // declared above it and so is already constructed when it becomes the resolver.
    static bool installed = [] {
        system.InstallResolver();
        return true;
    }();
    (void)installed;
    return system;
}

void ContentSystem::InstallResolver() {
    AssetResolver::SetCurrent(this);
}

void ContentSystem::Configure(ContentOptions options) {
    options_ = std::move(options);
    while (!options_.remoteUrl.empty() && options_.remoteUrl.back() == '/') options_.remoteUrl.pop_back();
    ForgetCatalogs();
}

// Drops all that was derived from the old options, including the cache checks, since the cache
// folder may be another one now. Loaded assets and downloads under way are left alone: handles
// still own the former, and the latter remove their own entries when they finish. InitializeAsync
// has to run again before the download calls work.
void ContentSystem::ForgetCatalogs() {
    embedded_.reset();
    remote_.reset();
    fetchedRemote_.reset();
    initialized_ = false;
    initializing_.reset();
    openBundles_.clear();
    verified_.clear();
}

// Worked out anew at each call, so a changed option takes effect at once; a download under way
// keeps the paths it was started with.
std::string ContentSystem::cacheFolder() const {
    if (!options_.cacheFolder.empty()) return options_.cacheFolder;
    return (fs::path(Application::persistentDataPath()) / "ContentCache").string();
}

std::string ContentSystem::CachePathOf(const BundleInfo& bundle) const {
    // Named by the hash the catalog checked, never by a name from outside.
    return (fs::path(cacheFolder()) / (bundle.hash + ".bundle")).string();
}

std::string ContentSystem::BundleUrl(const BundleInfo& bundle) const {
    return options_.remoteUrl + "/" + bundle.file;
}

LoadingPriority ContentSystem::backgroundLoadingPriority() {
    return g_priority.load();
}
void ContentSystem::SetBackgroundLoadingPriority(LoadingPriority priority) {
    g_priority.store(priority);
}

namespace {
// The two failures are treated differently by DownloadBundles: FailsCheck earns another fetch,
// while CannotWrite ends the download at once, since fetching again would not help the disk.
enum class Stored { Yes, FailsCheck, CannotWrite };

// Not a coroutine itself: the worker job is built outside any co_await
// expression, so its captures live in a plain frame.
Task<Stored> StoreOnWorker(std::string body, BundleInfo bundle, std::string path, std::string folder) {
    return RunOnWorker([body = std::move(body), bundle = std::move(bundle), path = std::move(path),
                        folder = std::move(folder)] {
        std::error_code ec;
        // The error is not looked at here, because a folder that could not be made shows up below
        // as a file that cannot be written.
        fs::create_directories(folder, ec);
        std::string part = path + ".part";
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out.write(body.data(), static_cast<std::streamsize>(body.size()));
            // Closed before the test, so that buffered bytes are flushed and a full disk is seen
            // as a failed stream. The check below also needs the complete file on disk.
            out.close();
            if (!out) {
                fs::remove(part, ec);
                return Stored::CannotWrite;
            }
        }
        // The check reads the file back instead of hashing the body in memory, so it covers damage
        // in the transfer and in the writing alike.
        if (!FileMatches(part, bundle.size, bundle.hash)) {
            fs::remove(part, ec);
            return Stored::FailsCheck;
        }
        // The temporary file lies in the same folder as its target, so this is a plain rename on
        // one volume. Until it happens nothing stands under the cache name, and IsCached cannot
        // take a half-written file for a bundle.
        fs::rename(part, path, ec);
        if (ec) {
            fs::remove(part, ec);
            return Stored::CannotWrite;
        }
        return Stored::Yes;
    });
}

// Each bundle is fetched, written to a temporary file, checked, and only then
// moved to its cache name; a bundle that fails the check is fetched once more
// before the download fails. Progress counts the bundles stored so far.
Task<std::pair<ContentErrorKind, std::string>> DownloadBundles(
    std::vector<BundleJob> jobs, std::string folder, std::shared_ptr<std::atomic<int64_t>> received) {
    for (auto& job : jobs) {
        const BundleInfo& bundle = std::get<0>(job);
        const std::string& url = std::get<1>(job);
        bool done = false;
        // At most two passes, and the second is reached just after a failed check: a failed fetch
        // or a failed write returns from inside the loop.
        for (int attempt = 0; attempt < 2 && !done; ++attempt) {
            auto fetching = Fetch(url, kBundleTimeout);
            FetchResult r = co_await fetching;
            if (!r.ok) {
                co_return std::pair{
                    ContentErrorKind::RemoteProviderFailure,
                    "the bundle '" + bundle.name + "' cannot be downloaded: " + r.error + ", URL:" + url};
            }
            auto storing = StoreOnWorker(std::move(r.body), bundle, std::get<2>(job), folder);
            Stored stored = co_await storing;
            if (stored == Stored::CannotWrite) {
                co_return std::pair{ContentErrorKind::Storage,
                                    "the bundle '" + bundle.name + "' cannot be stored"};
            }
            if (stored == Stored::Yes) {
                // Counted after the file has its cache name, so a rejected first attempt adds
                // nothing. With bundles of 100 and 50 bytes the counter goes from 0 to 100 to 150.
                received->fetch_add(bundle.size);
                done = true;
            }
        }
        if (!done) {
            co_return std::pair{
                ContentErrorKind::InvalidBundle,
                "the bundle '" + bundle.name + "' from the server fails its size or hash check"};
        }
    }
    // An empty message is the sign of success; RunDownload looks at the kind only when there is a
    // message.
    co_return std::pair{ContentErrorKind::Storage, std::string{}};
}
}  // namespace

// ---- initialisation and catalogs

Operation<bool> ContentSystem::InitializeAsync() {
    // A running or successful operation is shared with later callers. One that is done while
    // initialized_ is still false has failed, and then a new attempt starts, so the caller can
    // simply call again once the server is back.
    if (initializing_ && (!initializing_->done || initialized_)) return Operation<bool>(initializing_);
    auto state = NewState("InitializationOperation");
    initializing_ = state;
    RunInitialize(state);
    return Operation<bool>(state);
}

Task<void> ContentSystem::RunInitialize(std::shared_ptr<OperationState> state) {
    // A copy of the pointer, not a use of the member: after a wait the system may no longer exist,
    // and the flag has to be readable even then.
    auto alive = alive_;
    std::string problem;
    if (!options_.embeddedFolder.empty()) {
        std::string path = (fs::path(options_.embeddedFolder) / kCatalogFile).string();
        auto text = ReadWholeFile(path);
        std::string error;
        if (!text) {
            problem = "the embedded catalog '" + path + "' cannot be read";
        } else if (auto c = Catalog::Parse(*text, "embedded", &error)) {
            embedded_ = std::move(*c);
        } else {
            problem = "the embedded catalog '" + path + "' is refused: " + error;
        }
    }
    // Storage is the kind for a problem with the embedded catalog; the server branch changes it
    // when no remote catalog can be had.
    ContentErrorKind kind = ContentErrorKind::Storage;
    // A problem with the embedded catalog already decides the outcome, so the server is not asked
    // in that case.
    if (problem.empty() && !options_.remoteUrl.empty()) {
        std::string url = options_.remoteUrl + "/" + kCatalogFile;
        auto fetching = Fetch(url);
        auto fetched = co_await fetching;
        if (!*alive) co_return;
        std::string cachePath = (fs::path(cacheFolder()) / kCatalogFile).string();
        std::string error;
        std::optional<Catalog> parsed;
        if (fetched.ok) {
            parsed = Catalog::Parse(fetched.body, "remote", &error);
            if (parsed) {
                // Written only once the text has parsed, so a catalog that is refused cannot
                // replace the good copy kept for a run without a connection.
                WriteFileAtomically(cachePath, fetched.body);
            } else {
                Log::Warning("ContentSystem: the server's catalog is refused: " + error);
            }
        }
        // Reached both when the server did not answer and when its catalog was refused; in either
        // case the copy from an earlier run will do.
        if (!parsed) {
            if (auto kept = ReadWholeFile(cachePath)) parsed = Catalog::Parse(*kept, "remote", &error);
        }
        if (parsed) {
            remote_ = std::move(*parsed);
        } else {
            kind = ContentErrorKind::RemoteProviderFailure;
            problem = "no catalog from the content server (" +
                      (fetched.ok ? error : fetched.error + ", URL:" + url) +
                      ") and none kept from an earlier run";
        }
    }
    if (!problem.empty()) {
        Log::Error("ContentSystem.Initialize: " + problem);
        state->Fail(Error(kind, problem));
        co_return;
    }
    // Set before the operation completes, so whoever is waiting for it can ask for sizes and
    // downloads straight away.
    initialized_ = true;
    state->Succeed(true);
}

Operation<std::vector<std::string>> ContentSystem::CheckForCatalogUpdates() {
    auto state = NewState("CheckCatalogsOperation");
    // Without a server, or without a remote catalog to compare with, the answer is an empty list
    // and no request is sent.
    if (options_.remoteUrl.empty() || !remote_) {
        state->Succeed(std::vector<std::string>{});
        return Operation<std::vector<std::string>>(state);
    }
    auto alive = alive_;
    std::string url = options_.remoteUrl + "/" + kCatalogFile;
    // Taken before the wait and passed on as text, so the comparison does not depend on remote_
    // still being the same catalog later. Both sides go through ToJson; the bytes served are not
    // compared directly.
    std::string current = remote_->ToJson();
    // The lambda captures nothing and gets everything as parameters. Parameters are copied into
    // the coroutine's frame, while captures would live in the closure object, which is gone at the
    // end of this statement although the coroutine may still be waiting.
    [](ContentSystem* self, std::string url, std::string current, std::shared_ptr<OperationState> state,
       std::shared_ptr<bool> alive) -> Task<void> {
        auto fetching = Fetch(url);
        auto fetched = co_await fetching;
        if (!*alive) co_return;
        if (!fetched.ok) {
            state->Fail(Error(ContentErrorKind::RemoteProviderFailure,
                              "the content server cannot be reached: " + fetched.error + ", URL:" + url));
            co_return;
        }
        std::string error;
        auto parsed = Catalog::Parse(fetched.body, "remote", &error);
        if (!parsed) {
            state->Fail(Error(ContentErrorKind::InvalidBundle, "the server's catalog is refused: " + error));
            co_return;
        }
        std::vector<std::string> ids;
        if (parsed->ToJson() != current) {
            // The text is put aside as it was fetched and remote_ stays in use. UpdateCatalogs
            // parses this text again and writes it to the cache folder.
            self->fetchedRemote_ = fetched.body;
            ids.push_back("remote");
        }
        state->Succeed(std::move(ids));
    }(this, url, current, state, alive);
    return Operation<std::vector<std::string>>(state);
}

// Works on the text that CheckForCatalogUpdates put aside and sends no request itself. Without
// such a text, or with other ids than "remote", nothing changes and the operation succeeds with an
// empty list. An id given twice counts once, because the text is dropped after the first use.
Operation<std::vector<std::string>> ContentSystem::UpdateCatalogs(std::vector<std::string> catalogIds,
                                                                  bool autoCleanBundleCache) {
    auto state = NewState("UpdateCatalogsOperation");
    std::vector<std::string> updated;
    for (auto& id : catalogIds) {
        if (id != "remote" || !fetchedRemote_) continue;
        std::string error;
        auto parsed = Catalog::Parse(*fetchedRemote_, "remote", &error);
        if (!parsed) continue;
        // From here on pointers into the former remote catalog are invalid. Assets already loaded
        // are not replaced: Acquire goes on returning the object under the key until its last
        // reference is released.
        remote_ = std::move(*parsed);
        WriteFileAtomically((fs::path(cacheFolder()) / kCatalogFile).string(), *fetchedRemote_);
        fetchedRemote_.reset();
        updated.push_back(id);
    }
    if (autoCleanBundleCache && !updated.empty()) {
        std::set<std::string> keep;
        if (remote_) {
            // Compared by hash, so a bundle whose content is unchanged keeps its file even if the
            // new catalog gives it another name.
            for (auto& b : remote_->bundles) keep.insert(b.hash + ".bundle");
        }
        std::error_code ec;
        // With an error code the iterator becomes the end iterator when the folder cannot be
        // opened, so a missing cache folder just means no passes.
        for (auto& f : fs::directory_iterator(cacheFolder(), ec)) {
            std::string name = f.path().filename().string();
            // ".bundle" has 7 characters, so the size test asks for something in front of it. A
            // temporary file such as "abc.bundle.part" does not end that way and is left to the
            // download that is writing it.
            if (name.size() > 7 && name.ends_with(".bundle") && !keep.count(name)) fs::remove(f.path(), ec);
        }
    }
    state->Succeed(std::move(updated));
    return Operation<std::vector<std::string>>(state);
}

std::vector<ResourceLocator> ContentSystem::ResourceLocators() const {
    std::vector<ResourceLocator> out;
    for (const auto* c : {embedded_ ? &*embedded_ : nullptr, remote_ ? &*remote_ : nullptr}) {
        if (!c) continue;
        ResourceLocator l{c->id, {}};
        // One set for addresses and labels together, so each key is listed once, where it first
        // appears: entries "a" and "b", both labelled "x", give a, x, b.
        std::set<std::string> seen;
        for (auto& e : c->entries) {
            if (seen.insert(e.key).second) l.keys.push_back(e.key);
            for (auto& label : e.labels) {
                if (seen.insert(label).second) l.keys.push_back(label);
            }
        }
        out.push_back(std::move(l));
    }
    return out;
}

// ---- look-ups

std::optional<ContentSystem::Resolved> ContentSystem::Find(std::string_view address) const {
    // The server's catalog is asked first, which is what makes its entry win over an embedded one
    // with the same address. The result points into the catalog and lasts only as long as that
    // catalog stays in use.
    if (remote_) {
        if (auto* e = remote_->Find(address)) return Resolved{e, &*remote_};
    }
    if (embedded_) {
        if (auto* e = embedded_->Find(address)) return Resolved{e, &*embedded_};
    }
    return std::nullopt;
}

// Collects the entries whose address or label is the key, embedded ones first. An embedded entry
// is hidden whenever the server has the same address, even if the server's entry lacks the label:
// with an embedded "hero" labelled "ui" and a remote "hero" without it, "ui" does not find "hero"
// at all.
std::vector<ContentSystem::Resolved> ContentSystem::EntriesUnder(std::string_view key) const {
    std::vector<Resolved> out;
    auto add = [&](const Catalog& c, bool shadowedByRemote) {
        for (auto& e : c.entries) {
            if (e.key != key && !e.HasLabel(key)) continue;
            if (shadowedByRemote && remote_ && remote_->Find(e.key)) continue;
            out.push_back({&e, &c});
        }
    };
    if (embedded_) add(*embedded_, true);
    if (remote_) add(*remote_, false);
    return out;
}

// Walks the entries under the key and their dependencies with a stack. The visited set ends the
// walk when dependencies form a circle. Entries without a bundle add nothing themselves, but their
// dependencies are still followed. A dependency that no catalog knows is passed over here; RunLoad
// is where it becomes an error. The pointers lead into the catalogs, so callers that wait must
// copy the infos.
std::vector<const BundleInfo*> ContentSystem::BundlesFor(std::string_view key) const {
    std::vector<const BundleInfo*> out;
    std::set<std::string> visited;
    std::vector<Resolved> pending = EntriesUnder(key);
    while (!pending.empty()) {
        Resolved r = pending.back();
        pending.pop_back();
        if (!visited.insert(r.entry->key).second) continue;
        if (!r.entry->bundle.empty()) {
            const BundleInfo* b = r.catalog->FindBundle(r.entry->bundle);
            if (b && std::find(out.begin(), out.end(), b) == out.end()) out.push_back(b);
        }
        for (auto& d : r.entry->dependencies) {
            if (auto dep = Find(d)) pending.push_back(*dep);
        }
    }
    return out;
}

// Hashing a bundle is costly, so a file that passed is remembered with its size and modification
// time, and is hashed again only when one of them differs. The record lives in memory, so the
// first question after a start reads the file. The call can change the disk: a file that fails the
// check is deleted and counts as missing from then on.
bool ContentSystem::IsCached(const BundleInfo& bundle) {
    std::string path = CachePathOf(bundle);
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) {
        verified_.erase(bundle.hash);
        return false;
    }
    std::pair<int64_t, int64_t> stamp{static_cast<int64_t>(size), ModificationTime(path)};
    auto it = verified_.find(bundle.hash);
    if (it != verified_.end() && it->second == stamp) return true;
    if (!FileMatches(path, bundle.size, bundle.hash)) {
        Log::Warning("ContentSystem: the cached bundle '" + bundle.name +
                     "' fails its size or hash check; it is deleted and will be downloaded again");
        fs::remove(path, ec);
        verified_.erase(bundle.hash);
        // The parsed document goes with the file, so that the next load reads the newly downloaded
        // bundle.
        openBundles_.erase(bundle.hash);
        return false;
    }
    verified_[bundle.hash] = stamp;
    return true;
}

Operation<std::vector<ResourceLocation>> ContentSystem::LoadResourceLocationsAsync(std::string_view key) {
    return LoadResourceLocationsAsync(std::vector<std::string>{std::string(key)}, MergeMode::Union);
}

Operation<std::vector<ResourceLocation>> ContentSystem::LoadResourceLocationsAsync(
    const std::vector<std::string>& keys, MergeMode mode) {
    auto state = NewState("LoadResourceLocationsOperation");
    std::vector<ResourceLocation> out;
    // Nothing here asks whether initialisation has run: without catalogs there are no entries, and
    // the result is an empty list.
    if (mode == MergeMode::Union) {
        for (auto& k : keys) {
            for (auto& r : EntriesUnder(k)) out.push_back({r.entry->key, r.entry->type, r.catalog->id});
        }
    } else if (!keys.empty()) {
        for (auto& r : EntriesUnder(keys.front())) {
            // The entries under the first key are the candidates, and the remaining keys are
            // tested against each: for "ui" and "level1", an entry stays if "level1" is its
            // address or one of its labels. With a single key the range is empty and every
            // candidate stays. The branch above has ruled out an empty list, for which begin() + 1
            // would be invalid.
            bool all = std::all_of(keys.begin() + 1, keys.end(), [&](const std::string& k) {
                return r.entry->key == k || r.entry->HasLabel(k);
            });
            if (all) out.push_back({r.entry->key, r.entry->type, r.catalog->id});
        }
    }
    state->Succeed(std::move(out));
    return Operation<std::vector<ResourceLocation>>(state);
}

// ---- sizes and downloads

Operation<int64_t> ContentSystem::GetDownloadSizeAsync(std::string_view key) {
    auto state = NewState("GetDownloadSizeOperation");
    // Asked first, so that a call made too early is told so and not that its key is unknown.
    if (!initialized_) {
        state->Fail(Error(ContentErrorKind::NotInitialized, "the content system is not initialized"));
    } else if (EntriesUnder(key).empty()) {
        state->Fail(
            Error(ContentErrorKind::InvalidKey, "no catalog knows the key '" + std::string(key) + "'"));
    } else {
        int64_t size = 0;
        for (auto* b : BundlesFor(key)) {
            // Assets from the embedded folder have no bundle and add nothing. With one bundle of
            // 100 bytes in the cache and one of 50 missing, the answer is 50.
            if (!IsCached(*b)) size += b->size;
        }
        state->Succeed(size);
    }
    return Operation<int64_t>(state);
}

AsyncOperation ContentSystem::DownloadDependenciesAsync(std::string_view key) {
    auto state = NewState("DownloadDependenciesOperation(" + std::string(key) + ")");
    if (!initialized_) {
        state->Fail(Error(ContentErrorKind::NotInitialized, "the content system is not initialized"));
        return AsyncOperation(state);
    }
    if (EntriesUnder(key).empty()) {
        state->Fail(
            Error(ContentErrorKind::InvalidKey, "no catalog knows the key '" + std::string(key) + "'"));
        return AsyncOperation(state);
    }
    // Copies instead of the pointers from BundlesFor, because the catalog they point into may be
    // replaced while the download runs.
    std::vector<BundleInfo> missing;
    int64_t total = 0;
    for (auto* b : BundlesFor(key)) {
        if (!IsCached(*b)) {
            missing.push_back(*b);
            total += b->size;
        }
    }
    auto received = std::make_shared<std::atomic<int64_t>>(0);
    // The status function shares ownership of the counter, so it can be asked after the download
    // coroutine has ended. The total is fixed at the start, and the minimum keeps the reported
    // bytes from exceeding it.
    state->downloadStatus = [received, total] {
        return DownloadStatus{total, std::min(total, received->load()), false};
    };
    RunDownload(std::move(missing), state, received);
    return AsyncOperation(state);
}

Task<void> ContentSystem::RunDownload(std::vector<BundleInfo> bundles, std::shared_ptr<OperationState> state,
                                      std::shared_ptr<std::atomic<int64_t>> received) {
    auto alive = alive_;
    // A bundle another request is already fetching is waited for, never
    // fetched twice at once into the same file.
    std::vector<BundleInfo> own;
    // Bundles fetched by one request share one operation state, so the same state can turn up for
    // several hashes; it is listed once and waited for once.
    std::vector<std::shared_ptr<OperationState>> others;
    for (auto& b : bundles) {
        auto it = inflight_.find(b.hash);
        if (it != inflight_.end()) {
            if (std::find(others.begin(), others.end(), it->second) == others.end())
                others.push_back(it->second);
        } else if (std::none_of(own.begin(), own.end(),
                                [&](const BundleInfo& o) { return o.hash == b.hash; })) {
            own.push_back(b);
        }
    }
    std::exception_ptr failure;
    // When nothing is missing both lists are empty, and the operation succeeds below without a
    // wait.
    if (!own.empty()) {
        auto mine = NewState("bundle download");
        // Registered before the first wait, so a request made meanwhile finds these hashes. One
        // state stands for the whole batch: if this request fetches A and B and another needs B
        // and C, the other fetches C itself and waits for A and B together.
        for (auto& b : own) inflight_[b.hash] = mine;
        std::vector<BundleJob> jobs;
        // URLs and cache paths are fixed now, so a call to Configure during the download does not
        // change where the remaining bundles come from or go to.
        for (auto& b : own) jobs.emplace_back(b, BundleUrl(b), CachePathOf(b));
        auto downloading = DownloadBundles(std::move(jobs), cacheFolder(), received);
        auto outcome = co_await downloading;
        if (!*alive) co_return;
        // The entries are removed before the shared state completes, so a waiting caller that
        // tries again after a failure starts a new download instead of finding the finished one.
        for (auto& b : own) {
            auto it = inflight_.find(b.hash);
            if (it != inflight_.end() && it->second == mine) inflight_.erase(it);
        }
        if (!outcome.second.empty()) {
            failure = Error(outcome.first, outcome.second);
            mine->Fail(failure);
        } else {
            mine->Succeed(true);
        }
    }
    for (auto& other : others) {
        auto waiting = AsyncOperation(other).Wait();
        co_await waiting;
        if (!*alive) co_return;
        // The first failure is the one reported, with this request's own before those of others.
        // The loop still waits for the rest, so the operation does not complete while a bundle it
        // needs is being fetched.
        if (!failure && other->status != OperationStatus::Succeeded) failure = other->error;
    }
    if (failure) {
        state->Fail(failure);
    } else {
        state->Succeed(true);
    }
}

// Follows dependencies too, so a bundle that other keys share is deleted along with the rest.
// Assets already loaded stay in memory. Parsed documents may stay as well, since ReadAssetText
// asks IsCached before it uses one.
Operation<bool> ContentSystem::ClearDependencyCacheAsync(const std::vector<std::string>& keys) {
    auto state = NewState("ClearDependencyCacheOperation");
    std::error_code ec;
    for (auto& k : keys) {
        for (auto* b : BundlesFor(k)) {
            fs::remove(CachePathOf(*b), ec);
            verified_.erase(b->hash);
        }
    }
    state->Succeed(true);
    return Operation<bool>(state);
}

// Goes on after an entry that cannot be deleted and reports it through the result. Leftover
// temporary files are removed too. If the cache folder does not exist the loop has no passes and
// the result is true.
bool ContentSystem::ClearCache() {
    std::error_code ec;
    bool ok = true;
    for (auto& f : fs::directory_iterator(cacheFolder(), ec)) {
        std::string name = f.path().filename().string();
        if (name == kCatalogFile) continue;
        std::error_code rec;
        fs::remove_all(f.path(), rec);
        if (rec) ok = false;
    }
    verified_.clear();
    openBundles_.clear();
    return ok;
}

// ---- loads

std::string ContentSystem::ReadAssetText(const Resolved& r) {
    // An entry without a bundle is a file of the embedded folder; it is read directly and has no
    // hash to be checked against.
    if (r.entry->bundle.empty()) {
        std::string path = (fs::path(options_.embeddedFolder) / r.entry->file).string();
        auto text = ReadWholeFile(path);
        if (!text) {
            throw ContentException(ContentErrorKind::Storage, "the asset file '" + r.entry->file + "' of '" +
                                                                  r.entry->key + "' cannot be read");
        }
        return *text;
    }
    const BundleInfo* b = r.catalog->FindBundle(r.entry->bundle);
    auto open = openBundles_.find(b->hash);
    // A parsed document is used only while its cache file still passes IsCached. If the file was
    // deleted or changed since, the bundle is read again or reported as not downloaded.
    if (open == openBundles_.end() || !IsCached(*b)) {
        if (!IsCached(*b)) {
            throw ContentException(
                ContentErrorKind::RemoteProviderFailure,
                "the bundle '" + b->name + "' of '" + r.entry->key + "' is not downloaded");
        }
        auto text = ReadWholeFile(CachePathOf(*b));
        // Checked again on the bytes read, so a file changed since its check
        // is never loaded.
        if (!text || static_cast<int64_t>(text->size()) != b->size || Sha256Hex(*text) != b->hash) {
            std::error_code ec;
            fs::remove(CachePathOf(*b), ec);
            verified_.erase(b->hash);
            throw ContentException(ContentErrorKind::InvalidBundle,
                                   "the bundle '" + b->name + "' fails its size or hash check");
        }
        // With these arguments the parser returns a discarded value instead of throwing, so
        // malformed text is reported as InvalidBundle like the other shape errors.
        auto doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("assets") || !doc["assets"].is_object()) {
            throw ContentException(ContentErrorKind::InvalidBundle,
                                   "the bundle '" + b->name + "' is malformed");
        }
        auto assets = std::make_shared<std::map<std::string, std::string>>();
        for (auto& [k, v] : doc["assets"].items()) {
            // A value that is not a string is left out here and surfaces further down, when its
            // address is asked for, as an asset the bundle does not hold.
            if (v.is_string()) (*assets)[k] = v.get<std::string>();
        }
        // Replaces a document already stored under this hash, which happens when the file had to
        // be read again.
        open = openBundles_.insert_or_assign(b->hash, assets).first;
    }
    auto it = open->second->find(r.entry->key);
    if (it == open->second->end()) {
        throw ContentException(ContentErrorKind::InvalidBundle,
                               "the bundle '" + b->name + "' does not hold '" + r.entry->key + "'");
    }
    return it->second;
}

// Returns the one object of the key and adds a reference, creating it at the first call. Each
// successful call must be matched by one ReleaseKey.
Asset* ContentSystem::Acquire(const Resolved& r) {
    auto it = loaded_.find(r.entry->key);
    if (it != loaded_.end()) {
        ++it->second.references;
        return it->second.asset.get();
    }
    // Reading and creating can throw, and both come before the entry in loaded_ is made, so a
    // failed load leaves no empty entry or stray count behind.
    std::string text = ReadAssetText(r);
    std::unique_ptr<Asset> asset = AssetTypes::Instance().Create(r.entry->type, r.entry->key, text);
    asset->key_ = r.entry->key;
    // A name given in the asset's own data is kept; the name from the asset is filled in only
    // where that is empty.
    if (auto* data = dynamic_cast<DataAsset*>(asset.get()); data && data->assetName.empty()) {
        data->assetName = asset->name();
    }
    if (auto* atlas = dynamic_cast<SpriteAtlas*>(asset.get())) atlas->atlasName = asset->name();
    // Taken before the move, which leaves the local pointer empty.
    Asset* raw = asset.get();
    loaded_[r.entry->key] = Loaded{std::move(asset), 1};
    return raw;
}

// With two references the first call lowers the count to 1 and returns; the second brings it to 0
// and destroys the asset. A key that is not loaded is ignored.
void ContentSystem::ReleaseKey(const std::string& key) {
    auto it = loaded_.find(key);
    if (it == loaded_.end()) return;
    if (--it->second.references > 0) return;
    // The registry entry is removed while the asset still exists, because its name is read from
    // the asset.
    if (auto* t = dynamic_cast<TemplateAsset*>(it->second.asset.get())) {
        TemplateRegistry::Instance().Remove(t->templateName);
    }
    loaded_.erase(it);
}

AsyncOperation ContentSystem::LoadUntyped(std::string_view key, std::type_index type) {
    auto state = NewState(std::string(key));
    RunLoad(std::string(key), type, state);
    return AsyncOperation(state);
}

Task<void> ContentSystem::RunLoad(std::string key, std::type_index type,
                                  std::shared_ptr<OperationState> state) {
    auto alive = alive_;
    auto resolved = Find(key);
    if (!resolved) {
        state->Fail(Error(ContentErrorKind::InvalidKey, "no catalog knows the key '" + key + "'"));
        co_return;
    }
    // Bundles not on the device yet are downloaded first.
    std::vector<BundleInfo> missing;
    for (auto* b : BundlesFor(key)) {
        if (!IsCached(*b)) missing.push_back(*b);
    }
    if (!missing.empty()) {
        auto download = NewState("download for " + key);
        // Goes through RunDownload like an explicit download, so a bundle already on its way is
        // shared. The counter is a throwaway one: a load's operation reports no download bytes.
        RunDownload(std::move(missing), download, std::make_shared<std::atomic<int64_t>>(0));
        auto downloaded = AsyncOperation(download).Wait();
        co_await downloaded;
        if (!*alive) co_return;
        if (download->status != OperationStatus::Succeeded) {
            state->Fail(download->error);
            co_return;
        }
        // Looked up again because the catalog behind the earlier pointers may have been replaced
        // during the wait. No further wait follows, so this result can be used to the end.
        resolved = Find(key);
        if (!resolved) {
            state->Fail(Error(ContentErrorKind::InvalidKey, "no catalog knows the key '" + key + "'"));
            co_return;
        }
    }
    // Declared outside the try block, so the catch block can give back what had been taken before
    // the failure.
    std::vector<std::string> acquired;
    try {
        // Dependencies first, so references inside the asset resolve.
        std::vector<std::string> order;
        // Starts with the key itself, so a dependency that leads back to the asset does not load
        // it as its own dependency.
        std::set<std::string> seen{key};
        std::vector<std::string> pending = resolved->entry->dependencies;
        while (!pending.empty()) {
            std::string d = pending.back();
            pending.pop_back();
            if (!seen.insert(d).second) continue;
            auto dep = Find(d);
            if (!dep)
                throw ContentException(ContentErrorKind::InvalidKey,
                                       "the dependency '" + d + "' of '" + key + "' is unknown");
            order.push_back(d);
            for (auto& dd : dep->entry->dependencies) pending.push_back(dd);
        }
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            Acquire(*Find(*it));
            // Noted only after Acquire has returned, so the list names exactly the references this
            // load holds. Every dependency is counted too, which keeps it loaded as long as this
            // handle.
            acquired.push_back(*it);
        }
        Asset* asset = Acquire(*resolved);
        acquired.push_back(key);
        // The type can be tested only on the finished object. A mismatch takes the same way out as
        // any other failure, so the asset and its dependencies are released again.
        if (!AssetTypes::Instance().Cast(asset, type)) {
            throw ContentException(
                ContentErrorKind::InvalidKey,
                "the asset '" + key + "' is a " + resolved->entry->type + ", not the type asked for");
        }
        // Set before the operation succeeds, so a caller that releases the handle on completion
        // finds it. The handle may outlive the system, whose end has already freed the assets; the
        // flag then turns the release into nothing.
        state->onRelease = [this, alive, acquired] {
            if (!*alive) return;
            for (auto& k : acquired) ReleaseKey(k);
        };
        state->Succeed(asset);
    } catch (...) {
        for (auto& k : acquired) ReleaseKey(k);
        state->Fail(std::current_exception());
    }
}

// Works in two steps: the catalog entry is loaded as a SceneAsset to learn the scene's name, then
// the engine's scene manager loads the scene. An address of another type fails in the first step,
// and its error is passed on.
Operation<Scene*> ContentSystem::LoadSceneAsync(std::string_view address, LoadSceneMode mode) {
    auto state = NewState("LoadSceneOperation(" + std::string(address) + ")");
    auto load = LoadAssetAsync<SceneAsset>(address);
    [](std::shared_ptr<OperationState> state, Operation<SceneAsset*> load, LoadSceneMode mode,
       ContentSystem* self, std::shared_ptr<bool> alive) -> Task<void> {
        auto loading = load.Wait();
        co_await loading;
        if (!*alive) co_return;
        if (load.Status() != OperationStatus::Succeeded) {
            state->Fail(load.OperationException());
            co_return;
        }
        // Copied before the release below, which may destroy the SceneAsset that holds it. Only
        // the name is needed from here on, so the scene's operation keeps no asset reference.
        std::string sceneName = load.Result()->sceneName;
        self->Release(load);
        Engine* engine = Engine::CurrentOrNull();
        if (!engine || !engine->scenes().HasScene(sceneName)) {
            state->Fail(
                Error(ContentErrorKind::InvalidKey, "the scene '" + sceneName + "' is not registered"));
            co_return;
        }
        auto sceneLoad = engine->scenes().LoadSceneAsync(sceneName, mode);
        Scene* scene = co_await sceneLoad;
        if (!*alive) co_return;
        if (!scene) {
            state->Fail(Error(ContentErrorKind::InvalidKey, "the scene '" + sceneName + "' failed to load"));
            co_return;
        }
        state->Succeed(scene);
    }(state, load, mode, this, alive_);
    return Operation<Scene*>(state);
}

void ContentSystem::Release(const AsyncOperation& operation) {
    if (!operation.IsValid()) return;
    auto& s = operation.state();
    s->released = true;
    // The function is moved out and the member cleared before the call, so a second release, even
    // one made from within the first, finds nothing to do and no reference is given back twice.
    if (auto release = std::move(s->onRelease)) {
        s->onRelease = nullptr;
        release();
    }
}

// Adds no reference: the pointer is good only while some handle keeps the asset loaded.
Asset* ContentSystem::FindLoaded(std::string_view key) const {
    auto it = loaded_.find(std::string(key));
    return it == loaded_.end() ? nullptr : it->second.asset.get();
}

int ContentSystem::ReferenceCount(std::string_view key) const {
    auto it = loaded_.find(std::string(key));
    return it == loaded_.end() ? 0 : it->second.references;
}

// Answers from the assets already loaded; it neither starts a load nor adds a reference, so the
// asset must be kept by a handle for as long as the result is used.
void* ContentSystem::Resolve(std::type_index type, std::string_view key) {
    return AssetTypes::Instance().Cast(FindLoaded(key), type);
}

}  // namespace loom::content
