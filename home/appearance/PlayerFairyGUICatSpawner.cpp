/*
 * Builds and dresses cat models for screens and rewards, and gives the agent, enemy, team room and
 * weapon code its hooks for drawing cats. Reward and screen cats share one path: SpawnScreenCat
 * instantiates the template, then DressScreenCat sets weapon, facing and appearance and reports
 * back through a callback. The hooks take effect once InstallCatDisplayLinks has run. ApplyCatLook
 * instead changes the look of a player's existing cat.
 */
#include "home/appearance/PlayerFairyGUICatSpawner.h"

#include <memory>

#include "agents/AgentDirection.h"
#include "agents/AgentTemplates.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerSpawner.h"
#include "core/data/CharacterDefinitions.h"
#include "enemies/content/EnemyContent.h"
#include "home/appearance/IsoCatDisplay.h"
#include "home/appearance/Local_AgentWeaponController.h"
#include "home/appearance/PlayerMirelData.h"
#include "home/appearance/TeamAvatarLook.h"
#include "net/NetworkTemplates.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/render/ArtSprite.h"
#include "platform/render/SortingGroup.h"
#include "platform/render/SpriteRenderer.h"
#include "weapons/display/AgentWeaponDisplay.h"
#include "weapons/display/WeaponDisplayAsset.h"
#include "weapons/pickup/NetworkWeaponPickup.h"

