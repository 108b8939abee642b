#pragma once
// The backend's time stamps of each kind of game data, and those of the copies
// held in the cache files; a cached copy is current when the two are equal.
//
// A cache is trusted only after this run fetched the backend's stamps for the
// account that is signed in: before that both records are zeros, and a file
// left by an earlier run (or another account) would otherwise pass as current.
//
// Each device keeps its own stamps and account. Main thread only.

#include <string>

#include "backend/records/APIProfile.h"
#include "backend/records/Json.h"
#include "platform/engine/EngineLocal.h"

namespace Quillmoor {

class GameDataLastUpdate {
public:
    static inline loom::DeviceValue<APIGameDataLastUpdateResponse> NewAPIGameDataLastUpdate;
    static inline loom::DeviceValue<APIGameDataLastUpdateResponse> CurrentAPIGameDataLastUpdate;
    // The account whose folder holds "APITimestamp.txt"; none until set.
    static inline loom::DeviceValue<Nullable<std::string>> Username;

    static constexpr const char* FileName = "APITimestamp.txt";

    // Takes the backend's newly fetched stamps.
    static void SetNewAPIGameDataLastUpdate(const APIGameDataLastUpdateResponse& stamps);
    // Whether the stamps were fetched since the last reset.
    static bool HasFetchedNewStamps() { return fetched_; }

    static void LoadOldAPIGameDataLastUpdate();
    static void SaveCurrentAPIGameDataLastUpdate();

    static bool IsGameConfigUpdated();
    static bool IsMapDropUpdated();
    static bool IsCharacterUpdated();
    static bool IsGearUpdated();
    static bool IsResourceInventoriesUpdated();
    static bool IsEssenceUpdated();
    static bool IsFragmentUpdated();

    static void UpdateGameConfigLastUpdateTime();
    static void UpdateMapDropLastUpdateTime();
    static void UpdateCharacterLastUpdateTime();
    static void UpdateGearLastUpdateTime();
    static void UpdateResourceInventoriesLastUpdateTime();

    // Back to the start of a run: no account, zeros, nothing fetched. A logout
    // calls it so the next account never trusts the previous one's stamps.
    static void Reset();

private:
    static bool Current(int64_t APIGameDataLastUpdateResponse::*stamp);
    static void TakeOver(int64_t APIGameDataLastUpdateResponse::*stamp);
    static inline loom::DeviceValue<bool> fetched_;
};

}  // namespace Quillmoor
