/*
 * Carries boss-battle news through the hub as plain structs with defaulted fields.
 */
#pragma once
// Hub events of boss battles.

#include <string>

#include "core/hub/EventType.h"

namespace Quillmoor {

struct BossBattleEvent {
    QM_EVENT(BossBattleEvent);
    bool hasTriggerBattle = false;
    int32_t currentHp = 0;
    int32_t maxHp = 0;
    std::string bossName;
};
struct UpdateBossCurrentHPEvent {
    QM_EVENT(UpdateBossCurrentHPEvent);
    // Holds the current value alone; among these structs the maximum comes with BossBattleEvent,
    // so a receiver drawing a ratio has to keep it from there.
    int32_t currentHp = 0;
};
struct BossDeadEvent {
    QM_EVENT(BossDeadEvent);
};
struct ShowBossBattleVictoryEvent {
    QM_EVENT(ShowBossBattleVictoryEvent);
};
struct BossDamageEvent {
    QM_EVENT(BossDamageEvent);
    bool isMelee = false;
    int32_t damage = 0;
};

namespace MessageHubEvents {
struct PlayBossCutsceneEvent {
    QM_EVENT(PlayBossCutsceneEvent);
    bool Visible = false;
};
}  // namespace MessageHubEvents

}  // namespace Quillmoor
