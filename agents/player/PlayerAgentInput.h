#pragma once
// The player agent's input: samples the local controls once per rendered
// frame, folds the samples between two runner polls into one record, hands
// that record over at the poll, and gives every simulating peer the record
// of each tick (or the last known one when none arrived).

#include <memory>
#include <optional>

#include "agents/player/InputData.h"
#include "agents/player/LocalInputGuard.h"
#include "agents/player/PlayerInputAction.h"

namespace loom::net {
class NetworkInput;
}

namespace Quillmoor::Agents {

class PlayerAgentInput {
public:
    // What one rendered frame's sampling needs beside the controls: the
    // frame's scaled elapsed time, the aim direction already resolved for
    // this frame, and on desktop the pointer's world position.
    struct FrameSample {
        float deltaTime = 0.0f;
        loom::Vector2 aim;
        std::optional<loom::Vector3> pointerWorld;  // empty on mobile
    };

    // Every peer: zeroes the local records. The input authority also gets
    // its guard; in the main game input starts blocked until the mission
    // flow releases source Default.
    void Spawned(bool isInputAuthority, bool isMainGame, LocalInputGuard::LocalEnabled localEnabled = {});
    void Despawned();

    bool IsInputAuthority() const { return _localInputGuard != nullptr; }
    bool Local_CanInput() const { return !_localInputGuard || _localInputGuard->IsAllInputAllowed(); }
    LocalInputGuard* Guard() { return _localInputGuard.get(); }

    // Once per rendered frame before that frame's simulation.
    void SampleFrame(const PlayerInputState& controls, const FrameSample& frame);
    // The runner polls this peer's input: the cache goes out as it stands
    // and is reset by the next frame's sampling.
    void OnInput(loom::net::NetworkInput& input);
    // Before each simulation tick, forward or resimulated. `fresh` is the
    // runner's record of this tick for the input authority, if it has one.
    void BeforeTick(const InputData* fresh);

    void SetFixedInput(const InputData& fixedInput, bool updateBaseInputs);
    void SetLastKnownInput(const InputData& fixedInput, bool updateBaseInputs);

    void OnAllowPlayerInputEvent(Quillmoor::EBlockLocalInputSource source, bool canInput);

    // Inside a tick the tests compare the tick's record with the previous
    // tick's; in a rendered frame they compare the frame samples.
    void SetInTick(bool inTick) { _inTick = inTick; }
    bool IsActive(EInputButton action) const;
    bool WasActivated(EInputButton action) const;
    bool WasDeactivated(EInputButton action) const;

    const InputData& FixedInput() const { return _fixedInput; }
    const InputData& RenderInput() const { return _renderInput; }
    const InputData& CachedInput() const { return _cachedInput; }
    const InputData& LastKnownInput() const { return _lastKnownInput; }

private:
    const InputData& Current() const { return _inTick ? _fixedInput : _renderInput; }
    const InputData& Base() const { return _inTick ? _baseFixedInput : _baseRenderInput; }

    InputData _lastKnownInput{};
    InputData _fixedInput{};
    InputData _renderInput{};
    InputData _cachedInput{};
    InputData _baseFixedInput{};
    InputData _baseRenderInput{};

    loom::Vector2 _cachedMoveDirection;
    float _cachedMoveDirectionSize = 0.0f;
    loom::Vector2 _cachedUnnormalizedAimDirection;
    loom::Vector2 _cacheTelegraphPosition;
    float _cacheTelegraphPositionSize = 0.0f;
    loom::Vector3 _cachedAimWorldPosition;
    float _cachedAimWorldPositionSize = 0.0f;

    loom::Vector2 _lastUnnormalizedAimDirection;
    loom::Vector2 _lastTelegraphPosition;
    bool _resetCachedInput = false;
    bool _inTick = false;

    std::unique_ptr<LocalInputGuard> _localInputGuard;
};

}  // namespace Quillmoor::Agents
