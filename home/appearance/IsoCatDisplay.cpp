/*
 * Draws one cat as a set of rigs, one per facing, and shows a single rig at a time by switching
 * sprite renderers. A look enters through catData, whose signal starts a coroutine that redraws
 * the rigs one after another, a frame apart, with each animator controller taken off while its rig
 * is dressed. Visual-only cats are set up in OnEnable and undone in OnDisable, networked ones in
 * Spawned and Despawned; both restore the controllers and connect the handler before asking for
 * the first look. Render turns the look direction into a rig index, which held items and item
 * events then use. A used item travels from a local event through an RPC to a spawn on each peer.
 */
#include "home/appearance/IsoCatDisplay.h"

#include <optional>

#include "agents/AgentDirection.h"
#include "agents/player/PlayerAgent.h"
#include "agents/records/PlayerUtilities.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/util/AnimatorExtension.h"
#include "core/util/DirectionHelper.h"
#include "home/appearance/CatCatalogues.h"
#include "home/appearance/PlayerMirelData.h"
#include "inventory/ConsumableItemDisplay.h"
#include "maps/pickables/PickableItem.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/tween/Tween.h"
#include "weapons/services/WeaponToggleService.h"

namespace Quillmoor::Home {

using Attribute::EGameState;
using Common::Utilities::AnimatorExtension;
using loom::render::SpriteRenderer;
using Maps::Models::GameContext;
namespace S = loom::net;

namespace {

// Builds the path from an object up to its root for the log, such as "HH < Arm < Cat". A null
// object gives an empty string.
std::string Names(loom::GameObject* o) {
    std::string out;
    for (; o; o = o->parent()) out += (out.empty() ? "" : " < ") + o->name();
    return out;
}

}  // namespace

// Both RPCs accept a call from the state authority or the input authority and run on all peers,
// the sender included. The handlers only unpack the arguments; checking them is left to
// SpawnUsingItem.
IsoCatDisplay::IsoCatDisplay()
    : rpcSpawnUsingItem(this, "RPC_SpawnUsingItem",
                        S::RpcSources::StateAuthority | S::RpcSources::InputAuthority, S::RpcTargets::All,
                        [this](const Text32& itemId, int16_t boneRootIndex) {
                            SpawnUsingItem(itemId.Value(), boneRootIndex);
                        }),
      rpcCancelUsingItem(this, "RPC_CancelUsingItem",
                         S::RpcSources::StateAuthority | S::RpcSources::InputAuthority, S::RpcTargets::All,
                         [this] { CancelUsingItem(); }) {}

// ---- life cycle

void IsoCatDisplay::Awake() {
    // The arrays run in parallel: index i means the same rig in displayArray, _animators,
    // catPartReferences and _runtimeAnimatorController. A rig without a root or animator keeps a
    // null entry, which the later loops skip.
    for (size_t i = 0; i < displayArray.size(); ++i) {
        auto* root = displayArray[i].Get();
        auto* animator = root ? root->GetComponent<loom::animation::Animator>() : nullptr;
        _animators[i] = animator;
        if (!animator) continue;
        // A controller already assigned in the array wins over the animator's own; otherwise the
        // animator's own is kept so that it can be put back later.
        if (!_runtimeAnimatorController[i])
            _runtimeAnimatorController[i] = animator->runtimeAnimatorController();
        else
            animator->SetRuntimeAnimatorController(_runtimeAnimatorController[i]);
    }
}

// Puts the kept controllers back on animators that lost theirs in ResetRuntimeAnimatorController
// or in a redraw that was stopped halfway. An animator that still has a controller is left alone,
// so its state is not restarted.
void IsoCatDisplay::SetRuntimeAnimatorController() {
    for (size_t i = 0; i < _animators.size(); ++i) {
        auto* animator = _animators[i].Get();
        if (!animator) continue;
        // This has to come before the restore: when nothing was kept yet, the animator's present
        // controller becomes the kept one.
        if (!_runtimeAnimatorController[i])
            _runtimeAnimatorController[i] = animator->runtimeAnimatorController();
        if (!animator->hasController()) animator->SetRuntimeAnimatorController(_runtimeAnimatorController[i]);
    }
}

// Only the animators let go of their controllers; the kept copies stay in
// _runtimeAnimatorController for the next enable or spawn.
void IsoCatDisplay::ResetRuntimeAnimatorController() {
    for (auto& animator : _animators)
        if (animator) animator->SetRuntimeAnimatorController(nullptr);
}

void IsoCatDisplay::ConnectCatData() {
    // A connection id of 0 means not connected. The guard makes a second call harmless, so one
    // change of look does not start the redraw twice.
    if (!catData || _catDataConnection) return;
    _catDataConnection = catData->OnSetCatDisplay.Connect(
        [this](std::function<void()> callback) { Local_SetCatDisplay(std::move(callback)); });
}

void IsoCatDisplay::DisconnectCatData() {
    // The id is cleared even when catData is already gone, so that a later ConnectCatData can
    // connect again.
    if (catData && _catDataConnection) catData->OnSetCatDisplay.Disconnect(_catDataConnection);
    _catDataConnection = 0;
}

void IsoCatDisplay::OnEnable() {
    // Networked cats are set up in Spawned instead, once their authority is known. OnDisable makes
    // the same test, so the animator usage added here is matched by one removal there.
    if (!_isVisualOnly) return;
    SetRuntimeAnimatorController();
    for (auto& animator : _animators)
        if (animator) AnimatorExtension::AddAnimatorUsage(animator.Get());
    // The handler comes first so that the starting look is drawn.
    ConnectCatData();
    // Every rig starts switched on; only the shown one stays on.
    ShowRigs(_currentDirectionIndex);
    if (initWhenAwake) InitMirelDisplay();
}

void IsoCatDisplay::OnDisable() {
    if (!_isVisualOnly) return;
    DisconnectCatData();
    // The redraw may be stopped while a rig has no controller. That rig gets the kept one from
    // SetRuntimeAnimatorController on the next enable.
    if (_setCatDisplayCoroutine) StopCoroutine(_setCatDisplayCoroutine);
    ResetRuntimeAnimatorController();
    for (auto& animator : _animators)
        if (animator) AnimatorExtension::RemoveAnimatorUsage(animator.Get());
}

void IsoCatDisplay::Spawned() {
    // The player character and its pickups act on the cat through this.
    if (auto* player = gameObject()->GetComponentInParent<Agents::PlayerAgent>(true)) {
        // An already registered display is not replaced, so with several displays under one player
        // the first to spawn stays the player's. The pickup controller below follows the same
        // rule.
        if (!player->CatDisplay()) player->SetCatDisplay(this);
        if (auto* pickup = player->gameObject()->GetComponentInChildren<Agents::PlayerPickupController>(true))
            if (!pickup->_catDisplay) pickup->_catDisplay = this;
    }
    // Despawned takes the controllers off, so an object that is spawned again needs them back
    // before it is drawn.
    SetRuntimeAnimatorController();
    // Only the peer that controls this cat listens for its item events. The others learn of them
    // through the RPCs, so one use leads to one spawn per peer.
    if (HasInputAuthority()) {
        if (auto* hub = MessageHubSingleton::Instance())
            _tokenList.push_back(hub->Subscribe<UseItemLocalEvent>(
                [this](const UseItemLocalEvent& e) { OnUsingItemEvent(e); }));
    }
    ConnectCatData();
    ShowRigs(_currentDirectionIndex);
    if (initWhenAwake) InitMirelDisplay();
}

void IsoCatDisplay::Despawned(loom::net::NetworkRunner&, bool) {
    // The tokens are dropped even when the hub no longer exists, so a later spawn starts with an
    // empty list.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    DisconnectCatData();
    if (_setCatDisplayCoroutine) StopCoroutine(_setCatDisplayCoroutine);
    ResetRuntimeAnimatorController();
}

// ---- appearance

void IsoCatDisplay::InitMirelDisplay() {
    // Chooses where the first look comes from, by game state and ownership, and hands it to
    // catData. The defaults are set up first because applyDefault reads them back through
    // DisplayData.
    if (!catData) return;
    catData->SetupDefaultCatDisplayData();
    auto applyDefault = [this] { catData->SetCatDisplay(catData->DisplayData(), {}); };
    // The local player's own choice: a selected character comes first, then an NFT that has
    // details, then the default. A selected character whose definition is missing falls through to
    // the NFT.
    auto applyLocalChoice = [this, applyDefault] {
        UserRuntimeData* runtime = UserRuntimeData::Instance.get();
        auto* profile = runtime ? &runtime->playerProfile : nullptr;
        if (profile && profile->HasSelectedCharacter() && profile->CurrentCatCharacterSO()) {
            // The record is a fresh copy, so later changes to the displayed look do not reach the
            // character definition. The other branches also hand over records of their own.
            catData->SetCatDisplay(
                std::make_shared<PlayerMirelDisplayData>(profile->CurrentCatCharacterSO()->CatDisplayData()),
                {});
        } else if (const APINFT* nft = profile ? profile->CurrentCatNFT() : nullptr; nft && nft->details) {
            catData->SetCatDisplay(std::make_shared<PlayerMirelDisplayData>(
                                       PlayerUtilities::AttributesToPlayerMirelDisplayData(*nft->details)),
                                   {});
        } else {
            // A player who has chosen no cat yet is drawn as the default one,
            // not as nothing.
            applyDefault();
        }
    };
    // The look the owning player has in the session. With no session, or no room player for the
    // input authority, the default is drawn.
    auto applyRoomPlayer = [this, applyDefault] {
        Networking::RoomPlayer* roomPlayer =
            Networking::Session::HasInstance()
                ? Networking::Session::Instance()->GetRoomPlayer(inputAuthority())
                : nullptr;
        if (!roomPlayer) return applyDefault();
        catData->SetCatDisplay(std::make_shared<PlayerMirelDisplayData>(roomPlayer->PlayerMirelDisplayData()),
                               {});
    };
    // False for an object that is not spawned, such as a visual-only cat, and for a spawned one
    // that no real player owns. The spawn test comes first so that the authority is not asked for
    // before it exists.
    const bool hasAuthorityOwner = IsSpawned() && inputAuthority().IsRealPlayer();
    switch (GameContext::CurrentGameState()) {
        case EGameState::SocialHub:
        case EGameState::SocialHubInRoom:
            // In the hub another player's cat gets no look from here; it keeps what
            // SetupDefaultCatDisplayData left until something else sets one.
            if (HasInputAuthority()) applyLocalChoice();
            break;
        // In a match even the local player's cat is drawn from the room record, not from the
        // profile.
        case EGameState::MainGame:
            if (!hasAuthorityOwner)
                applyDefault();
            else
                applyRoomPlayer();
            break;
        // At home the local player sees the choice in the profile, while visitors are drawn from
        // their room records. A cat without an owner gets the default.
        case EGameState::HomeSpace:
        case EGameState::HomeSpaceInRoom:
            if (!hasAuthorityOwner)
                applyDefault();
            else if (HasInputAuthority())
                applyLocalChoice();
            else
                applyRoomPlayer();
            break;
    }
}

void IsoCatDisplay::Local_SetCatDisplay(std::function<void()> callback) {
    // A newer look replaces a redraw still under way, so two redraws do not dress the same rigs in
    // turns. The stopped one's callback is not called unless rig 1 was already finished.
    if (_setCatDisplayCoroutine) StopCoroutine(_setCatDisplayCoroutine);
    _setCatDisplayCoroutine = StartCoroutine(SetCatDisplayRoutine(std::move(callback)), "SetCatDisplay");
}

loom::Routine IsoCatDisplay::SetCatDisplayRoutine(std::function<void()> callback) {
    // The routine holds its own share of the record, so the raw pointer passed to ApplyRig stays
    // valid across the waits even if catData takes a new record meanwhile.
    DisplayRecord record = catData ? catData->DisplayData() : nullptr;
    if (!record) record = std::make_shared<PlayerMirelDisplayData>(PlayerMirelData::WhiteCat());
    // All rigs are cleared before the first is dressed, so a part of the old look does not linger
    // on a rig whose turn comes some frames later.
    for (auto& reference : catPartReferences)
        if (reference) _catTraitAssigner.RemoveCatParts(*reference);

    const CatCatalogues fetched = CatCatalogues::Fetch();
    const auto& catalogues = fetched.catalogues;
    const auto& libraries = fetched.libraries;
    for (size_t i = 0; i < spriteLibraries.size() && i < libraries.size(); ++i)
        if (spriteLibraries[i]) spriteLibraries[i]->SetSpriteLibraryAsset(libraries[i]);
    // The contexts live in this routine's frame, so the pointers that at() gives out hold across
    // each co_await. A direction without a catalogue stays empty and at() yields null for it; a
    // missing library alone still gives a context, with a null library.
    std::array<std::optional<DisplayCatContext>, kCatRigCount> contexts;
    for (size_t i = 0; i < contexts.size() && i < catalogues.size(); ++i)
        if (catalogues[i]) contexts[i].emplace(catalogues[i], i < libraries.size() ? libraries[i] : nullptr);
    auto at = [&](int i) -> const DisplayCatContext* { return contexts[i] ? &*contexts[i] : nullptr; };

    // Rigs 2 and 3 may borrow parts from the catalogues of rigs 1 and 0, so those two get a
    // fallback. Rig 1 goes first and carries the callback, which therefore runs after about one
    // frame and not after the whole set.
    co_await ApplyRig(1, at(1), nullptr, record.get(), std::move(callback));
    co_await ApplyRig(2, at(2), at(1), record.get(), {});
    co_await ApplyRig(0, at(0), nullptr, record.get(), {});
    co_await ApplyRig(3, at(3), at(0), record.get(), {});
}

loom::Routine IsoCatDisplay::ApplyRig(int index, const DisplayCatContext* context,
                                      const DisplayCatContext* fallback, const PlayerMirelDisplayData* data,
                                      std::function<void()> callback) {
    if (!context) {
        // Nothing to draw with (the sprite catalogues are not loaded): the
        // model stays as it is, and whoever waits for the look is told.
        if (index == 1 && callback) callback();
        co_return;
    }
    const auto i = static_cast<size_t>(index);
    // The controller is remembered before it is taken off, so the one in use comes back rather
    // than the one kept at Awake, should they differ.
    loom::animation::Animator* animator = _animators[i].Get();
    std::shared_ptr<loom::animation::AnimatorController> controller;
    if (animator) {
        controller = animator->runtimeAnimatorController();
        animator->SetRuntimeAnimatorController(nullptr);
    }
    if (CatPartReference* reference = catPartReferences[i].Get()) {
        loom::Transform* root = displayArray[i] ? displayArray[i]->transform() : nullptr;
        _catTraitAssigner.AssignCatParts(context, fallback, *reference, root, *data);
    }
    co_await loom::NextFrame();
    // The animator is fetched again through its handle because it may have been destroyed during
    // the frame's wait; the pointer from before the wait must not be used.
    if ((animator = _animators[i].Get())) {
        // A redraw stopped while this controller was away leaves none to
        // take back: the kept one serves.
        animator->SetRuntimeAnimatorController(controller ? controller : _runtimeAnimatorController[i]);
        // Bools set while the controller was away could not take hold on this rig, so the
        // remembered ones are written again after the swap.
        ApplyRememberedBools(animator);
    }
    if (index == 1 && callback) callback();
}

// ---- facing

void IsoCatDisplay::Render() {
    // An override direction wins over the agent's look direction. With neither, the facing stays
    // as it was.
    loom::Vector2 direction = _overrideDirection;
    if (!_isOverrideDirection) {
        if (!agentDirection) return;
        direction = agentDirection->LocalNetwork_LookDirection_Normalized();
    }
    Local_TrySetDirectionOnRender(direction);
}

void IsoCatDisplay::Local_ForceSetDirectionIndex(int32_t index) {
    if (index < 0 || index >= kCatRigCount) return;
    // While hidden, a new facing is dropped rather than recorded; otherwise ShowRigs would make
    // the cat visible again. After unhiding, the next Render brings the facing up to date.
    if (index == _previousDirectionIndex || _local_isHidingCatDisplay) return;
    _previousDirectionIndex = index;
    ShowRigs(index);
    _currentDirectionIndex = index;
}

void IsoCatDisplay::Local_ForceSetDirectionIndex(loom::Vector2 direction) {
    Local_ForceSetDirectionIndex(DirectionHelper::DirectionToIndex(direction));
}

void IsoCatDisplay::Local_TrySetDirectionOnRender(loom::Vector2 direction) {
    // The freeze holds back only this path from Render. The force methods still turn a frozen cat,
    // and on an unfrozen one the next Render may replace the forced facing.
    if (agentDirection && agentDirection->Network_IsDirectionFrozen()) return;
    Local_ForceSetDirectionIndex(direction);
}

// Switches renderers and leaves the rig objects as they are. An index that matches no rig hides
// them all.
void IsoCatDisplay::ShowRigs(int32_t index) {
    for (size_t i = 0; i < catPartReferences.size(); ++i)
        if (catPartReferences[i])
            catPartReferences[i]->EnableSpriteRenderers(static_cast<int32_t>(i) == index);
}

void IsoCatDisplay::Local_HideCatDisplay(bool isHide) {
    _local_isHidingCatDisplay = isHide;
    if (isHide) {
        for (auto& reference : catPartReferences)
            if (reference) reference->EnableSpriteRenderers(false);
    } else {
        // Shows the last facing that was applied, since none was recorded while the cat was
        // hidden.
        ShowRigs(_previousDirectionIndex);
    }
}

// ---- stages

void IsoCatDisplay::Local_ToggleCatStage(bool isOn) {
    if (catStage) catStage->SetActive(isOn);
}

void IsoCatDisplay::Local_SetCatStage(ERarity rarity) {
    // The rarity's number is one above the stage's index: rarity 3 turns on catStages[2] and turns
    // the other three off. A number outside 1 to 4 turns all four off. With fewer than four stages
    // nothing is touched.
    if (catStages.size() < 4) return;
    for (int i = 0; i < 4; ++i)
        if (catStages[static_cast<size_t>(i)])
            catStages[static_cast<size_t>(i)]->SetActive(static_cast<int>(rarity) == i + 1);
}

// ---- animator parameters

void IsoCatDisplay::Local_SetAllAnimatorBool(std::string_view name, bool value) {
    // Stored before the loop so that a rig being redrawn now, or one that gets its controller
    // later in a redraw, still receives the value from ApplyRememberedBools.
    _rememberedBools[std::string(name)] = value;
    for (size_t i = 0; i < _animators.size(); ++i) {
        if (!_animators[i]) {
            loom::Log::Error(
                loom::Format("IsoCatDisplay.Local_SetAllAnimatorBool: animator {0} is null! Ignoring...",
                             static_cast<int>(i)));
            continue;
        }
        AnimatorExtension::SetBoolSafe(_animators[i].Get(), name, value, false);
    }
}

void IsoCatDisplay::ApplyRememberedBools(loom::animation::Animator* animator) {
    for (const auto& [name, value] : _rememberedBools)
        AnimatorExtension::SetBoolSafe(animator, name, value, false);
}

// Fires a trigger on each rig so that hidden ones stay in step with the shown one. Unlike bools,
// triggers are not remembered, so a redraw does not replay them.
void IsoCatDisplay::Local_SetAllAnimatorTrigger(std::string_view name) {
    for (size_t i = 0; i < _animators.size(); ++i) {
        auto* animator = _animators[i].Get();
        if (!animator) {
            loom::Log::Error(loom::Format("IsoCatDisplay.Local_SetAllAnimatorTrigger: animator {0} is null!",
                                          static_cast<int>(i)));
            continue;
        }
        // A pending idle trigger is cleared first, as it could otherwise pull the animator out of
        // the new animation. When the name is IdleTrigger itself, it is reset twice and then set,
        // so it still fires.
        AnimatorExtension::ResetTriggerSafe(animator, AnimatorTrigger::IdleTrigger);
        AnimatorExtension::ResetTriggerSafe(animator, name);
        AnimatorExtension::SetTriggerSafe(animator, name);
    }
}

// At most one of the two bools is true: HandHold gives true and false, ShoulderCarry false and
// true, and another type gives false for both.
void IsoCatDisplay::Local_UpdateWeaponAnimationType(EWeaponAnimationType type) {
    const bool handHold = type == EWeaponAnimationType::HandHold;
    const bool shoulderCarry = type == EWeaponAnimationType::ShoulderCarry;
    Local_SetAllAnimatorBool(AnimatorBool::isHandHold, handHold);
    Local_SetAllAnimatorBool(AnimatorBool::isShoulderCarry, shoulderCarry);
    // The values are set at once above and then repeated rig by rig over the next frames. An
    // earlier run must be stopped first, or it would write its old values over the new ones.
    if (_setAllAnimatorBoolCoroutine) StopCoroutine(_setAllAnimatorBoolCoroutine);
    _setAllAnimatorBoolCoroutine =
        StartCoroutine(SetAllAnimatorBoolRoutine(handHold, shoulderCarry), "SetAllBool");
}

// Each bool takes one frame per animator present, so four animators need eight frames in all. The
// handle is cleared at the end to show that no run is pending.
loom::Routine IsoCatDisplay::SetAllAnimatorBoolRoutine(bool handHold, bool shoulderCarry) {
    co_await StaggeredSetBool(AnimatorBool::isHandHold, handHold);
    co_await StaggeredSetBool(AnimatorBool::isShoulderCarry, shoulderCarry);
    _setAllAnimatorBoolCoroutine = loom::RoutineHandle();
}

// The name is taken by value because the routine outlives the call that started it; a view could
// point at text that is gone after the first wait.
loom::Routine IsoCatDisplay::StaggeredSetBool(std::string name, bool value) {
    for (size_t i = 0; i < _animators.size(); ++i) {
        if (!_animators[i]) {
            loom::Log::Error(
                loom::Format("IsoCatDisplay.Local_SetAllAnimatorBool: animator {0} is null! Ignoring...",
                             static_cast<int>(i)));
            continue;
        }
        co_await loom::NextFrame();
        // Tested again because the animator may have disappeared during the wait.
        if (_animators[i]) AnimatorExtension::SetBoolSafe(_animators[i].Get(), name, value, false);
    }
}

// ---- generic animation events

bool IsoCatDisplay::HasLocalPlayer() const {
    // False without a runner, so the generic animation methods below do nothing on a cat outside a
    // network session.
    return runner() && runner()->localPlayer().IsRealPlayer();
}

void IsoCatDisplay::Local_TriggerFrontLeftGenericAnimationEvent(std::string_view triggerName) {
    if (!HasLocalPlayer()) return;
    // Weapons are put away before the trigger fires; Local_ResetAnimationAndReturnToCatDisplay is
    // the counterpart that brings them back.
    Network_ToggleWeaponDisplay(false);
    Local_ForceSetDirectionIndex(DirectionHelper::FrontLeft);
    Local_SetAllAnimatorTrigger(triggerName);
}

void IsoCatDisplay::Local_TriggerGenericAnimationEvent(std::string_view triggerName) {
    if (!HasLocalPlayer()) return;
    Network_ToggleWeaponDisplay(false);
    // Generic animations play on a front rig, and the cat keeps its side: BackRight turns to
    // FrontRight, while BackLeft turns to FrontLeft.
    const bool right = _currentDirectionIndex == DirectionHelper::FrontRight ||
                       _currentDirectionIndex == DirectionHelper::BackRight;
    Local_ForceSetDirectionIndex(right ? DirectionHelper::FrontRight : DirectionHelper::FrontLeft);
    Local_SetAllAnimatorTrigger(triggerName);
}

void IsoCatDisplay::Local_ResetAnimationAndReturnToCatDisplay() {
    if (!HasLocalPlayer()) return;
    Local_SetAllAnimatorTrigger(AnimatorTrigger::IdleTrigger);
    Network_ToggleWeaponDisplay(true);
}

void IsoCatDisplay::Network_ToggleWeaponDisplay(bool toggle) {
    auto* service = _weaponToggleService.Get();
    if (!service) return;
    // The sense is reversed: the target disables weapons, so true removes the source and false
    // adds it. Both calls must name the same source, or the removal would not undo the addition.
    if (toggle)
        service->Network_RemoveToggleSource(EWeaponToggleTarget::AllWeaponsDisable,
                                            PlayingGenericAnimationSource);
    else
        service->Network_AddToggleSource(EWeaponToggleTarget::AllWeaponsDisable,
                                         PlayingGenericAnimationSource);
}

// ---- weapons

SpriteRenderer* IsoCatDisplay::GetMeleeSpriteRenderer(CatPartReference* reference) {
    // A missing rig, a missing MELEE part and a missing renderer all end in one log entry and
    // null, and the callers skip that rig.
    loom::GameObject* melee = reference ? reference->Part(ECatPart::MELEE) : nullptr;
    SpriteRenderer* renderer = melee ? melee->GetComponent<SpriteRenderer>() : nullptr;
    if (!renderer)
        loom::Log::Error("IsoCatDisplay.GetMeleeSpriteRenderer: the rig has no MELEE sprite renderer.");
    return renderer;
}

std::shared_ptr<loom::render::Sprite> IsoCatDisplay::SpriteNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    // The spriteByName hook decides when it is set. Without it a one-pixel sprite is made that
    // carries the right name, so code that compares names still works.
    if (spriteByName) return spriteByName(name);
    return loom::render::Sprite::Create(loom::render::Texture2D::Create(name, 1, 1), {0, 0, 1, 1},
                                        {0.5f, 0.5f}, 100.0f, name);
}

