#pragma once
// The boss fight of a mission map. The round's boss set-up hands it the
// boss, the cut-scene and the room's options; every boss joins its list when
// it spawns; the battle trigger starts the fight once on every peer through
// the state authority's remote calls (cut-scene, music, the bosses' own
// start after the cut-scene, the room closed or the players teleported in,
// the waves paused); the last boss's death plays the slow motion, then the
// victory, the map's music, the room opened, the exit portal, teleport zone
// and loot box, and the waves again. It keeps, per device, the players inside
// the boss room, whom the bosses' trees choose among.

#include <memory>
#include <string>
#include <vector>

#include "core/hub/SubscriptionToken.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/steps/BossRoomSteps.h"
#include "missions/SetupSteps.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Rpc.h"
#include "platform/tween/Tween.h"

namespace Quillmoor::Agents {
class Agent;
class CharacterAgent;
class CharacterData;
}  // namespace Quillmoor::Agents

namespace Quillmoor::Campaigns {

class BossRoomDoor;
class BossRoomPostEntrance;

class BossBattleManager final : public loom::net::NetworkBehaviour,
                                public Maps::IBossBattleManager,
                                public Missions::IBossBattleManager {
public:
    LOOM_COMPONENT(BossBattleManager)

    struct PositionInfoKey {
        static constexpr const char* MapExitPortal = "MapExitPortal";
        static constexpr const char* BossRoomTeleportZone = "BossRoomTeleportZone";
        static constexpr const char* LootBox = "LootBox";
        static constexpr const char* PlayerSpawnPositions = "PlayerSpawnPositions";
    };
    static constexpr const char* GlobalVariableName = "BossBattleManager";
    static constexpr const char* BgmStateGroup = "ChooseBGM";

    BossBattleManager();
    ~BossBattleManager() override;

    // The manager that spawned last on this device; kept after it goes.
    static BossBattleManager* Instance() { return _instance.get(); }
    // The player agents inside the boss room, on this device.
    static std::vector<loom::Handle<Agents::Agent>>& PlayersInBossRoom() { return _playersInBossRoom.Get(); }

    // Scene settings: networked templates.
    std::string exitPortal;
    std::string teleportZone;
    std::string rareChest;
    static void Reflect(loom::Fields<BossBattleManager>& f) {
        f.Add("exitPortal", &BossBattleManager::exitPortal)
            .Add("teleportZone", &BossBattleManager::teleportZone)
            .Add("rareChest", &BossBattleManager::rareChest);
    }

    // The round's boss set-up (every peer).
    void Init(Maps::BossRoomDataSO* bossRoomData, Agents::CharacterData* bossCharacterData,
              Agents::CharacterAgent* bossCharacterAgent, const std::string& bossCutscene,
              float cutsceneDuration) override;
    // The boss wave (server): no room data; the room options stay.
    void Init(Agents::CharacterData* bossCharacterData, Agents::CharacterAgent* bossCharacterAgent,
              const std::string& bossCutscene, Maps::EFairyGUIBossCutscene fairyGUIBossCutscene,
              float cutsceneDuration);
    void PostInit() override;
    // A boss wave's battle, as the wave event sets it up.
    void InitWaveBattle(Agents::CharacterData* bossCharacterData, Agents::CharacterAgent* bossCharacterAgent,
                        const std::string& bossCutscene, bool fairyGUIBossCutscene,
                        float cutsceneDuration) override {
        Init(bossCharacterData, bossCharacterAgent, bossCutscene,
             fairyGUIBossCutscene ? Maps::EFairyGUIBossCutscene::UFORuins : Maps::EFairyGUIBossCutscene::None,
             cutsceneDuration);
    }

    // The boss's template by name, for the boss room steps.
    std::string bossCharacterAgent() const override { return _bossCharacterAgentTemplate; }
    void SetBossCharacterTemplate(std::string name) { _bossCharacterAgentTemplate = std::move(name); }
    const std::vector<loom::Handle<Agents::Agent>>* Server_PlayersInBossRoom() const override {
        return &_playersInBossRoom.Get();
    }
    void RegisterBossCharacter(Agents::Agent* bossAgent) override;
    void Server_OnBossCharacterDead(Agents::Agent* agent) override;
    bool AnnouncesBossDeath() const override { return true; }

    // State authority.
    void TriggerBossAwakening();
    void TriggerBossBattle() override;
    // Any peer.
    void PlayerEnterBattle(Agents::Agent* player);
    void PlayerExitBattle(Agents::Agent* player);

    Agents::CharacterAgent* BossCharacterAgent() const { return _bossCharacterAgent; }
    const std::string& BossCutscene() const { return _bossCutscene; }
    Maps::EFairyGUIBossCutscene FairyGUIBossCutscene() const { return _fairyGUIBossCutscene; }
    float CutsceneDuration() const { return _cutsceneDuration; }
    bool IsBattleStarted() const { return _isBattleStarted; }
    bool IsBossDead() const { return _isBossDead; }
    const std::vector<loom::Handle<Agents::Agent>>& BossCharacterAgents() const {
        return _bossCharacterAgents;
    }
    const std::string& BossBGMEvent() const { return _bossBGMEvent; }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    bool IsAuthority() const;
    // Remote calls are not sent from a resimulated tick.
    bool Resimulating() const;
    bool IsBossAlive() const;
    void ReadBossMusic();
    void Local_StartBossBattle();
    void DisplayCutscene();
    void TriggerBosses();
    void OnPlayBossCutscene(bool visible);
    void Server_TeleportPlayersIntoRoom();
    loom::Routine BossDeadSlowMotion();
    void ExitBossBattle();
    void PlayMapMusic() const;
    void OnRestartQuest();
    void Server_SpawnPortalInBossRoom();
    void Server_SpawnTeleportZone();
    void Server_SpawnLootBox();
    void PublishBattleClosed() const;
    std::shared_ptr<Maps::PositionInfo> FindPosition(const char* key) const;
    std::shared_ptr<Maps::PositionListInfo> FindPositionList(const char* key) const;

    loom::net::Rpc<> RPC_StartBossAwakening;
    loom::net::Rpc<> RPC_StartBossBattle;
    loom::net::Rpc<> RPC_BossDeadSlowMotion;

    Agents::CharacterData* _bossCharacterData = nullptr;
    Agents::CharacterAgent* _bossCharacterAgent = nullptr;
    std::string _bossCharacterAgentTemplate;
    std::string _bossCutscene;
    Maps::EFairyGUIBossCutscene _fairyGUIBossCutscene = Maps::EFairyGUIBossCutscene::None;
    float _cutsceneDuration = 0.0f;
    std::vector<loom::Handle<Agents::Agent>> _bossCharacterAgents;
    Maps::BossRoomDataSO* _bossRoomData = nullptr;
    loom::Handle<BossRoomDoor> _bossRoomDoor;
    loom::Handle<BossRoomPostEntrance> _bossRoomPostEntrance;
    bool _isBattleStarted = false;
    bool _isBossDead = false;
    std::string _bossBGMEvent;
    bool _spawnPortalAfterBossDead = false;
    bool _spawnTeleportZoneAfterBossDead = false;
    bool _teleportPlayerWhenStartBossBattle = false;
    std::string _portalMapEntryData;
    std::string _teleportZoneEntryData;
    loom::tween::Tween _triggerBossTween;
    TokenList _tokenList;

    static inline loom::DeviceSlot<BossBattleManager> _instance;
    static inline loom::DeviceValue<std::vector<loom::Handle<Agents::Agent>>> _playersInBossRoom;
};

// What the boss attacks need of the mission layer (the spotlight's random
// free point). Idempotent.
void InstallBossBattleServices();

}  // namespace Quillmoor::Campaigns
