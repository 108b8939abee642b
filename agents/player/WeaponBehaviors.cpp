/*
 * Turns each tick's button changes into calls on the weapon, skill, buff and inventory interfaces.
 * Shoot handles the trigger before the skills, SwitchGun swaps weapons once per press, and UseItem
 * runs a small state machine around a fruit use. There, HandleInput asks the inventory to start,
 * the inventory answers through OnUsingItem, and a tween fills the bar until the use ends. The
 * _local_ flags tell a running timed use from one that finished at once.
 */
#include "agents/player/WeaponBehaviors.h"

#include <algorithm>
#include <string>

#include "agents/AgentServices.h"
#include "agents/CharacterEvents.h"
#include "agents/player/PlayerAgentInput.h"
#include "agents/records/CharacterStateManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/services/Logger.h"
#include "core/ui/UIToggleMediator.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor::Agents {

void Shoot::HandleInput(PlayerAgentInput& input) {
    // The trigger goes first, so a windup it starts in this tick can already block the skills
    // below.
    HandlePrimaryWeapon(input);
    HandleWeaponSkills(input);
}

void Shoot::RemoveBuffs(const std::vector<const BuffData*>& buffs) {
    if (_context.buffs) _context.buffs->Network_TryRemoveBuffs(buffs);
}

void Shoot::HandlePrimaryWeapon(PlayerAgentInput& input) {
    IWeaponTriggerController* weapons = _context.weapons;
    // Press, hold and release are checked separately, so one tick can report more than one of
    // them, always in this order.
    if (input.WasActivated(EInputButton::Shoot)) {
        RemoveBuffs(_buffsToCancelOnShoot);
        if (weapons) weapons->Network_OnPrimaryFirePressed();
        // A resimulated tick would otherwise publish the same press again.
        if (_context.isForwardTick && _context.isForwardTick()) PublishAttackPressedEvent();
    }
    if (input.IsActive(EInputButton::Shoot) && weapons) weapons->Network_OnPrimaryFireHeld();
    if (input.WasDeactivated(EInputButton::Shoot) && weapons) weapons->Network_OnPrimaryFireReleased();
}

void Shoot::HandleWeaponSkills(PlayerAgentInput& input) {
    // During a windup or an active skill both presses and releases are passed over, and no buffs
    // are removed for them.
    if (_context.weapons && _context.weapons->IsInWindupState()) return;
    if (_context.skills && _context.skills->Network_IsAnySkillActive()) return;
    // If both go down in one tick, only the main skill is pressed. Skill3 has no press step and
    // acts on release alone.
    if (input.WasActivated(EInputButton::Skill1))
        OnMainSkillPressed();
    else if (input.WasActivated(EInputButton::Skill2))
        OnAugmentSkillPressed();
    // One release a tick, the main skill first.
    if (input.WasDeactivated(EInputButton::Skill1)) {
        RemoveBuffs(_buffsToCancelOnSkillShot);
        OnMainSkillReleased();
    } else if (input.WasDeactivated(EInputButton::Skill2)) {
        RemoveBuffs(_buffsToCancelOnSkillShot);
        OnAugmentSkillReleased();
    } else if (input.WasDeactivated(EInputButton::Skill3)) {
        RemoveBuffs(_buffsToCancelOnSkillShot);
        OnCharacterSkillReleased();
    }
}

void Shoot::TryPress(ESkillType type) {
    if (_context.skills && _context.skills->Network_HasSkill(type))
        _context.skills->Network_TryPressSkill(type);
}
void Shoot::TryRelease(ESkillType type) {
    if (_context.skills && _context.skills->Network_HasSkill(type))
        _context.skills->Network_TryReleaseSkill(type);
}
void Shoot::OnMainSkillPressed() {
    TryPress(ESkillType::MainSkill);
}
void Shoot::OnAugmentSkillPressed() {
    TryPress(ESkillType::AugmentSkill);
}
void Shoot::OnMainSkillReleased() {
    TryRelease(ESkillType::MainSkill);
}
void Shoot::OnAugmentSkillReleased() {
    TryRelease(ESkillType::AugmentSkill);
}
void Shoot::OnCharacterSkillReleased() {
    TryRelease(ESkillType::PrimaryCharacterSkill);
}

void Shoot::PublishAttackPressedEvent() {
    const std::optional<uint16_t> id =
        _context.weapons ? _context.weapons->Network_PrimaryWeaponID() : std::nullopt;
    if (auto* hub = MessageHubSingleton::Instance())
        hub->Publish(AttackPressedEvent{id ? std::to_string(*id) : std::string("unknown")});
}

void Shoot::Network_OnDisabledBehavior() {
    Logger::Log("Shoot disabled!");
    if (!_context.weapons) return;
    // The trigger may still be held, so the weapon is given its release before it is told that
    // shooting is disabled.
    _context.weapons->Network_OnPrimaryFireReleased();
    _context.weapons->Network_OnShootDisabled();
}

