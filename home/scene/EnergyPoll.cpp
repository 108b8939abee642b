/*
 * Each pass runs a chain of checks before it calls for an energy update, then compares the
 * profile's stamp before and after to classify the result.
 */
#include "home/scene/EnergyPoll.h"

#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"

namespace Quillmoor::Home {

namespace {
const APIProfile* Profile() {
    auto* data = UserRuntimeData::Instance.get();
    return data && data->playerProfile.Profile() ? &*data->playerProfile.Profile() : nullptr;
}
}  // namespace

loom::Task<EnergyPoll::Outcome> EnergyPoll::Once(loom::Handle<loom::Component> owner,
                                                 std::function<loom::Task<void>()> call, int64_t now) {
    const APIProfile* profile = Profile();
    const auto& config = APIs::GameConfig::APIGameConfig.Get();
    if (!profile || !config) co_return Outcome::NotCalled;
    if (profile->energy >= config->maxEnergy) co_return Outcome::NotCalled;
    if (now < _retryAfter) co_return Outcome::NotCalled;
    const int64_t last = profile->last_energy_update;
    if (last > now) co_return Outcome::NotCalled;
    const double minutes = static_cast<double>(now - last) / 60000.0;
    // The test is strict: with a 5-minute interval, 300000 ms gives exactly 5.0 and no call, while
    // 300001 ms calls.
    if (!(minutes > static_cast<double>(config->energyGenerateIntervalInMinute)))
        co_return Outcome::NotCalled;
    const int64_t interval = static_cast<int64_t>(config->energyGenerateIntervalInMinute) * 60000;
    auto calling = call ? call() : APIs::APIManager::FetchUpdateEnergy();
    co_await calling;
    // The owner holds this poll, so no member may be touched after the wait until this test
    // passes.
    if (!owner) co_return Outcome::CalledStampKept;
    const APIProfile* after = Profile();
    if (!after || after->last_energy_update == last) {
        // At a 5-minute interval, passes are refused until now + 300000.
        _retryAfter = now + interval;
        co_return Outcome::CalledStampKept;
    }
    _retryAfter = 0;
    co_return Outcome::CalledStampMoved;
}

}  // namespace Quillmoor::Home
