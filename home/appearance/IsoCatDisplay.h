#pragma once
// The visual of every cat: four facing rigs (0 back-left, 1 front-left,
// 2 front-right, 3 back-right), exactly one shown at a time, drawn from the
// cat's appearance holder through the trait assigner, following the agent's
// look direction, their animators driven with shared parameters. It also
// shows what the cat holds: the melee sprite and weapon display roots of
// each rig, picked-up items and the item it is using, which every peer sees
// through two remote calls. Everything `Local_` acts on this peer's visuals
// only; a dedicated server keeps the same rigs and labels without drawing.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "agents/AgentServices.h"
#include "agents/player/Interaction.h"
#include "core/data/CharacterDefinitions.h"
#include "core/hub/SubscriptionToken.h"
#include "home/appearance/CatPartReference.h"
#include "home/appearance/CatTraitAssigner.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Vector2.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkString.h"
#include "platform/net/Rpc.h"
#include "weapons/model/WeaponAspectProperties.h"

namespace loom::animation {
class Animator;
class AnimatorController;
}  // namespace loom::animation
namespace loom::render {
class SpriteLibrary;
class SpriteRenderer;
class Sprite;
}  // namespace loom::render
namespace Quillmoor {
struct UseItemLocalEvent;
}
namespace Quillmoor::Agents {
class Agent;
class AgentDirection;
}  // namespace Quillmoor::Agents
namespace Quillmoor::Weapons::Service {
class WeaponToggleService;
}

