/*
 * Turns weights and stage texts into the child indices the two selectors run. The weighted one
 * fills its list once in OnAwake and draws from it on request. The stage one parses its text at
 * each start and shuffles the indices into a stack, which an abort rebuilds from the list already
 * read.
 */
#include "enemies/tasks/RandomSelectors.h"

#include <charconv>

#include "core/services/Logger.h"
#include "platform/engine/Random.h"

namespace Quillmoor::BehaviorTree {

void ExculsiveWeightedRandomSelector::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("ChildrenWeightingList", ChildrenWeightingList);
    f.Add("seed", seed);
    f.Add("useSeed", useSeed);
}

void ExculsiveWeightedRandomSelector::OnAwake() {
    // The generator is global, so seeding here also restarts the sequence for other code that
    // draws from it.
    if (useSeed) loom::Random::InitState(seed);
    childIndexList.clear();
    for (int i = 0; i < childCount(); ++i) childIndexList.push_back(i);
}

int ExculsiveWeightedRandomSelector::Draw() const {
    auto weight = [this](size_t i) {
        return i < ChildrenWeightingList.size() ? ChildrenWeightingList[i].value() : 1.0f;
    };
    // With weights 3 and 1 the total is 4; a draw of 3.5 passes the first sum, 3, and stops at the
    // second, 4, giving index 1. Without children both loops are skipped and 0 is returned.
    float total = 0.0f;
    for (size_t i = 0; i < childIndexList.size(); ++i) total += weight(i);
    const float r = loom::Random::Range(0.0f, total);
    float sum = 0.0f;
    for (size_t i = 0; i < childIndexList.size(); ++i) {
        sum += weight(i);
        if (r <= sum) return static_cast<int>(i);
    }
    return 0;
}

void StageRandomSelector::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("CurrentStage", CurrentStage);
    f.Add("IncludedTasksPerStage", IncludedTasksPerStage);
    f.Add("seed", seed);
    f.Add("useSeed", useSeed);
}

void StageRandomSelector::OnAwake() {
    if (useSeed) loom::Random::InitState(seed);
}

bool StageRandomSelector::ReadStage() {
    childIndexList.clear();
    const int stage = CurrentStage.value();
    if (stage < 0 || stage >= static_cast<int>(IncludedTasksPerStage.size())) {
        Logger::LogError("StageRandomSelector: stage " + std::to_string(stage) +
                         " is not in IncludedTasksPerStage!");
        return false;
    }
    const std::string& text = IncludedTasksPerStage[static_cast<size_t>(stage)];
    size_t begin = 0;
    while (true) {
        const size_t comma = text.find(',', begin);
        std::string_view piece(text.data() + begin,
                               (comma == std::string::npos ? text.size() : comma) - begin);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
        // from_chars skips no blanks, hence the trimming above, and the whole piece has to be
        // consumed. "2, 0" gives 2 and 0, while "2,", "2x" or an empty text fails. A repeated
        // index is accepted and tried twice.
        int32_t index = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), index);
        if (piece.empty() || error != std::errc() || end != piece.data() + piece.size() || index < 0 ||
            index >= childCount()) {
            Logger::LogError("StageRandomSelector: stage " + std::to_string(stage) + " lists '" + text +
                             "', which does not name its children!");
            childIndexList.clear();
            return false;
        }
        childIndexList.push_back(index);
        if (comma == std::string::npos) return true;
        begin = comma + 1;
    }
}

// Each pass picks among the first n entries and swaps the pick behind them, so nothing is drawn
// twice. The swaps only reorder childIndexList, which lets an abort shuffle it again.
void StageRandomSelector::Shuffle() {
    for (size_t n = childIndexList.size(); n > 0; --n) {
        const size_t j = static_cast<size_t>(loom::Random::Range(0, static_cast<int>(n)));
        const int32_t picked = childIndexList[j];
        childrenExecutionOrder.push_back(picked);
        childIndexList[j] = childIndexList[n - 1];
        childIndexList[n - 1] = picked;
    }
}

void StageRandomSelector::OnStart() {
    childrenExecutionOrder.clear();
    executionStatus = TaskStatus::Inactive;
    _stageError = !ReadStage();
    // After a failed read the list is empty, so no child runs and OverrideStatus reports Failure.
    Shuffle();
}

// Keeps the stage read at the start; a changed CurrentStage counts from the next OnStart.
void StageRandomSelector::OnConditionalAbort(int) {
    childrenExecutionOrder.clear();
    executionStatus = TaskStatus::Inactive;
    Shuffle();
}

}  // namespace Quillmoor::BehaviorTree