void IsoCatDisplay::Local_OverrideMeleeWeaponDisplay(std::shared_ptr<loom::render::Sprite> front,
                                                     std::shared_ptr<loom::render::Sprite> back) {
    for (size_t i = 0; i < catPartReferences.size(); ++i) {
        // Front-facing rigs get the front picture and the others the back one, so the weapon
        // matches whichever rig is shown next.
        if (SpriteRenderer* r = GetMeleeSpriteRenderer(catPartReferences[i].Get()))
            r->SetSprite(DirectionHelper::IsFrontFacing(static_cast<int32_t>(i)) ? front : back);
    }
}

void IsoCatDisplay::Local_OverrideSelectWeaponDisplay(std::shared_ptr<loom::render::Sprite> weaponSprite) {
    if (SpriteRenderer* r = GetMeleeSpriteRenderer(catPartReferences[DirectionHelper::FrontLeft].Get()))
        r->SetSprite(std::move(weaponSprite));
}

void IsoCatDisplay::Local_ToggleMeleeWeaponDisplay(bool isEnabled) {
    for (auto& reference : catPartReferences)
        if (SpriteRenderer* r = GetMeleeSpriteRenderer(reference.Get())) r->SetEnabled(isEnabled);
}

// The first child of each MELEE part is taken as the weapon root. Rigs without one are left out,
// so a position in the result is not a rig index.
std::vector<loom::Transform*> IsoCatDisplay::Local_GetActiveWeaponDisplayParents() const {
    std::vector<loom::Transform*> parents;
    for (const auto& reference : catPartReferences) {
        loom::GameObject* melee = reference ? reference->Part(ECatPart::MELEE) : nullptr;
        if (!melee) continue;
        if (melee->childCount() < 1) {
            loom::Log::Warning("IsoCatDisplay.Local_GetActiveWeaponDisplayParents: " + melee->name() +
                               " has no weapon display root.");
            continue;
        }
        parents.push_back(melee->GetChild(0)->transform());
    }
    return parents;
}

