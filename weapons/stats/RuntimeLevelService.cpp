/*
 * Picks a level from the game state before spawn, stores it as the networked value, and answers
 * attack and defence queries with the factor that level gives. The spawn step ends in a single
 * SetLevel, and the default level stands in wherever no source supplies one. The factor is worked
 * out at each query instead of being stored, so a level set later through SetLevel counts from the
 * next query on.
 */
#include "weapons/stats/RuntimeLevelService.h"

#include <cmath>

#include "backend/player/UserRuntimeData.h"
#include "core/services/Logger.h"
#include "core/util/DamageFormula.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Weapons::Service {

RuntimeLevelService::RuntimeLevelService() {
    // Copies the level one way, for display: writing to DEBUG_Level does not change the networked
    // level.
    _network_level.OnChanged([this](int32_t, int32_t now) { DEBUG_Level = now; });
}

float RuntimeLevelService::LevelFactor(int32_t level) {
    // Integer division drops the remainder toward zero, so the factor moves in steps: level 39
    // gives 11 / 10 = 1 and 0.8, level 30 gives 2 and 0.64, and level 61 gives -1 and 1.25.
    const int32_t exponent = (50 - level) / 10;
    return std::pow(0.8f, static_cast<float>(exponent));
}

int32_t RuntimeLevelService::MeanValorLevel(const std::vector<int32_t>& valorLevels) {
    // An empty list would otherwise divide zero by zero and round a NaN to an integer.
    if (valorLevels.empty()) return DEFAULT_LEVEL;
    float sum = 0.0f;
    for (int32_t level : valorLevels) sum += static_cast<float>(level);
    // Levels 41 and 44 average 42.5 and give 42, while 43 and 44 average 43.5 and give 44.
    return Common::Utilities::DamageFormula::RoundHalfToEven(sum / static_cast<float>(valorLevels.size()));
}

void RuntimeLevelService::OnBeforeSpawned() {
    using Attribute::EGameState;
    // Mission maps also run in MainGame, so their branch has to be tested before the plain
    // MainGame one.
    const EGameState state = Maps::Models::GameContext::CurrentGameState();
    int32_t level = DEFAULT_LEVEL;
    if (state == EGameState::HomeSpace) {
        const UserRuntimeData* data = UserRuntimeData::Instance;
        const auto* hero = data ? data->playerProfile.CurrentCatCharacter() : nullptr;
        if (hero && hero->valorStats) {
            level = hero->valorStats->valorLevel;
        } else {
            Logger::LogError(
                loom::Format("RuntimeLevelService.OnBeforeSpawned: no current cat hero in the profile! Using "
                             "default level {0}...",
                             DEFAULT_LEVEL));
        }
    } else if (state == EGameState::MainGame && Maps::Models::GameContext::IsMissionMap()) {
        const std::optional<int32_t> waveLevel =
            missionWaveValorLevel ? missionWaveValorLevel(Maps::Models::GameContext::GetCurrentMissionID())
                                  : std::nullopt;
        if (waveLevel) {
            level = *waveLevel;
        } else {
            Logger::LogError(
                loom::Format("RuntimeLevelService.OnBeforeSpawned: no enemy wave for mission {0}! Using "
                             "default level {1}...",
                             Maps::Models::GameContext::GetCurrentMissionID(), DEFAULT_LEVEL));
        }
    } else if (state == EGameState::MainGame) {
        std::vector<int32_t> valorLevels;
        if (Networking::Session::HasInstance()) {
            for (const auto& [player, roomPlayer] : Networking::Session::Instance()->GetRoomPlayers()) {
                (void)player;
                // Null room players are left out of the list, so they do not pull the mean down.
                if (roomPlayer) valorLevels.push_back(roomPlayer->GetPlayerStateNetworkData().ValorLevel);
            }
        }
        level = MeanValorLevel(valorLevels);
        loom::Log::Info(
            loom::Format("RuntimeLevelService.OnBeforeSpawned: level {0}, the players' mean", level));
    } else {
        Logger::LogError(loom::Format(
            "RuntimeLevelService.OnBeforeSpawned: Did not handle {0}! Using default level {1}...",
            Attribute::ToString(state), DEFAULT_LEVEL));
    }
    SetLevel(level);
}

float RuntimeLevelService::GetAttackStat() const {
    return IsSpawned() ? LevelFactor(_network_level) : 0.0f;
}

float RuntimeLevelService::GetDefenceStat() const {
    return GetAttackStat();
}

}  // namespace Quillmoor::Weapons::Service
