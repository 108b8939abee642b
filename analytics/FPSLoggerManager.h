#pragma once
// Watches the frame rate once a map has finished loading and reports, at most
// once per threshold for the life of the component, that the game ran below
// it: 30, 40 and 50 frames a second when the engine aims at 60, else 10 and
// 20. It publishes FPSBelowTargetEvent with the map, the local player's
// primary weapon and the current cat; the analytics routing logs it.
//
// Sampling starts 5 s of game time after a load with a mission id. A
// social-hub connection ends it for good: the subscriptions go, sampling
// stops, and a start still waiting is dropped, so no report carries an
// earlier map's ids.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <string>

#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace Quillmoor::Analytics {

class FPSLoggerManager : public loom::Component {
public:
    LOOM_COMPONENT(FPSLoggerManager)

    // Starts sampling `mapID` after the wait; the caller does not wait.
    void Init(const std::string& mapID);
    void Reset();

    // Test mode: the rates below replace the measured one, `changeInterval`
    // seconds each, and set the engine's target to each in turn.
    bool _isTesting = false;
    std::array<int, 6> testFrameRates{60, 49, 39, 29, 19, 9};
    int currentTestIndex = 0;
    float changeInterval = 5.0f;
    float nextChangeTime = 0.0f;

    bool isInitialized() const { return _isInitialized; }
    const std::string& currentMapID() const { return _currentMapID; }
    const std::string& currentWeaponID() const { return _currentWeaponID; }
    const std::string& currentCatID() const { return _currentCatID; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    loom::Routine InitRoutine(std::string mapID, uint64_t resets);
    void Report(int threshold);
    // The current test rate; an index past the end goes back to the last.
    int TestRate();

    std::string _currentMapID, _currentWeaponID, _currentCatID;
    bool _isInitialized = false;
    bool _loggedBelow50 = false, _loggedBelow40 = false, _loggedBelow30 = false, _loggedBelow20 = false,
         _loggedBelow10 = false;
    float _timeBufferBeforeStart = 5.0f;
    TokenList _tokenList;
    uint64_t _resets = 0;
};

}  // namespace Quillmoor::Analytics