std::vector<SpriteRenderer*> IsoCatDisplay::WeaponDisplayRenderers() const {
    std::vector<SpriteRenderer*> out;
    // Inactive renderers are included; the fades below treat them separately, so a weapon switched
    // on later already has the right alpha.
    for (loom::Transform* parent : Local_GetActiveWeaponDisplayParents())
        for (SpriteRenderer* r : parent->gameObject()->GetComponentsInChildren<SpriteRenderer>(true))
            out.push_back(r);
    return out;
}

namespace {
// The tween runs for a second after this call returns, so it holds a handle instead of the raw
// pointer. Once the renderer is destroyed, reads give 0 and writes do nothing. The colour is read
// afresh at each step so that only alpha changes.
void FadeAlpha(SpriteRenderer* renderer, float to) {
    loom::Handle<SpriteRenderer> handle(renderer);
    loom::tween::To(std::function<float()>([handle] { return handle ? handle->color().a : 0.0f; }),
                    std::function<void(float)>([handle](float a) {
                        if (!handle) return;
                        loom::Color c = handle->color();
                        c.a = a;
                        handle->SetColor(c);
                    }),
                    to, 1.0f)
        .SetEase(loom::tween::Ease::InOutQuad);
}
void SetAlpha(SpriteRenderer* renderer, float a) {
    loom::Color c = renderer->color();
    c.a = a;
    renderer->SetColor(c);
}
}  // namespace

