/*
 * Runs the round's small set-up steps, each a short routine that hands its asset's data to a
 * manager or to the network runner and then lets a frame pass. Managers are found through the
 * `Current` slot of their interface at the moment the step runs, so their scene object must
 * already exist. Where the boss or portal manager is absent, an error is logged and the build goes
 * on. Work on networked objects is done only where the runner is the server.
 */
#include "missions/SetupSteps.h"

#include "agents/Agent.h"
#include "agents/player/PlayerManager.h"
#include "agents/records/CharacterData.h"
#include "combat/buffs/CharacterBuffController.h"
#include "core/data/BuffDefinitions.h"
#include "core/services/Logger.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Missions {

using Maps::Models::GameContext;

// Null for an empty reference and for an asset of another type; ExecuteAsync passes that null on
// without a check.
Maps::BossRoomDataSO* SetupBossStep::BossRoomData() const {
    return dynamic_cast<Maps::BossRoomDataSO*>(_bossRoomData.Get());
}

Agents::CharacterData* SetupBossStep::BossCharacterData() const {
    return dynamic_cast<Agents::CharacterData*>(_bossCharacterData.Get());
}

loom::Routine SetupBossStep::ExecuteAsync(MapDataSO*) {
    // The map gets the room data even when the scene has no battle manager. An empty reference
    // overwrites the earlier value with null.
    if (Maps::Map* map = GameContext::CurrentMap()) map->BossRoomData = BossRoomData();
    if (IBossBattleManager* manager = IBossBattleManager::Current.get()) {
        // With no resolver installed the agent is null, and Init is still called.
        Agents::CharacterAgent* agent = resolveBossAgent ? resolveBossAgent(_bossCharacterAgent) : nullptr;
        manager->Init(BossRoomData(), BossCharacterData(), agent, _bossCutscene, _cutsceneDuration);
    } else {
        loom::Log::Error("SetupBossStep: the scene has no boss battle manager");
    }
    co_await loom::NextFrame();
    Logger::Log("Build Step completed: SetupBossStep.");
}

// PostInit follows the Init made by SetupBossStep, so a map has to list that step earlier.
loom::Routine PostSetupBossStep::ExecuteAsync(MapDataSO*) {
    if (IBossBattleManager* manager = IBossBattleManager::Current.get())
        manager->PostInit();
    else
        loom::Log::Error("PostSetupBossStep: the scene has no boss battle manager");
    co_await loom::NextFrame();
    Logger::Log("Build Step completed: SetupBossStep.");
}

loom::Routine SetupPortalStep::ExecuteAsync(MapDataSO*) {
    if (IPortalGenerator* generator = IPortalGenerator::Current.get())
        generator->Init(GameContext::CurrentMap());
    else
        loom::Log::Error("SetupPortalStep: the scene has no portal generator");
    // This wait also makes the function a coroutine, which its Routine return type needs.
    co_await loom::NextFrame();
    Logger::Log("Build Step completed: SetupPortalStep.");
}

loom::Routine InitializeWeaponStep::ExecuteAsync(MapDataSO*) {
    if (IGearSkillCatalogue* catalogue = IGearSkillCatalogue::Current.get()) {
        // The skills load one after another, and the step ends only when the last load has
        // finished. Without a catalogue there is nothing to wait for but one frame.
        for (IGearSkillAssets* skill : catalogue->GetAllGearSkillSOs()) {
            if (!skill) {
                loom::Log::Error(
                    "Detected null gear skill SO in AgentDataManager! Please fix thx hv a nice day");
                // A null entry would crash the call below; skipping it lets the remaining skills
                // load.
                continue;
            }
            co_await skill->Local_LoadAddressableAssetsAsync();
        }
    }
    co_await loom::NextFrame();
    Logger::Log("Build Step completed: InitializeWeapon.");
}

int32_t AddBuffToPlayerStep::Server_AddBuffToPlayers(const loom::net::NetworkRunner* runner,
                                                     const std::vector<Agents::Agent*>& players,
                                                     const BuffData* buff) {
    if (!buff || !runner || !runner->isServer()) return 0;
    int32_t added = 0;
    for (Agents::Agent* agent : players) {
        // A null agent or one without a buff controller is passed over and not counted. Of three
        // agents, one null and one that refuses the buff, the result is 1.
        auto* buffs = agent ? agent->GetComponent<CharacterBuffController>() : nullptr;
        if (buffs && buffs->Network_TryAddBuff(buff, 1)) ++added;
    }
    return added;
}

loom::Routine AddBuffToPlayerStep::ExecuteAsync(MapDataSO*) {
    if (Agents::PlayerManager::HasInstance())
        Server_AddBuffToPlayers(_runner(), Agents::PlayerManager::Instance()->GetPlayers(), _buff.Get());
    co_await loom::NextFrame();
}

bool SpawnSceneTemplateStep::Server_Spawn(loom::net::NetworkRunner* runner, const std::string& templateName) {
    // Tested before the name, so clients return quietly and a bad name is logged by the server
    // alone.
    if (!runner || !runner->isServer()) return false;
    if (templateName.empty() || !loom::TemplateRegistry::Instance().Has(templateName)) {
        loom::Log::Error("SpawnSceneTemplateStep: '" + templateName +
                         "' is not a registered template; the map places nothing");
        return false;
    }
    return runner->Spawn(templateName) != nullptr;
}

loom::Routine SpawnSceneTemplateStep::ExecuteAsync(MapDataSO*) {
    (void)Server_Spawn(_runner(), _template);
    co_await loom::NextFrame();
    Logger::Log("Build Step completed: SpawnSceneTemplateStep.");
}

}  // namespace Quillmoor::Missions
