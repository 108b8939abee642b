#pragma once
// The player's trigger, skills, weapon swap and fruit use as humanoid
// behaviours over the tick's input record: when and in which order the
// weapon, skill, buff and inventory code are called.

#include <cstdint>
#include <functional>
#include <vector>

#include "agents/player/ActionControllers.h"
#include "agents/player/Humanoid.h"
#include "platform/tween/Tween.h"

namespace Quillmoor {
class BuffData;
}
namespace loom::ui {
class UIImage;
}

namespace Quillmoor::Agents {

class ICharacterBuffController;
class CharacterStateManager;

// What the three behaviours reach on their agent; a null entry is absent.
struct ActionBehaviorContext {
    IWeaponTriggerController* weapons = nullptr;
    ISkillInputController* skills = nullptr;
    ICharacterBuffController* buffs = nullptr;
    // True in the first simulation of a tick, false in a resimulation.
    std::function<bool()> isForwardTick;
    // This peer does not simulate the agent.
    std::function<bool()> isProxy;
};

// Late-tick group: runs after movement and the other behaviours.
class Shoot final : public HumanoidBehavior {
public:
    explicit Shoot(ActionBehaviorContext context)
        : HumanoidBehavior(EHumanoidBehaviorType::Shoot), _context(std::move(context)) {}

    std::vector<const BuffData*> _buffsToCancelOnShoot;
    std::vector<const BuffData*> _buffsToCancelOnSkillShot;

    void HandleInput(PlayerAgentInput& input) override;
    void Network_OnDisabledBehavior() override;
    // The agent hands over what its object carries when it spawns.
    void SetContext(ActionBehaviorContext context) { _context = std::move(context); }

    void OnMainSkillPressed();
    void OnAugmentSkillPressed();
    void OnMainSkillReleased();
    void OnAugmentSkillReleased();
    void OnCharacterSkillReleased();
    void PublishAttackPressedEvent();

private:
    void HandlePrimaryWeapon(PlayerAgentInput& input);
    void HandleWeaponSkills(PlayerAgentInput& input);
    void TryPress(ESkillType type);
    void TryRelease(ESkillType type);
    void RemoveBuffs(const std::vector<const BuffData*>& buffs);

    ActionBehaviorContext _context;
};

class SwitchGun final : public HumanoidBehavior {
public:
    explicit SwitchGun(ActionBehaviorContext context)
        : HumanoidBehavior(EHumanoidBehaviorType::SwitchGun), _context(std::move(context)) {}
    void HandleInput(PlayerAgentInput& input) override;
    void SetContext(ActionBehaviorContext context) { _context = std::move(context); }

private:
    ActionBehaviorContext _context;
};

// Acts where the player's device runs it: reads this device's use-item flag
// and this device's inventory.
class UseItem final : public HumanoidBehavior {
public:
    static constexpr int MAX_DISABLE_SOURCES = 4;

    struct Device {
        IFruitInventory* inventory = nullptr;
        // The use-item control of this device is down.
        std::function<bool()> isUseItemPressed;
    };
    explicit UseItem(Device device)
        : HumanoidBehavior(EHumanoidBehaviorType::UseItem), _device(std::move(device)) {}
    void SetDevice(Device device) { _device = std::move(device); }

    // The fill bar over the cat; may be null.
    loom::ui::UIImage* _useItemDurationUI = nullptr;

    void OnSpawned(bool isInputAuthority) override;
    void HandleInput(PlayerAgentInput& input) override;
    void Network_OnDisabledBehavior() override { Local_StopUsingItem(); }
    // Registers the `DisableUseItem` state over the networked list.
    void RegisterStates(CharacterStateManager& states);

    bool Network_IsDisabledViaBuffs() const { return !_network_isDisabledList.empty(); }
    bool IsAnyDisableUseItemUIActive() const;
    void Local_TryToStartUsingItem();
    void Local_StopUsingItem();
    void OnUsingItem(bool isUsing, const ItemDataSO* itemData, float useDuration);
    bool IsTryingToUseItem() const { return _local_isTryingToUseItem; }
    float Fill() const { return _local_fill; }

    // The networked list, kept by the owner's words.
    using DisableList = NetworkSourceList<MAX_DISABLE_SOURCES>;
    DisableList SaveDisabledList() const { return DisableList::From(_network_isDisabledList); }
    void LoadDisabledList(const DisableList& list) { list.To(_network_isDisabledList); }

private:
    void HideBar();
    void SetFill(float fill);

    Device _device;
    std::vector<int32_t> _network_isDisabledList;
    loom::tween::Tween _useItemDurationTween;
    bool _local_isTryingToUseItem = false;
    float _local_fill = 0.0f;
    // A timed use started during the current start request.
    bool _local_timedUseStarted = false;
    // An item was used at once and the control is still down.
    bool _local_awaitingRelease = false;
};

}  // namespace Quillmoor::Agents