void IsoCatDisplay::Local_FadeInWeaponDisplay() {
    for (SpriteRenderer* r : WeaponDisplayRenderers()) {
        // A visible weapon starts from alpha 0 and fades up, while a hidden one goes straight to 1
        // because nobody would see its fade.
        if (r->gameObject()->activeInHierarchy()) {
            SetAlpha(r, 0.0f);
            FadeAlpha(r, 1.0f);
        } else {
            SetAlpha(r, 1.0f);
        }
    }
}

void IsoCatDisplay::Local_FadeOutWeaponDisplay() {
    for (SpriteRenderer* r : WeaponDisplayRenderers()) {
        // The fade starts from the present alpha, so fading out halfway through a fade in does not
        // jump to full first.
        if (r->gameObject()->activeInHierarchy())
            FadeAlpha(r, 0.0f);
        else
            SetAlpha(r, 0.0f);
    }
}

void IsoCatDisplay::Local_FadeOut() {
    Local_SetAllAnimatorTrigger(AnimatorTrigger::FadeOut);
    Local_FadeOutWeaponDisplay();
}

void FadeOutPlayerCat(Agents::Agent* agent) {
    // A null agent, an agent that is not a player and a player with another kind of display all
    // end up as null here, and nothing happens.
    auto* player = dynamic_cast<Agents::PlayerAgent*>(agent);
    if (auto* display = player ? dynamic_cast<IsoCatDisplay*>(player->CatDisplay()) : nullptr)
        display->Local_FadeOut();
}

