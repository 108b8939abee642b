/*
 * Holds the spawn request's range setter and the two getters that report whether an optional value
 * was set.
 */
#include "agents/CharacterEvents.h"

#include "core/services/Logger.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Agents {

SpawnEnemyData& SpawnEnemyData::WithSpawnRange(float minRange, float maxRange) {
    _hasSpawnRange = true;
    _minSpawnRange = minRange;
    _maxSpawnRange = maxRange;
    if (minRange > maxRange) {
        Logger::LogError(
            loom::Format("Min Range {0} > Max Range {1}! Setting max to min...", minRange, maxRange));
        // The minimum wins: a request for 5 to 3 is stored as 5 to 5.
        _maxSpawnRange = minRange;
    }
    return *this;
}

bool SpawnEnemyData::TryGetSpawnPosition(loom::Vector3& position) const {
    // The output is written even when false is returned, so callers must test the result.
    position = _hasSpawnPosition ? loom::Vector3{_spawnPosition.x, _spawnPosition.y, 0.0f} : loom::Vector3{};
    return _hasSpawnPosition;
}

bool SpawnEnemyData::TryGetSpawnRange(float& minRange, float& maxRange) const {
    minRange = _hasSpawnRange ? _minSpawnRange : 0.0f;
    maxRange = _hasSpawnRange ? _maxSpawnRange : 0.0f;
    return _hasSpawnRange;
}

}  // namespace Quillmoor::Agents
