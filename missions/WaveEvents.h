#pragma once
// The events a wave runs when it starts or ends, on every peer; each decides
// where it acts. The boss battle event starts the boss fight on the server
// or host; the weapon-selection event offers this peer's local player up to
// three weapons; the driller event spawns drills with a self-destruct
// countdown at free positions of a named list on the server or host. The
// event assets hold no round state: the drills' record lives in the wave
// generator's run-time data, one per round.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/data/GearDefinitions.h"
#include "core/wiring/RequiredLink.h"
#include "maps/definitions/WaveSO.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor::Agents {
class CharacterAgent;
class CharacterData;
}  // namespace Quillmoor::Agents

namespace Quillmoor::Missions {

class EnemyGenerator;

// Events listed in a standalone wave do nothing.
class MissionWaveEvent : public Maps::WaveEvent {
public:
    virtual void OnValidate() {}
    void Local_Execute(loom::net::NetworkRunner*, Maps::IWaveGenerator*, Maps::StandaloneWaveData&) override {
    }
    using Maps::WaveEvent::Local_Execute;
};

class BossBattleWaveEvent final : public Maps::BossBattleWaveEvent {
public:
    Maps::SpawnMethodInfo bossSpawnMethod;
    Agents::CharacterData* _bossCharacterData = nullptr;
    // A definition names the boss's definition by key instead.
    AssetRef<Agents::CharacterData> _bossCharacterDataAsset;
    // The boss template's name.
    std::string _bossCharacterAgent;
    std::string _bossCutscene;  // content key of the video, empty for none
    bool _fairyGUIBossCutscene = false;
    float _cutsceneDuration = 0.0f;

    void Local_Execute(loom::net::NetworkRunner* runner, Maps::IWaveGenerator* generator,
                       Maps::WaveData& currentWave) override;
    void Local_Execute(loom::net::NetworkRunner*, Maps::IWaveGenerator*, Maps::StandaloneWaveData&) override {
    }
    static void Reflect(Fields<BossBattleWaveEvent>& f);
    // The boss template registered, a cutscene of 0 to 60 s.
    std::string CheckValues() const;
    // The spawned boss; null when it could not be spawned.
    static Agents::CharacterAgent* SpawnBoss(EnemyGenerator* generator, const std::string& bossTemplate,
                                             loom::Vector3 spawnPosition);
};

class SelectWeaponWaveEvent final : public MissionWaveEvent {
public:
    static constexpr int32_t WEAPON_OPTION_COUNT = 3;
    static constexpr int32_t kPoolSize = 10;
    std::vector<const BaseWeaponSO*> _weaponSOList;
    bool _useDebugListOnly = false;
    std::vector<const BaseWeaponSO*> _debugWeaponSOList;
    // A definition names the weapons by key; read into the lists above at
    // the first offer when they are empty.
    std::vector<AssetRef<BaseWeaponSO>> _weaponAssets;
    std::vector<AssetRef<BaseWeaponSO>> _debugWeaponAssets;
    static void Reflect(Fields<SelectWeaponWaveEvent>& f);
    // At most 64 weapons a list, none unnamed.
    std::string CheckValues() const;

    void Local_Execute(loom::net::NetworkRunner* runner, Maps::IWaveGenerator* generator,
                       Maps::WaveData& currentWave) override;
    using MissionWaveEvent::Local_Execute;
    // The options for a local player who owns `owned` (non-zero ids, in
    // order) and holds `primary` and `augment`; `shuffle` reorders a list
    // (the engine's unseeded random in a round).
    std::vector<const BaseWeaponSO*> Options(
        const std::vector<const BaseWeaponSO*>& owned, uint16_t primary, uint16_t augment,
        bool firstSelection, const std::function<void(std::vector<const BaseWeaponSO*>&)>& shuffle) const;
    void OnValidate() override;

    // Whether this is the local player's first weapon selection of a
    // roguelike round; none outside the roguelike mode. The roguelike
    // layer installs it.
    static inline Wiring::RequiredLink<std::optional<int32_t>(loom::net::PlayerRef)>
        localWeaponSelectionCount{"SelectWeaponWaveEvent::localWeaponSelectionCount",
                                  Wiring::Road::Device | Wiring::Road::Mission};
};

class SpawnDrillerWaveEvent final : public MissionWaveEvent {
public:
    struct SpawnedDrillData {
        int32_t Id = 0;
        loom::Vector3 SpawnPosition;
    };
    struct RuntimeData {
        static constexpr const char* Key = "SpawnDrillerWaveEvent.RuntimeData";
        int32_t AccumulatedDrillCount = 0;
        std::vector<SpawnedDrillData> SpawnedDrills;
    };
    static constexpr int32_t kMaxRetry = 100;

    int32_t _numberOfDrills = 1;
    std::string _drillPrefab;  // the drill template's name
    float _drillSelfDestructCountdownDuration = 30.0f;
    std::string _drillerSpawnPositionsKey;

    static void Reflect(Fields<SpawnDrillerWaveEvent>& f);
    // 1 to 32 drills of a registered template, a countdown of 1 to 3600 s
    // and the list of their places named.
    std::string CheckValues() const;

    void Local_Execute(loom::net::NetworkRunner* runner, Maps::IWaveGenerator* generator,
                       Maps::WaveData& currentWave) override;
    using MissionWaveEvent::Local_Execute;
    void Server_Execute(RuntimeData& runtimeData);
    bool TryGetRandomAvailableDrillSpawnPosition(const RuntimeData& runtimeData,
                                                 loom::Vector3& spawnPosition) const;
    bool TrySpawnDrillAtPosition(RuntimeData& runtimeData, loom::Vector3 spawnPosition);
    void OnValidate() override;
};

// The tags documents name the kinds above by: "BossBattleWaveEvent",
// "SelectWeaponWaveEvent", "SpawnDrillerWaveEvent".
void RegisterWaveEventKinds();

}  // namespace Quillmoor::Missions