namespace Quillmoor::Home {

// True means only that the coroutine was started. A missing template is found later and logged
// there, and the callback then never runs.
bool PlayerFairyGUICatSpawner::SpawnRewardMirel(const CatCharacterSO* catCharacterSO, uint16_t weaponID,
                                                OnCatDisplaySet onCatDisplaySet) {
    PlayerFairyGUICatSpawner* spawner = _instance;
    if (!spawner) {
        loom::Log::Error("PlayerFairyGUICatSpawner.SpawnRewardMirel: there is no spawner.");
        return false;
    }
    spawner->StartCoroutine(
        SpawnScreenCat(spawner->_mirel, catCharacterSO, weaponID, std::move(onCatDisplaySet)),
        "SpawnRewardMirel");
    return true;
}

// The name and the callback are taken by value because the coroutine can outlive its caller's
// arguments. catCharacterSO is a bare pointer that is read again after a frame's wait, so it must
// stay valid until then.
loom::Routine PlayerFairyGUICatSpawner::SpawnScreenCat(std::string templateName,
                                                       const CatCharacterSO* catCharacterSO,
                                                       std::optional<uint16_t> weaponID,
                                                       OnCatDisplaySet onCatDisplaySet) {
    loom::GameObject* created =
        loom::Instantiate(templateName, loom::Vector3{}, loom::Quaternion::identity());
    if (!created) {
        loom::Log::Error("PlayerFairyGUICatSpawner: no screen cat template '" + templateName + "'.");
        co_return;
    }
    loom::Routine dress = DressScreenCat(created, catCharacterSO, weaponID, std::move(onCatDisplaySet));
    co_await dress;
}

loom::Routine PlayerFairyGUICatSpawner::DressScreenCat(loom::GameObject* created,
                                                       const CatCharacterSO* catCharacterSO,
                                                       std::optional<uint16_t> weaponID,
                                                       OnCatDisplaySet onCatDisplaySet) {
    if (!created) co_return;
    // Handles, not pointers, because the model can be destroyed during the wait below.
    loom::Handle<loom::GameObject> model(created);
    loom::Handle<IsoCatDisplay> display(created->GetComponentInChildren<IsoCatDisplay>(true));
    loom::Handle<Local_AgentWeaponController> weapons(
        created->GetComponentInChildren<Local_AgentWeaponController>(true));
    // Comes before the weapon is set, since it makes the controller that shows it. It also puts up
    // the fallback weapon, which stays when no weaponID is given.
    if (weapons) weapons->OnSpawned();
    // The small negative y tips the look just below the horizontal, towards the front-left rig,
    // whose body material is read below.
    if (display) display->Local_ForceSetDirectionIndex(loom::Vector2{-1.0f, -0.05f});
    if (weaponID) {
        if (weapons) weapons->Local_SetActiveWeaponAndUpdateVisuals(*weaponID);
        // The weapon's renderers are read a frame after the change. If the model is gone by then
        // the routine ends without calling back.
        co_await loom::NextFrame();
        if (!model) co_return;
        // The weapon's sprites take the body's material.
        CatPartReference* front = display ? display->CatPartReferences()[1].Get() : nullptr;
        loom::GameObject* body = front ? front->Part(ECatPart::B) : nullptr;
        auto* bodyRenderer = body ? body->GetComponent<loom::render::SpriteRenderer>() : nullptr;
        // A missing body part or renderer skips only the material; the rest of the dressing goes
        // on.
        if (bodyRenderer && display) {
            auto material = bodyRenderer->sharedMaterial();
            for (loom::Transform* root : display->Local_GetActiveWeaponDisplayParents())
                for (loom::GameObject* child : root->gameObject()->children())
                    if (child->activeSelf())
                        for (auto* r : child->GetComponentsInChildren<loom::render::SpriteRenderer>(false))
                            r->SetSharedMaterial(material);
        }
    }
    // Without a display, or without its appearance data further down, the routine ends and the
    // callback is not called.
    if (!display) co_return;
    for (auto* group : display->gameObject()->GetComponentsInChildren<loom::render::SortingGroup>(true))
        group->SetEnabled(false);
    // Hidden before the new look is applied, and not shown again by this function itself.
    display->Local_HideCatDisplay(true);
    PlayerMirelData* data = display->CatData();
    if (!data) co_return;
    // A given character is copied into a record of its own; without one the model's present record
    // is applied again, so the callback still has a redraw to follow.
    DisplayRecord record = catCharacterSO
                               ? std::make_shared<PlayerMirelDisplayData>(catCharacterSO->CatDisplayData())
                               : data->GetMirelDisplayData();
    // The redraw may finish after the model is destroyed, so the callback holds handles and stays
    // silent unless both still resolve.
    data->SetCatDisplay(std::move(record), [model, display, onCatDisplaySet] {
        if (model && display && onCatDisplaySet) onCatDisplaySet(model.Get(), display.Get());
    });
}

// The hooks capture nothing and are plain assignments, so a second call just sets the same
// behaviour again.
void InstallCatDisplayLinks() {
    // Every player character is drawn as a cat of its appearance data,
    // turned after the way it looks; on every peer alike, as the display
    // travels with the player's network object.
    Agents::PlayerAppearanceExtension = [](loom::GameObject& visuals, Agents::PlayerAgent& agent) {
        IsoCatDisplay* display = BuildCatModel(*loom::GameObject::Create("Cat", &visuals), false);
        // The direction component is looked up on the agent itself, not on the visuals object the
        // cat hangs under.
        display->agentDirection = agent.GetComponent<Agents::AgentDirection>();
        agent.SetCatDisplay(display);
    };
    // The sprites a cat holds and a weapon lying in the world shows are the
    // art set's drawings of their names.
    IsoCatDisplay::spriteByName = [](const std::string& name) { return loom::render::ArtSprite(name); };
    Weapons::NetworkWeaponPickup::iconSprite = [](const std::string& name) {
        return loom::render::ArtSprite(name);
    };
    // So is a team room's stage avatar, as its room player's cat.
    Networking::TeamPlayerAppearanceExtension = BuildTeamAvatarCat;
    // So is the companion cat no player drives.
    Enemies::CatBodyExtension = [](loom::GameObject& body) {
        IsoCatDisplay* display = BuildCatModel(*loom::GameObject::Create("Cat", &body), false);
        // Here only the body is passed in, so the direction component is searched for upwards from
        // it.
        display->agentDirection = body.GetComponentInParent<Agents::AgentDirection>();
    };
    // A weapon display without its own link draws on the cat of its model.
    Weapons::Display::AgentWeaponDisplay::findCatDisplay =
        [](Weapons::Display::AgentWeaponDisplay& weapons) -> Agents::ICatDisplay* {
        loom::GameObject* owner = weapons.gameObject();
        // Looks below the weapon display first and then above it, so either may be the parent of
        // the other. The result is null when neither search finds a cat.
        IsoCatDisplay* cat = owner->GetComponentInChildren<IsoCatDisplay>(true);
        return cat ? cat : owner->GetComponentInParent<IsoCatDisplay>(true);
    };
    Agents::PlayerSpawner::spawnScreenCat = [](std::string templateName, const CatCharacterSO* cat,
                                               std::optional<int32_t> weaponID,
                                               Agents::PlayerSpawner::ScreenCatSpawned onSpawned) {
        std::optional<uint16_t> weapon;
        // Ids outside 1 to 65535 count as no weapon instead of being cut to 16 bits, where 70000
        // would turn into 4464. The cat then keeps its fallback weapon.
        if (weaponID && *weaponID > 0 && *weaponID <= 0xFFFF) weapon = static_cast<uint16_t>(*weaponID);
        return PlayerFairyGUICatSpawner::SpawnScreenCat(std::move(templateName), cat, weapon,
                                                        std::move(onSpawned));
    };
}

// Stage and appearance are set independently: a player without a cat display can still get the new
// appearance data, and the other way round.
void ApplyCatLook(Agents::PlayerAgent& player, const CatCharacterSO& cat) {
    if (auto* display = dynamic_cast<IsoCatDisplay*>(player.CatDisplay()))
        display->Local_SetCatStage(cat.Rarity());
    // The player gets a fresh copy of the cat's display data, and the empty callback means nobody
    // is told when the redraw ends.
    if (auto* looks = player.gameObject()->GetComponentInChildren<PlayerMirelData>())
        looks->SetCatDisplay(std::make_shared<PlayerMirelDisplayData>(cat.CatDisplayData()), {});
}

}  // namespace Quillmoor::Home
