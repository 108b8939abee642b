/*
 * Keeps the mission drops in step across the copy in memory, the cache file and the backend's
 * answer. A refresh takes the cache when its stamp is current and the file loads; otherwise it
 * fetches, stores in memory, saves, stamps and announces, in that order. The look-up reads only
 * memory, so it finds nothing until a refresh has filled it.
 */
#include "backend/facade/APIMap.h"

#include "backend/client/API.h"
#include "backend/facade/APIManager.h"
#include "backend/facade/SignedInFetch.h"
#include "backend/links/CoreLink.h"
#include "backend/player/GameDataLastUpdate.h"
#include "backend/player/UserDataFiles.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "platform/engine/Format.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/http/Url.h"

namespace Quillmoor::APIs {

loom::Task<void> APIMap::FetchMapDropFromAPIAsync() {
    if (GameDataLastUpdate::IsMapDropUpdated()) {
        if (auto cached =
                UserDataFiles::LoadJson<std::map<std::string, MissionDrops>>(CacheFile, std::nullopt)) {
            // The cached map replaces the whole copy in memory, while a fetch replaces only the
            // "mission" entry. No event is published on this path.
            _mapDropByGameMode = std::move(*cached);
            co_return;
        }
    }
    std::exception_ptr failure;
    try {
        const double started = loom::Time::realtimeSinceStartupAsDouble();
        loom::WaitForFrames wait(1);
        co_await wait;
        auto request = FetchMapDrop("mission");
        auto drops = co_await request;
        _mapDropByGameMode["mission"] = drops.value_or(MissionDrops{});
        // The stamp moves only once the file is written. Stamped after a failed save, an older
        // file would pass for current at the next call.
        if (UserDataFiles::SaveJson(CacheFile, _mapDropByGameMode.Get(), std::nullopt))
            GameDataLastUpdate::UpdateMapDropLastUpdateTime();
        if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(UpdateMapDropUIEvent{});
        BackendLink::Log(BackendLink::LogLevel::Verbose,
                         loom::Format("APIMap.FetchedMapDrop: elapsed time: {0}",
                                      loom::Time::realtimeSinceStartupAsDouble() - started));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) APIManager::CommonCatchExceptionAndShowPopup(failure);
}

bool APIMap::TryGetMapDropByGameMode(const std::string& gameMode, MissionDrops& mapDrop) {
    auto it = _mapDropByGameMode.find(gameMode);
    if (it == _mapDropByGameMode.end()) return false;
    mapDrop = it->second;
    return true;
}

loom::Task<Nullable<APIMap::MissionDrops>> APIMap::FetchMapDrop(std::string gameMode) {
    return detail::SignedInFetch<MissionDrops>(
        "/map_drop/gamemode/" + loom::http::EncodePathSegment(gameMode), "GET");
}

}  // namespace Quillmoor::APIs
