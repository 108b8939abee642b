#pragma once
// A training room: the player tries cat heroes and weapons against training
// dummies and cannot die. Walking onto a character stand swaps the local
// player's hero and weapon to the stand's; before the players are teleported
// in, the local player gets the room's starting hero, weapons and a buff that
// keeps its hit points above the lower bound.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "core/hub/SubscriptionToken.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/physics/Collision2D.h"

namespace loom {
class GameObject;
}
namespace loom::physics {
class Collider2D;
}
namespace Quillmoor {
class BuffData;
class BaseWeaponSO;
class CatCharacterSO;
}  // namespace Quillmoor
namespace loom::content {
class DataAsset;
}
namespace Quillmoor::Agents {
class CharacterAgent;
}

namespace Quillmoor {

// A character stand of the training room.
class TutorialMirelOutfit final : public loom::Component, public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(TutorialMirelOutfit)
    static void Reflect(loom::Fields<TutorialMirelOutfit>& f) {
        f.Add("_APIIndex", &TutorialMirelOutfit::_APIIndex);
    }
    int32_t _APIIndex = 0;
    loom::physics::Collider2D* _collider2D = nullptr;  // optional
    const CatCharacterSO* _catCharacterSO = nullptr;   // optional
    const BaseWeaponSO* _baseWeaponSO = nullptr;       // optional
    loom::GameObject* _vfxParent = nullptr;            // optional
    // Raised with the stand and its index when the player's feet step on it.
    loom::Signal<TutorialMirelOutfit*, int32_t> OnCollided;

    void Activate();
    void Deactivate();
    const CatCharacterSO* GetCatCharacterSO() const { return _catCharacterSO; }
    void SetCatCharacterSO(const CatCharacterSO* so) { _catCharacterSO = so; }
    const BaseWeaponSO* GetBaseWeaponSO() const { return _baseWeaponSO; }
    void SetBaseWeaponSO(const BaseWeaponSO* so) { _baseWeaponSO = so; }
    void OnTriggerEnter2D(loom::physics::Collider2D* other) override;
};

struct CharacterPickInfo {
    CharacterPickInfo() = default;
    CharacterPickInfo(std::string characterPick, loom::Vector3 characterPickSpawnPosition)
        : CharacterPick(std::move(characterPick)), CharacterPickSpawnPosition(characterPickSpawnPosition) {}
    std::string CharacterPick;  // a stand's template
    loom::Vector3 CharacterPickSpawnPosition{};
    static void Reflect(loom::Fields<CharacterPickInfo>& f) {
        f.Add("CharacterPick", &CharacterPickInfo::CharacterPick)
            .Add("CharacterPickSpawnPosition", &CharacterPickInfo::CharacterPickSpawnPosition);
    }
};

// The room-data callback of scene components; the training room needs none.
class IRoomDataManagerCallbacks {
public:
    virtual ~IRoomDataManagerCallbacks() = default;
    virtual void OnGenerateRoomData(loom::content::DataAsset* roomDataSO) = 0;
};

class TrainingRoomManager final : public loom::net::NetworkBehaviour, public IRoomDataManagerCallbacks {
public:
    LOOM_COMPONENT(TrainingRoomManager)
    const CatCharacterSO* _catCharacterSO = nullptr;      // optional
    const BaseWeaponSO* _primaryWeaponSO = nullptr;       // optional
    const BaseWeaponSO* _augmentSkillWeaponSO = nullptr;  // optional
    const BuffData* _healthLowerBoundBuff = nullptr;
    loom::AssetRef<BuffData> _healthLowerBoundBuffReference;  // resolved when spawned unless set in code
    std::vector<loom::Vector3> _trainingDummySpawnPositions;  // at least one
    std::string _trainingDummy;                               // the dummy's character template
    std::vector<CharacterPickInfo> _characterPickInfoList;

    static void Reflect(loom::Fields<TrainingRoomManager>& f) {
        f.Add("_healthLowerBoundBuff", &TrainingRoomManager::_healthLowerBoundBuffReference)
            .Add("_trainingDummySpawnPositions", &TrainingRoomManager::_trainingDummySpawnPositions)
            .Add("_trainingDummy", &TrainingRoomManager::_trainingDummy)
            .Add("_characterPickInfoList", &TrainingRoomManager::_characterPickInfoList);
    }
    void OnGenerateRoomData(loom::content::DataAsset*) override {}
    void InitializePlayerCharacterAndWeapon();
    void OnTutorialMirelOutfitCollided(TutorialMirelOutfit* stand, int32_t apiIndex);
    // The scene check: a room needs dummies.
    bool Validate() const;

    const std::vector<loom::Handle<TutorialMirelOutfit>>& Stands() const { return _stands; }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void SpawnTrainingDummies();
    void SpawnStands();

    TokenList _tokenList;
    std::vector<loom::Handle<TutorialMirelOutfit>> _stands;
};

}  // namespace Quillmoor