void SwitchGun::HandleInput(PlayerAgentInput& input) {
    // An unset isProxy counts as not a proxy.
    if (_context.isProxy && _context.isProxy()) return;
    if (input.WasActivated(EInputButton::SwitchGun) && _context.weapons)
        _context.weapons->Network_TrySwitchPrimaryAndSecondaryWeapon_SetAsDefaultAndActiveWeapon();
}

void UseItem::OnSpawned(bool isInputAuthority) {
    HumanoidBehavior::OnSpawned(isInputAuthority);
    _network_isDisabledList.clear();
    _local_awaitingRelease = false;
}

void UseItem::RegisterStates(CharacterStateManager& states) {
    states.RegisterBooleanState(
        EBooleanCharacterState::DisableUseItem, [this] { return Network_IsDisabledViaBuffs(); },
        [this](int32_t id) {
            return std::find(_network_isDisabledList.begin(), _network_isDisabledList.end(), id) !=
                   _network_isDisabledList.end();
        },
        [this](int32_t id) {
            // A full list drops the source: with four held, a fifth is logged and not stored.
            // Duplicates are not checked here, so an ID added twice takes up two places and needs
            // two removals.
            if (static_cast<int>(_network_isDisabledList.size()) >= MAX_DISABLE_SOURCES) {
                Logger::LogError("UseItem: no place left to disable item use for source " +
                                 std::to_string(id));
                return;
            }
            _network_isDisabledList.push_back(id);
        },
        [this](int32_t id) {
            auto it = std::find(_network_isDisabledList.begin(), _network_isDisabledList.end(), id);
            if (it != _network_isDisabledList.end()) _network_isDisabledList.erase(it);
        });
}

bool UseItem::IsAnyDisableUseItemUIActive() const {
    return UIToggleMediator::IsAnyUIToggleActive({EUIToggle::Arsenal, EUIToggle::GameSettings,
                                                  EUIToggle::Station, EUIToggle::MiniMap,
                                                  EUIToggle::SableBean});
}

void UseItem::HandleInput(PlayerAgentInput& input) {
    if (!_device.isUseItemPressed || !_device.isUseItemPressed()) {
        _local_awaitingRelease = false;
        return;
    }
    // The control is held across frames: an item used at once leaves the
    // next one to the next press, not to the next frame.
    if (_local_awaitingRelease) return;
    // These block a new use only; one already running goes on.
    if (input.IsActive(EInputButton::Shoot) || IsAnyDisableUseItemUIActive() || Network_IsDisabledViaBuffs())
        return;
    const std::optional<int32_t> first =
        _device.inventory ? _device.inventory->FirstFruitStackAmount() : std::nullopt;
    // No inventory or an unknown amount still tries and leaves the answer to the start request;
    // only a known amount below 1 stops here.
    if (!first || *first >= 1) Local_TryToStartUsingItem();
}

void UseItem::Local_TryToStartUsingItem() {
    if (_local_isTryingToUseItem) return;
    // Both flags are set before the call because OnUsingItem may run inside it and set
    // _local_timedUseStarted.
    _local_isTryingToUseItem = true;
    _local_timedUseStarted = false;
    const bool accepted =
        _device.inventory && _device.inventory->Local_TryUseSelectedFruit(
                                 true, [this](bool isUsing, const ItemDataSO* item, float duration) {
                                     OnUsingItem(isUsing, item, duration);
                                 });
    // Refused, or used at once: no timed use will end this one, so the next
    // press may use the next item.
    if (!accepted || !_local_timedUseStarted) _local_isTryingToUseItem = false;
    // A timed use does not set this, so a control still held when the bar is full starts the next
    // item.
    if (accepted && !_local_timedUseStarted) _local_awaitingRelease = true;
}

void UseItem::Local_StopUsingItem() {
    if (!_local_isTryingToUseItem) return;
    // Cleared before the inventory is called, so a repeated stop returns early.
    _local_isTryingToUseItem = false;
    if (_device.inventory)
        _device.inventory->Local_TryUseSelectedFruit(
            false, [this](bool isUsing, const ItemDataSO* item, float duration) {
                OnUsingItem(isUsing, item, duration);
            });
}

void UseItem::HideBar() {
    // The fill returns to 0 so the next tween starts from an empty bar.
    SetFill(0.0f);
    if (_useItemDurationUI) _useItemDurationUI->SetVisible(false);
}

void UseItem::OnUsingItem(bool isUsing, const ItemDataSO* itemData, float useDuration) {
    (void)itemData;
    // The old tween goes first, or two would write the fill and the older one's end would hide the
    // bar early.
    _useItemDurationTween.Kill();
    if (!isUsing) {
        HideBar();
        return;
    }
    _local_timedUseStarted = true;
    if (_useItemDurationUI) _useItemDurationUI->SetVisible(true);
    _useItemDurationTween =
        loom::tween::To([this] { return _local_fill; }, [this](float v) { SetFill(v); }, 1.0f, useDuration)
            .OnComplete([this] {
                HideBar();
                _local_isTryingToUseItem = false;
            });
}

void UseItem::SetFill(float fill) {
    // Kept here too, so the tween and Fill() work without a bar.
    _local_fill = fill;
    if (_useItemDurationUI) _useItemDurationUI->fillAmount = fill;
}

}  // namespace Quillmoor::Agents