// ---- held items

CatPartReference* IsoCatDisplay::GetCurrentBoneRoot() const {
    // Takes the first rig in index order whose own object is active and which has a part
    // reference. With none, rig 0's reference is returned, which may be null.
    for (size_t i = 0; i < displayArray.size(); ++i)
        if (displayArray[i] && displayArray[i]->activeSelf() && catPartReferences[i])
            return catPartReferences[i].Get();
    return catPartReferences[0].Get();
}

loom::Transform* IsoCatDisplay::GetHandHoldTransform() const {
    CatPartReference* root = GetCurrentBoneRoot();
    loom::GameObject* hh = root ? root->Part(ECatPart::HH) : nullptr;
    return hh ? hh->transform() : nullptr;
}

void IsoCatDisplay::Local_PickupItem(Agents::IPickableItem& item) {
    auto* pickable = dynamic_cast<Maps::PickableItem*>(&item);
    if (!pickable) return;
    // The item is first placed at the hand and then moved under the cat's parent with its world
    // pose kept. It must happen in this order: the hand gives the position, and afterwards the
    // item no longer follows the bone.
    pickable->SetParentAndPositionToTransform(GetHandHoldTransform());
    pickable->transform()->SetParent(transform()->parent(), true);
    pickable->Client_SetPickupDisplay(agentDirection ? agentDirection->LocalNetwork_LookDirection_Normalized()
                                                     : loom::Vector2{0.0f, -1.0f});
}

