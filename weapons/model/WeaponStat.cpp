/*
 * Turns the values edited on a weapon asset into the records the weapon model runs on. The
 * behaviour stat becomes a fresh WeaponProperties, built one record at a time, with switches that
 * conflict settled here so that the trigger code need not weigh them again. The gear stat yields
 * its attack and defence pairs, and separately a ranking of attributes by attack. Validation
 * stands apart from the conversion: it reports a bad pair of durations but changes nothing, and
 * GenerateWeaponProperties does not call it.
 */
#include "weapons/model/WeaponStat.h"

#include <algorithm>

#include "core/util/CommonUtilities.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Core::Weapons {

std::shared_ptr<WeaponProperties> WeaponStat::GenerateWeaponProperties() const {
    auto properties = std::make_shared<WeaponProperties>();
    properties->WithEnergyProperties(
        WeaponEnergyProperties()
            .WithConsumptionPerShot(EnergyConsumptionPerShot)
            .WithOnHoldConsumptionPerSecond(static_cast<float>(EnergyOnHoldConsumptionPerSecond))
            .WithOnHoldFullyChargedConsumptionPerSecond(
                static_cast<float>(EnergyOnHoldFullyChargedConsumptionPerSecond))
            .WithRegenerationDelayDuration(EnergyRegenerationDelayDuration));

    // The records nest, so they are filled from the inside out: charge goes into combo, combo into
    // trigger. Each is moved on once complete, so later changes to these locals would not reach
    // the result.
    ChargeAttackProperties charge;
    charge.WithAutoRelease(IsChargeAttackAutoRelease)
        .WithActivateWindowDuration(ChargeAttackActivateWindowDuration)
        .WithMaxHoldDuration(ChargeAttackMaxHoldDuration)
        .WithWindupAnimation(ChargeAttackWindupAnimation);
    WeaponComboProperties combo;
    combo.WithComboOnPress(IsComboOnPress)
        .WithAutoCombo(IsAutoCombo)
        .WithChargeAttack(HasChargeAttack)
        .WithChargeAttackProperties(std::move(charge));
    // A combo on press switches semi-auto off, and a charge attack switches the plain fire on
    // release off, whatever the stat says. With IsSemiAuto at its default of true and
    // IsComboOnPress set, the record gets false, so holding does not enter the semi-auto branch of
    // WeaponTrigger::OnHoldTrigger.
    WeaponTriggerProperties trigger;
    trigger.WithFireOnPress(IsFireOnPress)
        .WithIgnoreCooldownOnPress(IgnoreCooldownOnPress)
        .WithAutoReleaseWhenNoEnergy(IsAutoReleaseWhenNoEnergy)
        .WithMaxHoldDuration(MaxHoldDuration)
        .WithSemiAuto(IsSemiAuto && !IsComboOnPress)
        .WithFireOnRelease(IsFireOnRelease && !HasChargeAttack)
        .WithComboProperties(std::move(combo));
    properties->WithTriggerProperties(std::move(trigger));

    properties->WithCooldownProperties(WeaponCooldownProperties().WithDuration(CooldownDuration));

    // The draw mode is kept as a plain number in the stat and cast without a range check, so it
    // has to match a value of the engine's enum.
    properties->WithTelegraphProperties(
        WeaponTelegraphProperties()
            .WithTelegraph(HasTelegraph)
            .WithTelegraphImage(TelegraphImage)
            .WithTelegraphDrawMode(static_cast<loom::render::SpriteDrawMode>(TelegraphDrawMode))
            .WithTelegraphLookAtAimDirection(TelegraphLookAtAimDirection)
            .WithTelegraphDynamicRange(TelegraphDynamicRange)
            .WithTelegraphDistance(TelegraphDistance)
            .WithTelegraphHeight(TelegraphHeight)
            .WithTelegraphScale(TelegraphScale));

    // Delays and durations that do not apply to the chosen attack style become zero. With
    // IsComboOnPress set, a FireDelayOnPress of 0.3 is stored as 0; combo steps have their own
    // delay, read through the combo record.
    properties->WithFireProperties(
        WeaponFireProperties()
            .WithDisplace(ProjectileDisplace)
            .WithSpread(ProjectileSpread)
            .WithCount(ProjectileCount)
            .WithFireDelayOnPress(IsComboOnPress ? 0.0f : FireDelayOnPress)
            .WithFireDelayOnRelease(HasChargeAttack ? 0.0f : FireDelayOnRelease)
            .WithFireDurationOnRelease(IsComboOnPress ? 0.0f : FireDurationOnRelease)
            .WithCenterOffset(FireCenterOffset)
            .WithIgnoreFreezeDirectionOnFire(IgnoreFreezeDirectionOnFire)
            .WithFixAimDirection(FixAimDirection));

    properties->WithDispersionProperties(WeaponDispersionProperties()
                                             .WithMinDispersion(MinDispersion)
                                             .WithMaxDispersion(MaxDispersion)
                                             .WithDispersionMode(DispersionMode)
                                             .WithDispersionChangePerShot(DispersionChangePerShot)
                                             .WithDispersionRevertRate(DispersionRevertRate));
    return properties;
}

void WeaponStat::Validate(const std::string& contextAssetName) const {
    // Equal durations pass, so the defaults of 0 and 0 give no warning; a window of 0.5 with a
    // maximum hold of 0.3 does.
    if (ChargeAttackMaxHoldDuration < ChargeAttackActivateWindowDuration) {
        CommonUtilities::Warn(contextAssetName,
                              loom::Format("WeaponStat: ChargeAttackActivateWindowDuration {0} > "
                                           "ChargeAttackMaxHoldDuration {1}!",
                                           ChargeAttackActivateWindowDuration, ChargeAttackMaxHoldDuration));
    }
}

WeaponGearProperties WeaponGearStat::GenerateGearProperties() const {
    return WeaponGearProperties()
        .WithStrengthAtLv50(StrengthAttack, StrengthDefence)
        .WithTechAtLv50(TechAttack, TechDefence)
        .WithOccultAtLv50(OccultAttack, OccultDefence);
}

std::vector<EAttribute> WeaponGearStat::GetBaseAttributes() const {
    // Listed in the order that ties must keep.
    std::vector<AttributeCompareData> pairs{{EAttribute::Strength, StrengthAttack},
                                            {EAttribute::Tech, TechAttack},
                                            {EAttribute::Occult, OccultAttack}};
    // The sort has to be stable for ties to keep that order: attacks of 10, 30 and 10 give Tech,
    // Strength, Occult.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.Attack > b.Attack; });
    std::vector<EAttribute> attributes;
    // Zero and negative attacks are dropped after sorting, so the result is empty when no attack
    // is positive.
    for (const auto& p : pairs) {
        if (p.Attack > 0.0f) attributes.push_back(p.Attribute);
    }
    return attributes;
}

}  // namespace Quillmoor::Core::Weapons
