#pragma once
// The general objectives whose goal needs counting: destroy a number of
// targets, collect a number of one map resource together, and lead quest
// characters into an escape zone and hold it. Each keeps its quest's
// counters up to date with "Set Quest Counter", shows a short "{0} / {1}"
// alert, publishes its analytics milestones and calls onCompleted once when
// its goal is reached.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/ItemDefinitions.h"
#include "core/wiring/RequiredLink.h"
#include "missions/QuestObjective.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor::Agents {
class CharacterAgent;
}

namespace Quillmoor::Missions {

class RandomlySpawnQuestNPC;
class RandomlySpawnEscapeZone;

// What the round counts of the items everybody collected; the round
// statistics install themselves here while they live.
class IRoundCollectedItems {
public:
    virtual ~IRoundCollectedItems() = default;
    virtual int32_t GetCollectedItemsCountByEveryone(const std::string& itemId) const = 0;
    static inline Wiring::RequiredSlot<IRoundCollectedItems> Current{
        "IRoundCollectedItems", Wiring::Road::Device | Wiring::Road::Server | Wiring::Road::Mission};
};

class EliminationQuestObjective final : public GeneralQuestObjective {
public:
    int32_t _baseRequiredAmount = 1;
    std::string _isFirstTimeCounterName;
    std::string _currentAmountCounterName;
    std::string _totalAmountCounterName;
    int32_t _currentAmount = 0;
    bool _hasCompletedAlready = false;

    int32_t ScaledRequiredAmount() const { return _baseRequiredAmount; }
    int32_t CalculateScaledRequiredAmount() const { return _baseRequiredAmount; }
    int32_t GetCurrentAmount() const { return QuestCounter(_currentAmountCounterName); }

    loom::Routine Init(loom::dialogue::QuestGiver* questGiver, std::function<void()> onCompleted,
                       Maps::Map* map, QuestRunner* runner) override;
    bool IsQuestCompleted() override;
    void UpdateEliminationQuestObjective();

    static void Reflect(Fields<EliminationQuestObjective>& f);
};

class MapResourceCollectionObjective final : public GeneralQuestObjective {
public:
    AssetRef<ItemDataSO> _requiredItem;
    int32_t _baseRequiredAmount = 1;
    std::string _currentAmountCounterName;
    std::string _totalAmountCounterName;
    int32_t _scaledRequiredAmount = 0;
    int32_t _currentAmount = 0;
    int32_t _lastUpdateAmount = 0;
    bool _hasCompletedAlready = false;

    ItemDataSO* RequiredItem() const { return _requiredItem.Get(); }
    int32_t BaseRequiredAmount() const { return _baseRequiredAmount; }
    // The requirement of a round computed afresh.
    int32_t ScaledRequiredAmountChecker() const;
    // The product rounded half to even; the smallest int when it is not finite.
    static int32_t ScaleRequirement(int32_t baseAmount, float factor);

    loom::Routine Init(loom::dialogue::QuestGiver* questGiver, std::function<void()> onCompleted,
                       Maps::Map* map, QuestRunner* runner) override;
    bool IsQuestCompleted() override { return _currentAmount >= _scaledRequiredAmount; }
    std::string DebugInfo() const override;
    void SetCurrentAmount(int32_t currentAmount);
    void UpdateMapResourceCollectionObjective();
    // What of `turnInAmount` goes to the player's inventory once the mission
    // took its share.
    int32_t CheckAmountLeft(const std::string& itemID, int32_t turnInAmount) const;

    static void Reflect(Fields<MapResourceCollectionObjective>& f);
};

}  // namespace Quillmoor::Missions
