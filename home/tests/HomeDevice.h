#pragma once
// The device services the cat display reads: the data managers with the
// cats' sprite catalogues and a fruit whose template shows its use.

#include <memory>

#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "home/tests/HomeTestKit.h"
#include "inventory/ConsumableItemDisplay.h"
#include "platform/engine/Object.h"
#include "platform/engine/Templates.h"

namespace Quillmoor::Home::testing {

inline constexpr const char* kFruit = "HomeTest.Fruit";
inline constexpr const char* kSeed = "HomeTest.Seed";

inline void RegisterFruitTemplate() {
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(kFruit)) return;
    registry.Register(kFruit,
                      [](loom::GameObject& root) { root.AddComponent<Inventory::ConsumableItemDisplay>(); });
    registry.Register(kSeed, [](loom::GameObject&) {});
}

// Made and destroyed inside the device.
struct HomeDevice {
    CatContent content = MakeCatContent();
    std::unique_ptr<ItemDataSO> fruit = std::make_unique<ItemDataSO>();
    // Not consumed, shown without a use display.
    std::unique_ptr<ItemDataSO> seed = std::make_unique<ItemDataSO>();
    // Weapon 1001, the fallback every cat model shows first.
    std::unique_ptr<BaseWeaponSO> weapon;
    loom::GameObject* managers = nullptr;

    HomeDevice();
    ~HomeDevice();
};

}  // namespace Quillmoor::Home::testing
