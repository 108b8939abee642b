/*
 * Drives one networked cat model, its weapon and its camera from three hub events. The mirel event
 * spawns the model the first time and later changes only its look, stage and weapon. The two page
 * events return early until that model and its display component exist, so the mirel event has to
 * come first. The handlers share the model and its display through two handles, and teardown
 * despawns the model through the home-space runner. The registration function at the end supplies
 * the templates and the scene, and fills in the positions and objects the handlers use.
 */
#include "home/scene/CharacterPanel.h"

#include <cstdlib>

#include "agents/player/PlayerManager.h"
#include "agents/records/PlayerUtilities.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/LoadoutEvents.h"
#include "core/services/AudioService.h"
#include "home/appearance/CatModels.h"
#include "home/appearance/IsoCatDisplay.h"
#include "home/appearance/LocalFakeFireController.h"
#include "home/appearance/PlayerMirelData.h"
#include "net/context/GameContext.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/tween/TransformTweens.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/PlayerWeapons.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/display/AgentWeaponDisplay.h"

namespace Quillmoor::Home {

using Core::Weapons::Models::EWeaponType;
using Maps::Models::GameContext;

namespace {

UserRuntimeData* Data() {
    return UserRuntimeData::Instance.get();
}

// Null can mean no runtime data, no chosen character, a character without an id, or no agent data.
// Callers don't tell these apart: the mirel handler moves on to the next source of a look, and
// DisplayMirel leaves the stage as it is.
const CatCharacterSO* CurrentCatDefinition() {
    auto* data = Data();
    auto* agents = AgentDataManager::Instance();
    const auto* character = data ? data->playerProfile.CurrentCatCharacter() : nullptr;
    const auto id = character ? character->id() : std::nullopt;
    // atoi gives 0 for text that doesn't start with a number, and 0 is also the id the mirel
    // handler asks for as its last fallback.
    return id && agents ? agents->GetCharacterSO(std::atoi(id->c_str())) : nullptr;
}

// The pointer is borrowed from the live player state, so use it at once and don't keep it.
APIInventorySchemaV2::PlayerState::WeaponSet* CurrentWeaponSet() {
    auto* data = Data();
    return data ? &data->playerStateData.PlayerState().GetCurrentWeaponSet() : nullptr;
}

// Ids of zero or below stand for no weapon and are not looked up.
const Weapons::BaseWeaponSO* WeaponDefinition(int32_t id) {
    return id > 0 ? Weapons::BaseWeaponSO::Find(id) : nullptr;
}

}  // namespace

IMessageHub* CharacterPanel::Hub() {
    auto* owner = MessageHubSingleton::Instance();
    return owner ? &owner->GetMessageHub() : nullptr;
}

// Looks the component up afresh on each call. It returns null before the first spawn and after the
// handle is cleared, and the callers take null as nothing to do.
Weapons::AgentWeaponController* CharacterPanel::WeaponController() const {
    loom::net::NetworkObject* model = _currentMirel.Get();
    return model ? model->gameObject()->GetComponent<Weapons::AgentWeaponController>() : nullptr;
}

void CharacterPanel::Awake() {
    IMessageHub* hub = Hub();
    if (!hub) return;
    // The callbacks capture the raw panel pointer, so each token must be kept for OnDestroy to
    // unsubscribe. A lost token would leave a callback that points at a destroyed panel.
    _tokenList.push_back(hub->Subscribe<UpdateMirelInEquipWeaponPanelEvent>(
        [this](const UpdateMirelInEquipWeaponPanelEvent& e) { OnUpdateMirelInEquipWeaponPanelEvent(e); }));
    _tokenList.push_back(
        hub->Subscribe<UpdateEquipWeaponMainPageEvent>([this] { OnUpdateEquipWeaponMainPageEvent(); }));
    _tokenList.push_back(hub->Subscribe<UpdateEquipWeaponSelectCharacterPageEvent>(
        [this] { OnUpdateSelectCharacterPageEvent(); }));
}

void CharacterPanel::OnDestroy() {
    if (IMessageHub* hub = Hub()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    if (loom::net::NetworkObject* model = _currentMirel.Get()) {
        // Despawning needs the same home-space session that spawned the model. If that runner is
        // no longer available, the handles are still cleared below.
        GameContext::Runner* runner = nullptr;
        if (GameContext::TryGetGameSessionRunner(EGameSessionType::HomeSpace, runner) && runner)
            runner->Despawn(model);
    }
    _currentMirel = nullptr;
    _currentMirelDisplay = nullptr;
}

void CharacterPanel::OnUpdateMirelInEquipWeaponPanelEvent(const UpdateMirelInEquipWeaponPanelEvent& e) {
    std::shared_ptr<PlayerMirelDisplayData> appearance;
    auto* data = Data();
    // The look is taken from the first source that has one: the chosen character, then the chosen
    // NFT cat, then the character with id 0. If none answers, the look stays null; DisplayMirel
    // then still spawns the model but leaves its appearance alone.
    if (const CatCharacterSO* cat = CurrentCatDefinition()) {
        appearance = std::make_shared<PlayerMirelDisplayData>(cat->CatDisplayData());
    } else if (const APINFT* nft = data ? data->playerProfile.CurrentCatNFT() : nullptr) {
        // An NFT without details yields a default look rather than null, so the search stops here
        // and does not go on to character 0.
        appearance = std::make_shared<PlayerMirelDisplayData>(
            nft->details ? PlayerUtilities::AttributesToPlayerMirelDisplayData(*nft->details)
                         : PlayerMirelDisplayData{});
    } else if (const CatCharacterSO* first =
                   AgentDataManager::Instance() ? AgentDataManager::Instance()->GetCharacterSO(0) : nullptr) {
        appearance = std::make_shared<PlayerMirelDisplayData>(first->CatDisplayData());
    }
    // This has to run before the weapon part: DisplayWeapon, the toggle and the display call all
    // reach the model through the handles set here.
    DisplayMirel(std::move(appearance));

    int32_t weaponId = 0;
    if (auto* set = CurrentWeaponSet()) {
        // CurrentWeaponSet returns a set only when the runtime data exists, so data needs no
        // second null test.
        const auto& gears = data->playerProfile.Gears();
        weaponId =
            (e.IsMissionMode ? set->GetFirstMissionWeapon(gears) : set->GetCurrentPrimaryWeapon(gears)).first;
    }
    if (weaponId != 0) {
        DisplayWeapon(weaponId);
    } else {
        // The disable source added here stays on the weapon controller until the main-page handler
        // finds an active weapon and removes it.
        Network_TryToggleActiveWeapon(false);
        if (IsoCatDisplay* display = _currentMirelDisplay.Get())
            display->Local_UpdateWeaponAnimationType(EWeaponAnimationType::HandHold);
    }
}

// Works in three stages: spawn the model if there is none, set the rarity stage, then load the
// look if it differs from the one shown. Each stage can end the call without undoing the earlier
// ones.
void CharacterPanel::DisplayMirel(std::shared_ptr<PlayerMirelDisplayData> displayData) {
    if (!_currentMirel) {
        GameContext::Runner* runner = nullptr;
        // Nothing has been stored yet at this point, so the next mirel event simply tries the
        // spawn again.
        if (!GameContext::TryGetGameSessionRunner(EGameSessionType::HomeSpace, runner) || !runner) {
            loom::Log::Error("CharacterPanel.DisplayMirel: no home-space session runner");
            return;
        }
        const loom::Vector3 at = _MirelSpawnParent ? _MirelSpawnParent->position() : transform()->position();
        // Without a player manager the model is spawned with no player as its authority.
        loom::net::PlayerRef authority = loom::net::PlayerRef::None();
        if (Agents::PlayerManager::HasInstance())
            authority = Agents::PlayerManager::Instance()->LocalPlayerRef;
        loom::net::NetworkObject* model = runner->Spawn(
            _mirel, at, loom::Quaternion::identity(), authority,
            [](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
                if (auto* weapons = object.gameObject()->GetComponent<Weapons::AgentWeaponController>())
                    weapons->OnBeforeSpawned();  // weapon 1001 until the screen's weapon comes
            });
        if (!model) return;
        // The spawn calls run in pairs: OnBeforeSpawned inside the spawn callback, and OnSpawned
        // only once Spawn has returned an object.
        if (auto* weapons = model->gameObject()->GetComponent<Weapons::AgentWeaponController>())
            weapons->OnSpawned(true);
        _currentMirel = model;
        _currentMirelDisplay = model->gameObject()->GetComponent<IsoCatDisplay>();
    }
    IsoCatDisplay* display = _currentMirelDisplay.Get();
    if (display) {
        // Set ahead of the comparison of looks, so the stage follows the character even when the
        // look turns out unchanged. A cat without a character definition, such as an NFT cat,
        // keeps the stage it had.
        if (const CatCharacterSO* cat = CurrentCatDefinition()) display->Local_SetCatStage(cat->Rarity());
    }
    if (!displayData || !display) return;
    auto* holder = _currentMirel->gameObject()->GetComponent<PlayerMirelData>();
    if (!holder) return;
    // An equal look ends the call before the completion is built, so neither the select animation
    // nor the equip sound is started.
    if (holder->DisplayData() && holder->DisplayData()->IsEqual(*displayData)) return;

    const APIInventorySchemaV2::PlayerState::WeaponSet* set = CurrentWeaponSet();
    // Zero means the list is missing or empty, and leads to the hand-hold pose instead of a
    // weapon's animation.
    const int32_t first =
        set && set->missionWeaponIDs && !set->missionWeaponIDs->empty() ? set->missionWeaponIDs->front() : 0;
    // The completion is handed over and can run after the panel or the cat is gone. It therefore
    // captures handles and tests them, not raw pointers.
    loom::Handle<CharacterPanel> self = this;
    loom::Handle<IsoCatDisplay> shown = display;
    std::function<void()> completion;
    if (first != 0) {
        const Weapons::BaseWeaponSO* weapon = WeaponDefinition(first);
        completion = [self, shown, weapon] {
            if (!self || !shown || !weapon) return;
            shown->Local_SetAllAnimatorTrigger(weapon->SelectCharacterAnimation());
            self->PlayEquipWeaponSFX(weapon);
        };
    } else {
        completion = [shown] {
            if (shown) shown->Local_UpdateWeaponAnimationType(EWeaponAnimationType::HandHold);
        };
    }
    holder->SetCatDisplay(std::move(displayData), std::move(completion));
}

// Puts the weapon in the primary slot with skill 0, then makes that slot the active one; the
// second call relies on the first. An id of -1 is ignored. Ids must fit in 16 bits, since the cast
// would turn 65537 into 1.
void CharacterPanel::DisplayWeapon(int32_t weaponID) {
    if (weaponID == -1) return;
    Weapons::AgentWeaponController* weapons = WeaponController();
    if (!weapons) return;
    weapons->Network_SetNewPrimaryWeaponAndMainSkill(static_cast<uint16_t>(weaponID), 0);
    weapons->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
}

// The logic is inverted: enabling removes disable source 0 and disabling adds it. The add and the
// remove must use the same number to cancel out.
void CharacterPanel::Network_TryToggleActiveWeapon(bool isEnabled) {
    Weapons::AgentWeaponController* weapons = WeaponController();
    if (!weapons) return;
    if (isEnabled) {
        weapons->RemoveDisableSource(0);
    } else {
        weapons->AddDisableSource(0);
    }
}

// The parameter is the base type the header forward-declares, and From turns it into the weapon
// type that knows its kind. Null or a failed conversion ends without sound, as does any kind other
// than the three listed.
void CharacterPanel::PlayEquipWeaponSFX(const BaseWeaponSO* weaponSO) {
    const Weapons::BaseWeaponSO* weapon = Weapons::BaseWeaponSO::From(weaponSO);
    if (!weapon) return;
    const EWeaponType type = weapon->WeaponType();
    if (type == EWeaponType::Shotgun || type == EWeaponType::Pistol || type == EWeaponType::Machinegun)
        AudioService::PostEvent(kGunEquipSound);
}

// The effect and the camera are tested separately, so a scene that lacks one still gets the other.
void CharacterPanel::ShowCharacterSelectionEffectEvent(bool isShow) {
    if (auto* effect = _characterSelectionEffect.Get()) effect->SetActive(isShow);
    if (loom::Transform* camera = _mirelCamera.Get())
        loom::tween::DoMove(camera, isShow ? _cameraPositionInCharacterSelectPage : _cameraPositionInMainPage,
                            kMoveSeconds);
}

// Moves the cat and camera to their main-page places at once, then dresses the stage cat by the
// weapon the local player has active.
void CharacterPanel::OnUpdateEquipWeaponMainPageEvent() {
    IsoCatDisplay* display = _currentMirelDisplay.Get();
    if (!_currentMirel || !display) return;
    loom::Log::Info("OnUpdateEquipWeaponMainPageEvent");
    loom::Handle<IsoCatDisplay> shown = display;
    // The stage is switched on only when the move has finished. The cat may be gone by then, hence
    // the handle test in the callback.
    loom::tween::DoLocalMove(display->transform(), _catDisplayPositionInMainPage, kMoveSeconds)
        .OnComplete([shown] {
            if (shown) shown->Local_ToggleCatStage(true);
        });
    ShowCharacterSelectionEffectEvent(false);
    // The hub scene's player holds the weapon the screen is about.
    uint16_t active = 0;
    // The id stays 0 when there is no manager, local player or weapon controller, and 0 takes the
    // hand-hold branch below.
    if (Agents::PlayerManager::HasInstance())
        if (Agents::Agent* local = Agents::PlayerManager::Instance()->LocalPlayer.Get())
            if (auto* weapons = local->gameObject()->GetComponent<Weapons::AgentWeaponController>())
                active = weapons->Network_ActiveWeaponID();
    if (active != 0) {
        Network_TryToggleActiveWeapon(true);
        // An id without a definition skips the animation and the sound, but the weapon is still
        // enabled and the volley still tried.
        if (const Weapons::BaseWeaponSO* weapon = WeaponDefinition(active)) {
            display->Local_SetAllAnimatorTrigger(weapon->SelectWeaponAnimation());
            PlayEquipWeaponSFX(weapon);
        }
        // The weapon comes on stage with a volley of its own shots.
        if (auto* fakeFire = _currentMirel->gameObject()->GetComponent<LocalFakeFireController>()) {
            fakeFire->GetWeaponProperties();
            fakeFire->TryFakeFire();
        }
    } else {
        Network_TryToggleActiveWeapon(false);
        display->Local_UpdateWeaponAnimationType(EWeaponAnimationType::HandHold);
    }
}

void CharacterPanel::OnUpdateSelectCharacterPageEvent() {
    IsoCatDisplay* display = _currentMirelDisplay.Get();
    if (!_currentMirel || !display) return;
    loom::Log::Info("OnUpdateSelectCharacterPageEvent");
    // Here the stage goes off before the move begins, the reverse of the main page, where it comes
    // on after the move ends.
    display->Local_ToggleCatStage(false);
    loom::tween::DoLocalMove(display->transform(), _catDisplayPositionInCharacterSelectPage, kMoveSeconds);
    ShowCharacterSelectionEffectEvent(true);
}

// ---- shipped content ------------------------------------------------------------------

void RegisterEquipWeaponScene() {
    RegisterCatModelTemplates();
    auto& registry = loom::TemplateRegistry::Instance();
    // Each template and the scene is guarded by its own name check, so a repeated call registers
    // only what is still absent.
    if (!registry.Has(kEquipWeaponMirelTemplate)) {
        registry.Register(kEquipWeaponMirelTemplate, [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            IsoCatDisplay* display = BuildCatModel(root, false);
            auto* weaponRoot = loom::GameObject::Create("WeaponDisplay", &root);
            Weapons::AgentWeaponController* weapons = Weapons::ArmStageCat(root, *weaponRoot->transform());
            // The callback stored in the weapon display captures a handle, so it can return null
            // once the cat is gone instead of a dangling pointer.
            const loom::Handle<IsoCatDisplay> cat(display);
            if (auto* models = weapons->_weaponDisplay.Get())
                models->_isoCatDisplay = [cat]() -> Agents::ICatDisplay* { return cat.Get(); };
            // A shown gun fires a volley of harmless shots from its muzzle.
            auto* fakeFire = root.AddComponent<LocalFakeFireController>();
            fakeFire->_fakeProjectile = kEquipWeaponFakeShotTemplate;
            fakeFire->_firePosition = weaponRoot->transform();
        });
    }
    if (!registry.Has(kEquipWeaponFakeShotTemplate)) {
        registry.Register(kEquipWeaponFakeShotTemplate, [](loom::GameObject& root) {
            auto* body = root.AddComponent<loom::physics::Rigidbody2D>();
            // A kinematic body is not moved by gravity or by forces.
            body->SetBodyType(loom::physics::RigidbodyType2D::Kinematic);
        });
    }
    auto* engine = loom::Engine::CurrentOrNull();
    // Only the scene needs an engine; without one, the templates above are registered all the
    // same.
    if (!engine || engine->scenes().HasScene(kEquipWeaponSceneName)) return;
    engine->scenes().RegisterScene(kEquipWeaponSceneName, [](loom::Scene& scene) {
        // Far from the home floor, so the stage's camera films only the stage.
        auto* stage = loom::GameObject::Create("EquipWeaponStage", &scene);
        stage->transform()->SetPosition({1000.0f, 0.0f, 0.0f});
        auto* camera = loom::GameObject::Create("MirelCamera", stage);
        camera->AddComponent<loom::render::Camera>();
        auto* spawn = loom::GameObject::Create("MirelSpawnParent", stage);
        auto* effect = loom::GameObject::Create("CharacterSelectionEffect", stage);
        effect->SetActive(false);
        stage->SetActive(false);  // wired before it wakes
        auto* panel = stage->AddComponent<CharacterPanel>();
        panel->_characterSelectionEffect = effect;
        panel->_mirelCamera = camera->transform();
        panel->_cameraPositionInMainPage = {1000.0f, 0.5f, -10.0f};
        panel->_cameraPositionInCharacterSelectPage = {1001.5f, 0.5f, -10.0f};
        // The camera starts at its main-page place, so a first main-page event has no distance to
        // move it.
        camera->transform()->SetPosition(panel->_cameraPositionInMainPage);
        panel->_MirelSpawnParent = spawn->transform();
        // The model is spawned at the scene's top level: its positions are the world's.
        panel->_catDisplayPositionInMainPage = {1000.0f, 0.0f, 0.0f};
        // Cat and camera part in opposite directions: x goes from 1000 to 998.5 for the cat and
        // from 1000 to 1001.5 for the camera, which leaves them 3 units apart.
        panel->_catDisplayPositionInCharacterSelectPage = {998.5f, 0.0f, 0.0f};
        stage->SetActive(true);
    });
}

}  // namespace Quillmoor::Home
