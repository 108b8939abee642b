#pragma once
// The items each mission can drop, per game mode: kept in memory and in the
// cache file "MapDetails.txt", which is trusted only while the backend's
// map-drop stamp matches the stored one. Each device keeps its own copy in
// memory.
//
// Main thread only.

#include <map>
#include <string>
#include <vector>

#include "backend/records/Json.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Task.h"

namespace Quillmoor::APIs {

class APIMap {
public:
    using MissionDrops = std::map<std::string, std::vector<std::string>>;
    static constexpr const char* CacheFile = "MapDetails.txt";

    // From the cache when current; otherwise fetched again (a copy in memory
    // from earlier in the run is replaced, never re-stamped as current), then
    // cached and announced with `UpdateMapDropUIEvent`. Failures end in the
    // common popup.
    static loom::Task<void> FetchMapDropFromAPIAsync();
    static bool TryGetMapDropByGameMode(const std::string& gameMode, MissionDrops& mapDrop);
    // GET "/map_drop/gamemode/<mode>"; fails with "Not Login" while signed out.
    static loom::Task<Nullable<MissionDrops>> FetchMapDrop(std::string gameMode);

    static void ResetForTests() { _mapDropByGameMode.clear(); }

private:
    static inline loom::DeviceValue<std::map<std::string, MissionDrops>> _mapDropByGameMode;
};

}  // namespace Quillmoor::APIs