void IsoCatDisplay::Local_DropItem(Agents::IPickableItem& item) {
    auto* pickable = dynamic_cast<Maps::PickableItem*>(&item);
    if (!pickable) return;
    // Unparented with its world pose kept, so the item drops where it was held.
    pickable->transform()->SetParent(nullptr, true);
    pickable->Client_SetDropDisplay();
}

// ---- used items

namespace {
// Shown: fruit and items that are not consumed, when they have a template.
bool Shows(const ItemDataSO& item) {
    // A consumed potion is not shown, a fruit is if it has a template, and so is a tool that is
    // not consumed.
    if (item.IsConsumable() && item.ItemType() != Inventory::Models::EItemType::Fruit) return false;
    return item.HasPrefab();
}
}  // namespace

void IsoCatDisplay::OnUsingItemEvent(const UseItemLocalEvent& e) {
    const ItemDataSO* item = e.ItemDataSO;
    const std::string id = item ? item->ItemID() : std::string();
    loom::Log::Info(
        loom::Format("IsoCatDisplay.OnUsingItemEvent:  isUsing: {0}, id: {1}, type: {2}, hasPrefab: {3}",
                     e.IsUsing ? "True" : "False", id, item ? static_cast<int>(item->ItemType()) : -1,
                     e.HasPrefab ? "True" : "False"));
    // The same rule as Shows, but with the event's own HasPrefab flag. It applies to the end of
    // use as well, so an item that was not shown sends no cancel either.
    if (!item || (item->IsConsumable() && item->ItemType() != Inventory::Models::EItemType::Fruit) ||
        !e.HasPrefab)
        return;
    // The hand is checked here before anything is sent. The index goes along with the id, so each
    // peer attaches the item to the rig the sender was facing with, not to its own current one.
    CatPartReference* rig = catPartReferences[static_cast<size_t>(_currentDirectionIndex)].Get();
    if (!rig || !rig->Part(ECatPart::HH)) {
        loom::Log::Error(loom::Format(
            "IsoCatDisplay.OnUsingItemEvent: Trying to display/hide {0} but HH on index {1} is null! [Debug "
            "Info] "
            "isUsing: {2}, hasPrefab: {3}",
            id, _currentDirectionIndex, e.IsUsing ? "True" : "False", e.HasPrefab ? "True" : "False"));
        return;
    }
    if (e.IsUsing)
        RPC_SpawnUsingItem(id, static_cast<int16_t>(_currentDirectionIndex));
    else
        RPC_CancelUsingItem();
}

