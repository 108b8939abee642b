#pragma once
// The round's small set-up steps: they hand editor-set data to the scene's
// managers (the boss battle, the exit-portal generator), wait for the gear
// skills' assets, give the players a starting buff and place a map's own
// scene object (a chapter's script, the training room). The managers live in
// libraries above this one; they install themselves behind the interfaces
// here, one per device, while their scene object lives.

#include <functional>
#include <string>
#include <vector>

#include "core/data/BuffDefinitions.h"
#include "maps/steps/BuildStep.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"
#include "platform/engine/Vector3.h"

namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor::Agents {
class Agent;
class CharacterAgent;
class CharacterData;
}  // namespace Quillmoor::Agents

namespace Quillmoor::Maps {
class BossRoomDataSO;
class Map;
}  // namespace Quillmoor::Maps

namespace Quillmoor::Missions {

class IBossBattleManager {
public:
    virtual ~IBossBattleManager() = default;
    virtual void Init(Maps::BossRoomDataSO* bossRoomData, Agents::CharacterData* bossCharacterData,
                      Agents::CharacterAgent* bossCharacterAgent, const std::string& bossCutscene,
                      float cutsceneDuration) = 0;
    virtual void PostInit() = 0;
    // A boss wave's battle: its boss, cutscene and start.
    virtual void InitWaveBattle(Agents::CharacterData* /*bossCharacterData*/,
                                Agents::CharacterAgent* /*bossCharacterAgent*/,
                                const std::string& /*bossCutscene*/, bool /*fairyGUIBossCutscene*/,
                                float /*cutsceneDuration*/) {}
    virtual void TriggerBossBattle() {}
    static inline loom::DeviceSlot<IBossBattleManager> Current;
};

class IPortalGenerator {
public:
    virtual ~IPortalGenerator() = default;
    virtual void Init(Maps::Map* map) = 0;
    // The exit portal: at a searched position, or at the given one.
    virtual loom::Vector3 Server_GeneratePortal() { return {}; }
    virtual void Server_GeneratePortalAtPosition(loom::Vector3) {}
    static inline loom::DeviceSlot<IPortalGenerator> Current;
};

// One gear skill's assets, loaded before the round starts.
class IGearSkillAssets {
public:
    virtual ~IGearSkillAssets() = default;
    virtual loom::Task<void> Local_LoadAddressableAssetsAsync() = 0;
};

// The gear skills the round may use (null entries are faults in the data).
class IGearSkillCatalogue {
public:
    virtual ~IGearSkillCatalogue() = default;
    virtual std::vector<IGearSkillAssets*> GetAllGearSkillSOs() = 0;
    static inline loom::DeviceSlot<IGearSkillCatalogue> Current;
};

class SetupBossStep final : public Maps::BuildStep {
public:
    AssetRef<DataAsset> _bossRoomData;
    std::string _boss;
    AssetRef<DataAsset> _bossCharacterData;
    std::string _bossCharacterAgent;  // template of the boss agent
    std::string _bossCutscene;        // content key of the video
    float _cutsceneDuration = 0;

    Maps::BossRoomDataSO* BossRoomData() const;
    Agents::CharacterData* BossCharacterData() const;
    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    const char* KindName() const override { return "SetupBossStep"; }
    static void Reflect(Fields<SetupBossStep>& f) {
        f.Inherit<Maps::BuildStep>()
            .Add("_bossRoomData", &SetupBossStep::_bossRoomData)
            .Add("_boss", &SetupBossStep::_boss)
            .Add("_bossCharacterData", &SetupBossStep::_bossCharacterData)
            .Add("_bossCharacterAgent", &SetupBossStep::_bossCharacterAgent)
            .Add("_bossCutscene", &SetupBossStep::_bossCutscene)
            .Add("_cutsceneDuration", &SetupBossStep::_cutsceneDuration);
    }
    // The agent the scene's battle fights, found by its template name.
    static inline std::function<Agents::CharacterAgent*(const std::string&)> resolveBossAgent;
};

class PostSetupBossStep final : public Maps::BuildStep {
public:
    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    const char* KindName() const override { return "PostSetupBossStep"; }
    static void Reflect(Fields<PostSetupBossStep>& f) { f.Inherit<Maps::BuildStep>(); }
};

class SetupPortalStep final : public Maps::BuildStep {
public:
    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    const char* KindName() const override { return "SetupPortalStep"; }
    static void Reflect(Fields<SetupPortalStep>& f) { f.Inherit<Maps::BuildStep>(); }
};

class InitializeWeaponStep final : public Maps::BuildStep {
public:
    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    const char* KindName() const override { return "InitializeWeaponStep"; }
    static void Reflect(Fields<InitializeWeaponStep>& f) { f.Inherit<Maps::BuildStep>(); }
};

// The starting buff: the state authority adds it to every player agent, so
// remote players and server rounds get it too.
class AddBuffToPlayerStep final : public Maps::BuildStep {
public:
    AssetRef<BuffData> _buff;
    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    // The buff at level 1 on each agent, when `runner` is the state
    // authority; the number of agents that took it.
    static int32_t Server_AddBuffToPlayers(const loom::net::NetworkRunner* runner,
                                           const std::vector<Agents::Agent*>& players, const BuffData* buff);
    const char* KindName() const override { return "AddBuffToPlayerStep"; }
    static void Reflect(Fields<AddBuffToPlayerStep>& f) {
        f.Inherit<Maps::BuildStep>().Add("_buff", &AddBuffToPlayerStep::_buff);
    }
};

// A map's own networked scene object, such as a chapter's script or the
// training room: the state authority spawns the named template at the
// origin, so it stands before the players are teleported in when the map
// lists this step before them. A name that is no registered template spawns
// nothing and logs one error line; the build goes on.
class SpawnSceneTemplateStep final : public Maps::BuildStep {
public:
    std::string _template;
    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    // The spawned object on the state authority; false when nothing was spawned.
    static bool Server_Spawn(loom::net::NetworkRunner* runner, const std::string& templateName);
    const char* KindName() const override { return "SpawnSceneTemplateStep"; }
    static void Reflect(Fields<SpawnSceneTemplateStep>& f) {
        f.Inherit<Maps::BuildStep>().Add("_template", &SpawnSceneTemplateStep::_template);
    }
};

}  // namespace Quillmoor::Missions
