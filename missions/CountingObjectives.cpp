/*
 * Turns kill and pickup events into quest progress and fires onCompleted when the goal is reached.
 * Each Init runs the base Init, subscribes a handler and then sets the progress to zero. The
 * handlers do not add up events: they read an absolute count again, from a quest counter for kills
 * and from the round's tally for resources. The previously stored count decides which alerts and
 * milestones are due, and _hasCompletedAlready limits completion to one call per Init.
 */
#include "missions/CountingObjectives.h"

#include "core/data/ItemDefinitions.h"
#include "missions/EscortObjective.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "core/data/DataManager.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Missions {

// ---- elimination

loom::Routine EliminationQuestObjective::Init(loom::dialogue::QuestGiver* questGiver,
                                              std::function<void()> completed, Maps::Map* roundMap,
                                              QuestRunner* questRunner) {
    co_await GeneralQuestObjective::Init(questGiver, std::move(completed), roundMap, questRunner);
    if (IMessageHub* hub = Hub())
        tokenList.push_back(
            hub->Subscribe<KilledEnemyLocalEvent>([this] { UpdateEliminationQuestObjective(); }));
    _currentAmount = 0;
    _hasCompletedAlready = false;
    // The quest counts the kills itself; the objective only reads them.
    StartQuestCountedCounter(_currentAmountCounterName, 0);
    SendSetQuestCounter(_totalAmountCounterName, _baseRequiredAmount);
    SendSetQuestCounter(_isFirstTimeCounterName, 1);
}

// Not a pure query: it stores the count it read, so the alert and the milestone depend on the
// previous call. With a goal of 3 and a stored 2, a counter of 3 shows the alert, publishes the
// milestone and returns true; asked again, it finds 3 stored and just returns true.
bool EliminationQuestObjective::IsQuestCompleted() {
    const int32_t a = GetCurrentAmount();
    if (a != _currentAmount && _baseRequiredAmount > 1) ShowProgressAlert(a, _baseRequiredAmount);
    // The milestone belongs to the step that reaches the goal, not to every
    // later ask: repeating it corrupted the analytics.
    const bool reachesNow = _currentAmount < _baseRequiredAmount;
    // Overwrites the previous count, so the alert test and reachesNow must be worked out before
    // this line.
    _currentAmount = a;
    if (a < _baseRequiredAmount) return false;
    if (reachesNow) PublishEvent<EliminationQuest_DestroyedDrillerEvent>();
    return true;
}

void EliminationQuestObjective::UpdateEliminationQuestObjective() {
    // After completion later kills change nothing: no alert, no milestone.
    if (_hasCompletedAlready) return;
    if (!IsQuestCompleted()) return;
    // Set before the callback, so that a kill reported while onCompleted runs cannot complete the
    // quest a second time.
    _hasCompletedAlready = true;
    if (onCompleted) onCompleted();
}

void EliminationQuestObjective::Reflect(Fields<EliminationQuestObjective>& f) {
    // The running state, _currentAmount and _hasCompletedAlready, is not listed; Init sets it for
    // each round.
    f.Inherit<GeneralQuestObjective>()
        .Add("_baseRequiredAmount", &EliminationQuestObjective::_baseRequiredAmount)
        .Add("_isFirstTimeCounterName", &EliminationQuestObjective::_isFirstTimeCounterName)
        .Add("_currentAmountCounterName", &EliminationQuestObjective::_currentAmountCounterName)
        .Add("_totalAmountCounterName", &EliminationQuestObjective::_totalAmountCounterName);
}

// ---- collection