namespace Quillmoor::Home {

class PlayerMirelData;

inline constexpr int kCatRigCount = 4;

class IsoCatDisplay : public loom::net::NetworkBehaviour,
                      public Agents::ICatDisplay,
                      public Agents::IHeldItemDisplay {
public:
    LOOM_COMPONENT(IsoCatDisplay)

    struct AnimatorTrigger {
        static constexpr const char* IdleTrigger = "IdleTrigger";
        static constexpr const char* FadeIn = "FadeIn";
        static constexpr const char* FadeOut = "FadeOut";
        static constexpr const char* Chanting2Trigger = "Chanting2Trigger";
    };
    struct AnimatorBool {
        static constexpr const char* isWalking = "isWalking";
        static constexpr const char* isGunPoint = "isGunPoint";
        static constexpr const char* isHandHold = "isHandHold";
        static constexpr const char* isShoulderCarry = "isShoulderCarry";
    };
    // The all-weapons disable source of a generic animation.
    static constexpr uint8_t PlayingGenericAnimationSource = 3;

    IsoCatDisplay();

    // Scene values.
    bool initWhenAwake = true;
    std::array<loom::Handle<loom::GameObject>, kCatRigCount> displayArray;
    std::array<loom::Handle<CatPartReference>, kCatRigCount> catPartReferences;
    std::array<loom::Handle<loom::render::SpriteLibrary>, kCatRigCount> spriteLibraries;
    loom::Handle<loom::GameObject> catStage;
    std::vector<loom::Handle<loom::GameObject>> catStages;
    loom::Handle<Weapons::Service::WeaponToggleService> _weaponToggleService;
    bool _isVisualOnly = false;
    loom::Handle<PlayerMirelData> catData;
    loom::Handle<Agents::AgentDirection> agentDirection;
    bool _isOverrideDirection = false;
    loom::Vector2 _overrideDirection{1.0f, 0.0f};
    std::array<std::shared_ptr<loom::animation::AnimatorController>, kCatRigCount> _runtimeAnimatorController;

    PlayerMirelData* CatData() const { return catData.Get(); }
    const std::array<loom::Handle<CatPartReference>, kCatRigCount>& CatPartReferences() const {
        return catPartReferences;
    }
    Agents::AgentDirection* AgentDirection() const { return agentDirection.Get(); }
    int32_t CurrentDirectionIndex() const { return _currentDirectionIndex; }
    bool IsHidingCatDisplay() const { return _local_isHidingCatDisplay; }
    loom::GameObject* UsingItem() const { return _usingItem.Get(); }

    // Appearance.
    void Local_SetCatDisplay(std::function<void()> callback);
    void InitMirelDisplay();

    // Facing.
    void Local_ForceSetDirectionIndex(int32_t index);
    void Local_ForceSetDirectionIndex(loom::Vector2 direction);
    void Local_TrySetDirectionOnRender(loom::Vector2 direction);
    void Local_HideCatDisplay(bool isHide);

    // Stages.
    void Local_ToggleCatStage(bool isOn);
    void Local_SetCatStage(ERarity rarity);

    // Animator parameters.
    void Local_SetAllAnimatorBool(std::string_view name, bool value);
    void Local_SetAllAnimatorTrigger(std::string_view name) override;
    void Local_UpdateWeaponAnimationType(EWeaponAnimationType type);
    // The weapon layer names the animation type by its number.
    void Local_UpdateWeaponAnimationType(int32_t type) override {
        Local_UpdateWeaponAnimationType(static_cast<EWeaponAnimationType>(type));
    }

    // Generic animation events (nothing on a peer without a local player).
    void Local_TriggerFrontLeftGenericAnimationEvent(std::string_view triggerName) override;
    void Local_TriggerGenericAnimationEvent(std::string_view triggerName);
    void Local_ResetAnimationAndReturnToCatDisplay() override;
    void Network_ToggleWeaponDisplay(bool toggle);

    // Weapons.
    void Local_OverrideMeleeWeaponDisplay(std::shared_ptr<loom::render::Sprite> front,
                                          std::shared_ptr<loom::render::Sprite> back);
    void Local_OverrideSelectWeaponDisplay(std::shared_ptr<loom::render::Sprite> weaponSprite);
    // The weapon layer names the sprites.
    void Local_OverrideHandheldSprites(const std::string& front, const std::string& back) override {
        Local_OverrideMeleeWeaponDisplay(SpriteNamed(front), SpriteNamed(back));
    }
    void Local_OverrideSelectWeaponIcon(const std::string& icon) override {
        Local_OverrideSelectWeaponDisplay(SpriteNamed(icon));
    }
    void Local_ToggleMeleeWeaponDisplay(bool isEnabled);
    std::vector<loom::Transform*> Local_GetActiveWeaponDisplayParents() const;
    void Local_FadeInWeaponDisplay();
    void Local_FadeOutWeaponDisplay();
    // The cat leaves the round: "FadeOut" on every animator and the held
    // weapon faded out.
    void Local_FadeOut();
    static loom::render::SpriteRenderer* GetMeleeSpriteRenderer(CatPartReference* catPartReference);
    // A weapon's sprite by its name: the drawing backend installs the
    // look-up; without one a 1-pixel stand-in carries the name, so a
    // headless peer still knows what is held. None for an empty name.
    static inline std::function<std::shared_ptr<loom::render::Sprite>(const std::string&)> spriteByName;
    static std::shared_ptr<loom::render::Sprite> SpriteNamed(const std::string& name);

    // Held items.
    void Local_PickupItem(Agents::IPickableItem& item) override;
    void Local_DropItem(Agents::IPickableItem& item) override;
    loom::Transform* GetHandHoldTransform() const;
    CatPartReference* GetCurrentBoneRoot() const;

    // Used items, shown on every peer.
    void RPC_SpawnUsingItem(const std::string& itemId, int16_t boneRootIndex);
    void RPC_CancelUsingItem();

    // The one trait assigner of this display.
    CatTraitAssigner& TraitAssigner() { return _catTraitAssigner; }
    loom::animation::Animator* RigAnimator(int index) const {
        return _animators[static_cast<size_t>(index)].Get();
    }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void Render() override;

private:
    void ConnectCatData();
    void DisconnectCatData();
    void SetRuntimeAnimatorController();
    void ResetRuntimeAnimatorController();
    void ShowRigs(int32_t index);
    void ApplyRememberedBools(loom::animation::Animator* animator);
    bool HasLocalPlayer() const;
    void OnUsingItemEvent(const UseItemLocalEvent& e);
    void SpawnUsingItem(const std::string& itemId, int boneRootIndex);
    void CancelUsingItem();
    std::vector<loom::render::SpriteRenderer*> WeaponDisplayRenderers() const;

    loom::Routine SetCatDisplayRoutine(std::function<void()> callback);
    loom::Routine ApplyRig(int index, const DisplayCatContext* context, const DisplayCatContext* fallback,
                           const PlayerMirelDisplayData* data, std::function<void()> callback);
    loom::Routine SetAllAnimatorBoolRoutine(bool handHold, bool shoulderCarry);
    loom::Routine StaggeredSetBool(std::string name, bool value);

    std::array<loom::Handle<loom::animation::Animator>, kCatRigCount> _animators;
    int32_t _currentDirectionIndex = 0;
    int32_t _previousDirectionIndex = 0;
    loom::Handle<loom::GameObject> _usingItem;
    bool _local_isHidingCatDisplay = false;
    TokenList _tokenList;
    CatTraitAssigner _catTraitAssigner;
    loom::RoutineHandle _setCatDisplayCoroutine;
    loom::RoutineHandle _setAllAnimatorBoolCoroutine;
    loom::SignalConnection _catDataConnection = 0;
    // The bools set on the rigs: a controller detached during a redraw gets
    // them again when it comes back.
    std::map<std::string, bool, std::less<>> _rememberedBools;

    using Text32 = loom::net::NetworkString<32>;
    loom::net::Rpc<Text32, int16_t> rpcSpawnUsingItem;
    loom::net::Rpc<> rpcCancelUsingItem;
};

// The fade-out of a player agent's cat display, when it has one (a
// dedicated server's stand-in has none).
void FadeOutPlayerCat(Agents::Agent* agent);

}  // namespace Quillmoor::Home
