/*
 * Runs the training room: on spawn it places the dummies and the character stands, then waits for
 * the hub event raised before the players are teleported in to equip the local player. A stand
 * turns contact with the player's feet into its OnCollided signal, and the room answers by
 * swapping the hero and the weapon through TutorialLoadout. The room listens to stands through a
 * handle to itself, so a stand that outlives the room calls nothing.
 */
#include "onboarding/tutorial/TrainingRoom.h"

#include <memory>

#include "agents/AgentServices.h"
#include "agents/AgentSpawnData.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerAgent.h"
#include "backend/player/UserRuntimeData.h"
#include "campaigns/chapters/CampaignUtilities.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/services/Logger.h"
#include "missions/NetGameManager.h"
#include "onboarding/tutorial/TutorialLoadout.h"
#include "onboarding/tutorial/TutorialSceneComponents.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/physics/Collider2D.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/LocalAgentWeaponController.h"

namespace Quillmoor {

// ---- the stand ----

void TutorialMirelOutfit::Activate() {
    if (_collider2D) _collider2D->SetEnabled(true);
    if (_vfxParent) _vfxParent->SetActive(true);
}

void TutorialMirelOutfit::Deactivate() {
    if (_collider2D) _collider2D->SetEnabled(false);
    if (_vfxParent) _vfxParent->SetActive(false);
}

void TutorialMirelOutfit::OnTriggerEnter2D(loom::physics::Collider2D* other) {
    // The room connects to this signal in SpawnStands; a stand without a listener simply raises it
    // unheard.
    if (IsPlayerFeetOnTrigger(_collider2D, other)) OnCollided(this, _APIIndex);
}

// ---- the room ----

bool TrainingRoomManager::Validate() const {
    if (!_trainingDummySpawnPositions.empty()) return true;
    Logger::LogError("_trainingDummySpawnPositions.Count <= 0!");
    return false;
}

void TrainingRoomManager::Spawned() {
    if (!_healthLowerBoundBuff) _healthLowerBoundBuff = _healthLowerBoundBuffReference.Get();
    SpawnTrainingDummies();
    SpawnStands();
    // The callback captures the room directly, without a handle, so the subscription has to end in
    // Despawned, before the room is gone.
    if (auto* owner = MessageHubSingleton::Instance())
        _tokenList.push_back(
            owner->GetMessageHub().Subscribe<Missions::NetGameManager_OnBeforeTeleportPlayers>(
                [this] { InitializePlayerCharacterAndWeapon(); }));
}

void TrainingRoomManager::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    if (auto* owner = MessageHubSingleton::Instance()) owner->GetMessageHub().Unsubscribe(_tokenList);
    _tokenList.clear();
}

void TrainingRoomManager::SpawnTrainingDummies() {
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    // Without a spawner or a template name the room stays without dummies; that is not treated as
    // an error here.
    if (!spawner || _trainingDummy.empty()) return;
    for (const loom::Vector3& at : _trainingDummySpawnPositions) {
        auto data = std::make_shared<Agents::AgentSpawnData>();
        data->WithSpawnPosition(at);
        Agents::CharacterAgent* dummy = spawner->SpawnCharacter(_trainingDummy, data);
        Agents::ICharacterBehavior* behavior = nullptr;
        // The spawn may give nothing and a character may have no behavior, so both are checked
        // before the variable is set.
        if (dummy && dummy->TryGetCharacterBehavior(behavior))
            behavior->Server_TrySetBoolVariable("ShowOnGround", true);
    }
}

void TrainingRoomManager::SpawnStands() {
    // Captured by value in each connection below and resolved at the moment of the collision.
    const loom::Handle<TrainingRoomManager> self(this);
    for (const CharacterPickInfo& info : _characterPickInfoList) {
        loom::GameObject* object = loom::Instantiate(info.CharacterPick, info.CharacterPickSpawnPosition,
                                                     loom::Quaternion::identity());
        auto* stand = object ? object->GetComponent<TutorialMirelOutfit>() : nullptr;
        if (!stand) continue;
        stand->OnCollided.Connect([self](TutorialMirelOutfit* collided, int32_t index) {
            if (TrainingRoomManager* room = self.Get()) room->OnTutorialMirelOutfitCollided(collided, index);
        });
        _stands.emplace_back(stand);
    }
}

void TrainingRoomManager::InitializePlayerCharacterAndWeapon() {
    // A missing local player and one that isn't a PlayerAgent both end up as null here.
    auto* player = dynamic_cast<Agents::PlayerAgent*>(Campaigns::ChapterFrame::LocalPlayer());
    if (!player) return;
    if (_healthLowerBoundBuff)
        if (auto* buffs = player->CharacterBuffController())
            buffs->Network_TryAddBuff(*_healthLowerBoundBuff);
    // The last slot of the loadout stays empty. The look is set separately below, and only when
    // the room names a starting hero.
    Campaigns::ChapterFrame::EquipLocalPlayer(
        {_catCharacterSO, _primaryWeaponSO, _augmentSkillWeaponSO, nullptr});
    if (_catCharacterSO) TutorialLoadout::SetLook(*player, *_catCharacterSO);
}

// The hero and the weapon are judged independently: a stand with the hero already shown but
// another weapon changes the weapon alone. The index that comes with the signal isn't used.
void TrainingRoomManager::OnTutorialMirelOutfitCollided(TutorialMirelOutfit* stand, int32_t) {
    auto* player = dynamic_cast<Agents::PlayerAgent*>(Campaigns::ChapterFrame::LocalPlayer());
    if (!stand || !player) return;
    if (const CatCharacterSO* hero = stand->GetCatCharacterSO();
        hero && !TutorialLoadout::ShowsLook(*player, *hero)) {
        // Records the choice in the player's profile too. The instance ID is built from the hero's
        // number, so hero 51 is selected as "C_51".
        if (UserRuntimeData* data = UserRuntimeData::Instance.get())
            data->playerProfile.SelectCatByCharacterInstanceID("C_" + std::to_string(hero->id), hero);
        player->InitCatCharacterStatAndSkill(hero);
        TutorialLoadout::SetLook(*player, *hero);
        // Runs after the hero has changed, so that the local weapon visuals are rebuilt for the
        // new character. A player without this controller type skips the refresh.
        if (auto* weapons = dynamic_cast<Weapons::AgentWeaponController*>(player->WeaponController()))
            if (Weapons::LocalAgentWeaponController* local = weapons->LocalController())
                local->Local_UpdateVisualsAndDataFromCachedWeaponProperties();
    }
    // The new weapon takes over the level of the one it replaces: the level is read as an
    // argument, before GivePrimaryWeapon exchanges the weapon.
    if (const BaseWeaponSO* weapon = stand->GetBaseWeaponSO();
        weapon && static_cast<uint16_t>(weapon->baseWeaponID) != TutorialLoadout::PrimaryWeaponId(*player))
        TutorialLoadout::GivePrimaryWeapon(*player, *weapon, TutorialLoadout::PrimaryWeaponLevel(*player));
}

}  // namespace Quillmoor