int32_t MapResourceCollectionObjective::ScaleRequirement(int32_t baseAmount, float factor) {
    const float product = factor * static_cast<float>(baseAmount);
    // Catches NaN, infinities and products outside the int range before the cast below, since
    // converting such a float to an integer is undefined. The upper bound is 2^31, one more than
    // the largest int32_t, hence >=; the lower bound is itself a valid int32_t, hence <.
    if (!std::isfinite(product) || product >= 2147483648.0f || product < -2147483648.0f) return INT32_MIN;
    // Halves to the even neighbour, whatever rounding mode the process runs.
    const float down = std::floor(product);
    const float diff = product - down;
    float rounded = down;
    // Only an exact half looks at the parity of the floor. A factor of 1.5 on 3 gives 4.5, whose
    // floor 4 is even, so the result is 4; on 5 it gives 7.5, whose floor 7 is odd, so the result
    // is 8. For negative halves fmod returns -1 on an odd floor, which is why the test is against
    // zero and not against 1.
    if (diff > 0.5f || (diff == 0.5f && std::fmod(down, 2.0f) != 0.0f)) rounded = down + 1.0f;
    if (rounded >= 2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

int32_t MapResourceCollectionObjective::ScaledRequiredAmountChecker() const {
    const MapScaling* scaling = MapScaling::Instance();
    // Without a scaling instance the factor is 1, so the base amount is the requirement.
    const float factor = scaling ? scaling->GetScaledData(MapScalingDataKey::MainMissionScaling) : 1.0f;
    return ScaleRequirement(_baseRequiredAmount, factor);
}

loom::Routine MapResourceCollectionObjective::Init(loom::dialogue::QuestGiver* questGiver,
                                                   std::function<void()> completed, Maps::Map* roundMap,
                                                   QuestRunner* questRunner) {
    co_await GeneralQuestObjective::Init(questGiver, std::move(completed), roundMap, questRunner);
    if (IMessageHub* hub = Hub())
        tokenList.push_back(hub->Subscribe<CollectedResourceInGameRoundManagerEvent>(
            [this] { UpdateMapResourceCollectionObjective(); }));
    _hasCompletedAlready = false;
    _currentAmount = 0;
    _lastUpdateAmount = 0;
    // Computed once here and read from the field afterwards, so that the subtitle, the counter,
    // the alerts and the completion test share one goal. It must be set before the subtitle and
    // the total counter below use it.
    _scaledRequiredAmount = ScaledRequiredAmountChecker();
    // An authored subtitle wins; only an empty one is replaced by the bare number.
    runtimeMissionSubtitle =
        !_missionSubtitle.empty() ? _missionSubtitle : std::to_string(_scaledRequiredAmount);
    SendSetQuestCounter(_currentAmountCounterName, 0);
    SendSetQuestCounter(_totalAmountCounterName, _scaledRequiredAmount);
}

std::string MapResourceCollectionObjective::DebugInfo() const {
    return loom::Format("MapResourceCollectionObjective.DebugInfo: Current progress {0}/{1}", _currentAmount,
                        _scaledRequiredAmount);
}

void MapResourceCollectionObjective::SetCurrentAmount(int32_t n) {
    // The inner max keeps the upper bound from falling below 0, as std::clamp is undefined when
    // its bounds are reversed. Surplus is cut off: with a goal of 10, a count of 13 is stored as
    // 10, so milestones above the goal are not reached.
    const int32_t clamped = std::clamp(n, 0, std::max(0, _scaledRequiredAmount));
    if (_scaledRequiredAmount > 1 && clamped != _currentAmount)
        ShowProgressAlert(clamped, _scaledRequiredAmount);
    _currentAmount = clamped;
    SendSetQuestCounter(_currentAmountCounterName, _currentAmount);
    // One call publishes at most one milestone. With a last amount of 3 and a current one of 6,
    // the rules for one and two are passed over and the one for five publishes. A jump from 0 to 6
    // publishes the event for one alone, because 6 is then the last amount.
    if (_currentAmount >= 1) {
        // The first rule that applies publishes; the chain stops at the first
        // threshold the amount is below.
        if (_lastUpdateAmount < 1) {
            PublishEvent<CollectionQuest_CollectedOneVelkStoneEvent>();
        } else if (_currentAmount >= 2) {
            if (_lastUpdateAmount < 2) {
                PublishEvent<CollectionQuest_CollectedTwoVelkStoneEvent>();
            } else if (_currentAmount >= 5) {
                if (_lastUpdateAmount < 5) {
                    PublishEvent<CollectionQuest_CollectedFiveVelkStoneEvent>();
                } else if (_currentAmount >= 10) {
                    if (_lastUpdateAmount < 10)
                        PublishEvent<CollectionQuest_CollectedTenVelkStoneEvent>();
                    else if (_currentAmount >= 20 && _lastUpdateAmount < 20)
                        PublishEvent<CollectionQuest_CollectedTwentyVelkStoneEvent>();
                }
            }
        }
    }
    // Must follow the chain above, which compares the new amount with the one from the previous
    // call.
    _lastUpdateAmount = _currentAmount;
}

void MapResourceCollectionObjective::UpdateMapResourceCollectionObjective() {
    const ItemDataSO* item = RequiredItem();
    const IRoundCollectedItems* counts = IRoundCollectedItems::Current;
    // The tally covers everyone's pickups, so one update brings the objective level with the round
    // even if earlier ones did not arrive. With no item or no tally the amount becomes 0.
    SetCurrentAmount(item && counts ? counts->GetCollectedItemsCountByEveryone(item->itemId) : 0);
    if (IsQuestCompleted() && !_hasCompletedAlready) {
        _hasCompletedAlready = true;
        if (onCompleted) onCompleted();
    }
}

int32_t MapResourceCollectionObjective::CheckAmountLeft(const std::string& itemID,
                                                        int32_t turnInAmount) const {
    const ItemDataSO* item = RequiredItem();
    if (!item || item->itemId != itemID) return turnInAmount;
    // With 8 stored, a goal of 10 and 5 turned in, 3 are left over. With 2 stored the result is
    // -3: it is not clamped, and a negative value is the number still missing after the turn-in.
    // Items other than the required one come back in full from the line above.
    return turnInAmount + _currentAmount - _scaledRequiredAmount;
}

void MapResourceCollectionObjective::Reflect(Fields<MapResourceCollectionObjective>& f) {
    f.Inherit<GeneralQuestObjective>()
        .Add("_requiredItem", &MapResourceCollectionObjective::_requiredItem)
        .Add("_baseRequiredAmount", &MapResourceCollectionObjective::_baseRequiredAmount)
        .Add("_currentAmountCounterName", &MapResourceCollectionObjective::_currentAmountCounterName)
        .Add("_totalAmountCounterName", &MapResourceCollectionObjective::_totalAmountCounterName);
}

void RegisterCountingObjectiveTypes(loom::content::AssetTypes& types) {
    types.RegisterDataAsset<EliminationQuestObjective>("EliminationQuestObjective");
    types.RegisterDataAsset<MapResourceCollectionObjective>("MapResourceCollectionObjective");
    types.RegisterDataAsset<EscortQuestObjective>("EscortQuestObjective");
    types.RegisterDataAsset<RandomlySpawnQuestNPC>("RandomlySpawnQuestNPC");
    types.RegisterDataAsset<RandomlySpawnEscapeZone>("RandomlySpawnEscapeZone");
}

}  // namespace Quillmoor::Missions
