#pragma once
// The tutorial reward: a cat hero, a weapon and a currency bundle, shown when
// the first tutorial map is won and whenever the start-up routing finds an
// early onboarding state. Opening it records `ClaimTutorialReward`; its
// continue button completes onboarding, which creates or signs in the real
// account and leads to the social hub. The screen grants nothing itself.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/hub/events/EventFieldTypes.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"
#include "core/wiring/RequiredLink.h"
#include "platform/engine/Task.h"

namespace loom {
class GameObject;
}

namespace Quillmoor {

class CatCharacterSO;
class BaseWeaponSO;

namespace TutorialRewardClaim {
class UI_TutorialRewardClaimView;
class UI_RewardItem;

// The display operations of a reward entry; each selects one page of `m_Type`.
void ShowCharacter(UI_RewardItem& item, const CatCharacterSO* cat);
void ShowWeapon(UI_RewardItem& item, const BaseWeaponSO* weapon,
                const std::vector<EAttribute>& baseAttributes);
void ShowItem(UI_RewardItem& item, const std::string& icon, int32_t amount);
void ShowSablePhoton(UI_RewardItem& item, int32_t amount);
void ShowSableGamma(UI_RewardItem& item, int32_t amount);
}  // namespace TutorialRewardClaim

// A user-interface cat model (the cat appearance of the home space).
class IRewardCatDisplay {
public:
    virtual ~IRewardCatDisplay() = default;
    virtual void HideCatDisplay(bool hide) = 0;
    virtual void SetAimDirection(float x, float y) = 0;
    virtual void SetAllAnimatorTrigger(const std::string& trigger) = 0;
};

class TutorialRewardClaimLogic : public SystemLogic {
public:
    using SystemLogic::SystemLogic;
};

class TutorialRewardClaimViewLogic : public ViewLogic {
public:
    static constexpr int32_t RewardCatID = 51;
    static constexpr int32_t RewardWeaponID = 11048;
    static constexpr int32_t RewardAuraEffect = 8;

    explicit TutorialRewardClaimViewLogic(const ScreenInputs& in);

    void CreateView(const ViewInfo* viewInfo) override;
    void SetupRewardDisplay(const CatCharacterSO* cat, const BaseWeaponSO* weapon);
    void ShowRewardDetails(const CatCharacterSO* cat, const BaseWeaponSO* weapon);
    loom::Task<void> ContinueButtonOnClickAsync();

    // ---- what this screen asks of others; tests and the executable replace them
    static inline std::function<const CatCharacterSO*(int32_t)> findCat;
    static inline std::function<const BaseWeaponSO*(int32_t)> findWeapon;
    static inline Wiring::RequiredLink<std::string(const std::string& itemId)> itemIcon{
        "TutorialRewardClaimViewLogic::itemIcon", Wiring::Road::Device};
    static inline Wiring::RequiredLink<std::vector<EAttribute>(const BaseWeaponSO&)> weaponBaseAttributes{
        "TutorialRewardClaimViewLogic::weaponBaseAttributes", Wiring::Road::Device};
    // The user-interface particle of an id in a holder.
    static inline Wiring::RequiredLink<void(int32_t particleID, loom::ui::UIObject* holder)> createParticle{
        "TutorialRewardClaimViewLogic::createParticle", Wiring::Road::Device};
    // Spawns a cat model holding the weapon; calls back when it is ready.
    static inline Wiring::RequiredLink<void(const CatCharacterSO*, int32_t weaponID,
                                            std::function<void(loom::GameObject*, IRewardCatDisplay*)>)>
        spawnRewardMirel{"TutorialRewardClaimViewLogic::spawnRewardMirel", Wiring::Road::Device};
    // Puts a spawned model's object into a holder graph.
    static inline Wiring::RequiredLink<void(loom::GameObject*, loom::ui::UIObject* holder)> placeInHolder{
        "TutorialRewardClaimViewLogic::placeInHolder", Wiring::Road::Device};

private:
    std::shared_ptr<TutorialRewardClaim::UI_TutorialRewardClaimView> _view;
};

}  // namespace Quillmoor