void IsoCatDisplay::RPC_SpawnUsingItem(const std::string& itemId, int16_t boneRootIndex) {
    rpcSpawnUsingItem(Text32(itemId), boneRootIndex);
}

void IsoCatDisplay::RPC_CancelUsingItem() {
    rpcCancelUsingItem();
}

void IsoCatDisplay::SpawnUsingItem(const std::string& itemId, int boneRootIndex) {
    loom::Log::Info(
        loom::Format("IsoCatDisplay.SpawnUsingItem: '{0}' on boneRootIndex {1}", itemId, boneRootIndex));
    // The arguments arrive from another peer, so the index is checked before it reaches the array:
    // -1 and kCatRigCount are both refused. Each refusal in this method returns before
    // CancelUsingItem and so leaves an item already shown in place.
    if (boneRootIndex < 0 || boneRootIndex >= kCatRigCount) {
        loom::Log::Error(loom::Format("IsoCatDisplay.SpawnUsingItem: boneRootIndex {0} is no rig; refused.",
                                      boneRootIndex));
        return;
    }
    DataManager* data = DataManager::Instance();
    ItemDataSO* item = data ? data->FindItemByID(itemId, ItemReferenceType::ANY) : nullptr;
    if (!item) {
        loom::Log::Error(
            loom::Format("Cannot find item with item id '{0}' in DataManager.AllItems!", itemId));
        return;
    }
    // The sender made this test on its own event data; here it is repeated on the item this peer
    // found by id.
    if (!Shows(*item)) {
        loom::Log::Error(
            loom::Format("IsoCatDisplay.SpawnUsingItem: '{0}' is not shown while used; refused.", itemId));
        return;
    }
    CatPartReference* rig = catPartReferences[static_cast<size_t>(boneRootIndex)].Get();
    loom::GameObject* parent = rig ? rig->Part(ECatPart::HH) : nullptr;
    if (!parent) {
        loom::Log::Error(
            loom::Format("IsoCatDisplay.SpawnUsingItem: HH on index {0} is null!", boneRootIndex));
        return;
    }
    loom::Log::Info("IsoCatDisplay.SpawnUsingItem: Spawning " + item->ItemPrefab().key + " at " +
                    Names(parent));
    // One item is used at a time: an earlier one still shown goes.
    CancelUsingItem();
    loom::GameObject* instance = loom::Instantiate(item->ItemPrefab().key, parent);
    // By now the earlier item is gone, so a failed instantiation leaves the cat with nothing in
    // hand.
    if (!instance) return;
    _usingItem = instance;
    // Undoes the cat's scale on the item: at a cat scale of 2 the item's local scale is multiplied
    // by 0.5, at 0.5 by 2. Only x is read and applied to all axes. A scale of 0 is skipped, as the
    // division would have no usable result.
    const float x = transform()->localScale().x;
    if (x != 0.0f) instance->transform()->SetLocalScale(instance->transform()->localScale() * (1.0f / x));
    instance->transform()->SetRotation(loom::Quaternion::identity());
    // Comes after the scale and rotation are settled under the hand; the world pose is kept, so
    // the item stays at the hand's position without following the bone's later movement.
    instance->transform()->SetParent(transform()->parent(), true);
    // An item without this component is simply shown until it is cancelled. With it, the speed and
    // sorting are set before the animation starts.
    if (auto* display = instance->GetComponent<Inventory::ConsumableItemDisplay>()) {
        display->InitAnimationSpeedAndSorting(
            item->UseDuration(), agentDirection ? agentDirection->LocalNetwork_LookDirection_Normalized()
                                                : loom::Vector2{0.0f, -1.0f});
        display->StartUseItemAnimation();
    }
}

void IsoCatDisplay::CancelUsingItem() {
    loom::Log::Info(loom::Format("IsoCatDisplay.CancelUsingItem [Debug Info] _usingItem != null: {0}",
                                 _usingItem ? "True" : "False"));
    loom::GameObject* instance = _usingItem.Get();
    // Nothing is shown, or the object was already destroyed and the handle reads as null. Calling
    // this twice is therefore harmless, and SpawnUsingItem can call it each time.
    if (!instance) return;
    // Detached first with its world pose kept, so an ending animation plays where the item was and
    // does not move with the cat.
    instance->transform()->SetParent(nullptr, true);
    if (auto* display = instance->GetComponent<Inventory::ConsumableItemDisplay>())
        display->CancelAnimationAndDestroyGameObject();
    else
        loom::Object::Destroy(instance);
    // Forgotten at once, even if the display component still plays its ending, so the next item's
    // spawn or cancel does not touch the old object.
    _usingItem = nullptr;
}

}  // namespace Quillmoor::Home
