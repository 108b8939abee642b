#pragma once
// Per-agent constants of the weapon model's tick loop.

#include <cstdint>
#include <memory>

namespace Quillmoor::Core::Weapons {

// A tuning hook for developers.
class IWeaponDeveloperTools {
public:
    virtual ~IWeaponDeveloperTools() = default;
    // Every energy consumption is multiplied by it.
    virtual float GlobalStaminaConsumptionMultiplier() const = 0;

    class NullWeaponDevTools;
};

class IWeaponDeveloperTools::NullWeaponDevTools final : public IWeaponDeveloperTools {
public:
    float GlobalStaminaConsumptionMultiplier() const override { return 1.0f; }
};

class WeaponRuntimeContext {
public:
    explicit WeaponRuntimeContext(int32_t tickRate)
        : _tickRate(tickRate),
          _deltaTime(1.0f / static_cast<float>(tickRate)),
          _devTools(std::make_shared<IWeaponDeveloperTools::NullWeaponDevTools>()) {}

    // Network ticks per second.
    int32_t TickRate() const { return _tickRate; }
    // Seconds per tick.
    float DeltaTime() const { return _deltaTime; }
    const IWeaponDeveloperTools& DevTools() const { return *_devTools; }

    WeaponRuntimeContext& WithDevTools(std::shared_ptr<const IWeaponDeveloperTools> devTools) {
        if (devTools) _devTools = std::move(devTools);
        return *this;
    }

private:
    int32_t _tickRate;
    float _deltaTime;
    std::shared_ptr<const IWeaponDeveloperTools> _devTools;
};

}  // namespace Quillmoor::Core::Weapons
