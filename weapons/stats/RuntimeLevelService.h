#pragma once
// A non-player character's networked level and the factor it scales the
// character's defence and health by: 0.8 to the power of (50 - level) div
// 10, so every level from 41 to 59 gives 1. Block, 1 word.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "agents/AgentServices.h"
#include "core/projectiles/StatGetters.h"
#include "core/wiring/RequiredLink.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Weapons::Service {

class RuntimeLevelService final : public loom::net::NetworkBehaviour,
                                  public Agents::IRuntimeLevelService,
                                  public Core::Projectiles::IAttackStatGetter,
                                  public Core::Projectiles::IDefenceStatGetter {
public:
    LOOM_COMPONENT(RuntimeLevelService)
    static constexpr int32_t DEFAULT_LEVEL = 50;

    RuntimeLevelService();

    // The level from the game state: the home hero's valor level, the
    // mission map's wave level, or the room players' mean valor level.
    void OnBeforeSpawned() override;
    int32_t CurrentLevel() const override { return _network_level; }
    void SetLevel(int32_t level) override { _network_level = level; }
    void EDITOR_ChangeLevel(int32_t changeLevelTo) { SetLevel(changeLevelTo); }

    // The level factor; 0 before the service is spawned.
    float GetAttackStat() const override;
    float GetDefenceStat() const override;
    float GetAttackStat(EAttribute) const override { return GetAttackStat(); }
    float GetDefenceStat(EAttribute) const override { return GetDefenceStat(); }

    static float LevelFactor(int32_t level);
    // The mean valor level, rounded half to even; the default without players.
    static int32_t MeanValorLevel(const std::vector<int32_t>& valorLevels);

    int32_t DEBUG_Level = 1;

    // The valor level of a mission map's enemy wave, by mission id; none
    // when the map or its wave is missing (the installer logs why). The boot
    // installs it over the map definitions; without it mission maps take the
    // default level.
    static inline Wiring::RequiredLink<std::optional<int32_t>(const std::string& missionId)>
        missionWaveValorLevel{"RuntimeLevelService::missionWaveValorLevel",
                              Wiring::Road::Device | Wiring::Road::Server | Wiring::Road::Mission};

private:
    loom::net::Networked<int32_t> _network_level{this, "_network_level"};
};

}  // namespace Quillmoor::Weapons::Service
