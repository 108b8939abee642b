/*
 * Turns a drop in frame rate into a hub event. Awake subscribes to the load event, whose handler
 * calls Init; InitRoutine waits, reads the ids and sets _isInitialized, and from then on Update
 * compares the frame's rate with the thresholds and hands a crossed one to Report. Reset acts on
 * both halves: it raises _resets, which InitRoutine compares after its wait, and clears the flag
 * that Update tests first.
 */
#include "analytics/FPSLoggerManager.h"

#include <limits>

#include "backend/player/UserRuntimeData.h"
#include "core/analytics/AnalyticsParameter.h"
#include "core/data/CharacterDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/net/PlayerManager.h"
#include "net/context/GameContext.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::Analytics {

namespace {
using Key = AnalyticsParameter::EventKey;
}  // namespace

void FPSLoggerManager::Awake() {
    if (auto* hub = Hub()) {
        _tokenList.push_back(hub->Subscribe<LoadGameCompleteEvent>(
            [this] { Init(Maps::Models::GameContext::CurrentMissionId()); }));
        _tokenList.push_back(hub->Subscribe<ConnectSocialHubEvent>([this] { Reset(); }));
    }
    _isTesting = false;
}

// Both handlers capture this, so they must leave the hub before the component goes.
void FPSLoggerManager::OnDestroy() {
    if (auto* hub = Hub()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

void FPSLoggerManager::Init(const std::string& mapID) {
    if (mapID.empty()) {
        loom::Log::Error("FPSLoggerManager Init: _currentMapID is null or empty!");
        _isInitialized = false;
        return;
    }
    StartCoroutine(InitRoutine(mapID, _resets), "FPSLoggerManager.Init");
}

// The id is taken by value because the coroutine runs on after Init's reference parameter may have
// ended. resets is the count at the time of Init: started at 0 and resumed after one Reset, 0
// differs from 1 and the start is dropped.
loom::Routine FPSLoggerManager::InitRoutine(std::string mapID, uint64_t resets) {
    co_await loom::WaitForSeconds(_timeBufferBeforeStart);
    // A social-hub connection during the wait: this map is over.
    if (resets != _resets) co_return;
    // Weapon and cat are read after the wait, so they are the ones in use when sampling begins.
    // They are checked before the first field is written, so the three ids change together or not
    // at all.
    auto* players = PlayerManager::Instance();
    const auto weapon = players ? players->LocalPlayerPrimaryWeaponID() : std::nullopt;
    const auto* data = UserRuntimeData::Instance.get();
    const CatCharacterSO* cat = data ? data->playerProfile.CurrentCatCharacterSO() : nullptr;
    // Without a player, a weapon or a cat the logger keeps what it had.
    if (!weapon || !cat) co_return;
    _currentMapID = mapID;
    _currentWeaponID = std::to_string(*weapon);
    _currentCatID = "C_" + std::to_string(static_cast<uint16_t>(cat->id));
    loom::Log::Info("FPSLoggerManager Init: Map: " + _currentMapID + " | WeaponID: " + _currentWeaponID +
                    " | CatID: " + _currentCatID);
    _isInitialized = true;
    if (_isTesting) {
        loom::Application::SetTargetFrameRate(TestRate());
        nextChangeTime = loom::Time::time() + changeInterval;
    }
}

// Writes the corrected index back: with six rates, 6 becomes 5, and a negative index ends at 5
// too.
int FPSLoggerManager::TestRate() {
    if (currentTestIndex < 0 || static_cast<size_t>(currentTestIndex) >= testFrameRates.size())
        currentTestIndex = static_cast<int>(testFrameRates.size()) - 1;
    return testFrameRates[static_cast<size_t>(currentTestIndex)];
}

// Only Awake subscribes, so after this a later load no longer reaches Init through the hub.
void FPSLoggerManager::Reset() {
    if (auto* hub = Hub()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    ++_resets;
    _isInitialized = false;
    loom::Log::Info("FPSLoggerManager Update: Reset.");
}

void FPSLoggerManager::Update() {
    if (!_isInitialized) return;
    double rate;
    if (_isTesting) {
        rate = TestRate();
        loom::Log::Info("FPSLoggerManager Update: FPS=" + std::to_string(TestRate()));
    } else {
        // A paused frame has no step: an endless rate, below nothing.
        const float step = loom::Time::deltaTime();
        rate = step > 0.0f ? 1.0 / step : std::numeric_limits<double>::infinity();
    }

    struct Threshold {
        int value;
        bool* logged;
    };
    // Read again in each sampled frame, so a changed target switches the table at once, while the
    // flags already set stay set.
    const bool sixty = loom::Application::targetFrameRate() == 60;
    // Lowest first, with at most one report a frame. At a steady 25 with a target of 60, the first
    // frame reports 30, the second 40 and the third 50, because a flag already set lets the loop
    // pass on to the next threshold.
    const Threshold sixtyOrder[] = {{30, &_loggedBelow30}, {40, &_loggedBelow40}, {50, &_loggedBelow50}};
    const Threshold otherOrder[] = {{10, &_loggedBelow10}, {20, &_loggedBelow20}};
    const Threshold* begin = sixty ? std::begin(sixtyOrder) : std::begin(otherOrder);
    const Threshold* end = sixty ? std::end(sixtyOrder) : std::end(otherOrder);
    for (const Threshold* t = begin; t != end; ++t) {
        if (rate < t->value && !*t->logged) {
            *t->logged = true;
            Report(t->value);
            break;
        }
    }

    // The step comes after the comparison, so a new test rate counts from the next frame.
    if (_isTesting && loom::Time::time() >= nextChangeTime) {
        ++currentTestIndex;
        nextChangeTime = loom::Time::time() + changeInterval;
    }
}

// The flag is set before this call, so a threshold counts as reported even when there is no hub to
// publish to.
void FPSLoggerManager::Report(int threshold) {
    loom::Log::Info("FPSLoggerManager Update: FPS is below " + std::to_string(threshold) + "!");
    std::string key;
    switch (threshold) {
        case 10:
            key = Key::FPSBelow10EventKey;
            break;
        case 20:
            key = Key::FPSBelow20EventKey;
            break;
        case 30:
            key = Key::FPSBelow30EventKey;
            break;
        case 40:
            key = Key::FPSBelow40EventKey;
            break;
        // Of the thresholds in Update's tables, only 50 gets here.
        default:
            key = Key::FPSBelow50EventKey;
            break;
    }
    if (auto* hub = Hub())
        hub->Publish(FPSBelowTargetEvent{key, _currentMapID, _currentWeaponID, _currentCatID});
}

}  // namespace Quillmoor::Analytics
