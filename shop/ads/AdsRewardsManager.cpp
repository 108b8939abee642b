/*
 * Turns a finished advert into its reward, chosen by the reward's type name: the revive goes
 * through an installed hook, the energy refill through a backend request whose total is copied
 * into the local profile.
 */
#include "shop/ads/AdsRewardsManager.h"

#include <exception>
#include <string>

#include "backend/facade/APIEnergy.h"
#include "backend/player/UserRuntimeData.h"
#include "core/net/Session.h"
#include "core/services/Logger.h"
#include "core/settings/Const.h"
#include "platform/engine/Format.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

// A type that matches neither name is only logged.
loom::Task<void> AdsRewardsManager::RewardPlayer(loom::ads::Reward reward) {
    Logger::LogWarning(
        loom::Format("AdsRewardsManager: Collecting Reward: {0} ({1})", reward.Type, reward.Amount));
    if (reward.Type == Settings::Const::AdRewardType::LocalPlayerRevive) {
        auto revive = LocalPlayerReviveReward();
        co_await revive;
    } else if (reward.Type == Settings::Const::AdRewardType::AdEnergyRefill) {
        auto refill = AdEnergyRefill();
        co_await refill;
    }
}

loom::Task<void> AdsRewardsManager::LocalPlayerReviveReward() {
    ISession* session = Session::Instance();
    // Both zero and two room players stop the revive; only a count of exactly 1 goes on.
    if (!session || session->RoomPlayers().size() != 1) {
        Logger::LogError(
            "AdsRewardsManager: Start LocalPlayerReviveReward: Session.Instance null or RoomPlayer.Count != "
            "1");
        co_return;
    }
    Logger::LogWarning("AdsRewardsManager: Start LocalPlayerReviveReward");
    co_await loom::WaitForSeconds(1.0f);
    // Looked up after the wait, so the hook used is the one installed at that moment; an empty one
    // is logged and nobody is revived.
    if (auto& start = startLocalPlayerBeingRevived.Get()) {
        start(AdReviverNetworkID);
    } else {
        Logger::LogError("AdsRewardsManager: LocalPlayerReviveReward: no local player to revive");
    }
}

loom::Task<void> AdsRewardsManager::AdEnergyRefill() {
    try {
        auto request = APIs::APIEnergy::FetchWatchAdRestoreEnergy();
        auto answer = co_await request;
        if (!answer) co_return;
        Logger::LogWarning(
            loom::Format("AdsRewardsManager RewardPlayer AdEnergyRefill: Refilled energy ({0}) & Total:({1})",
                         answer->restoredEnergy, answer->updatedEnergy));
        auto* data = UserRuntimeData::Instance.get();
        // The backend's new total is stored, not the refill added: 5 restored with a total of 47
        // writes 47, whatever the local value was.
        if (data && data->playerProfile.Profile())
            data->playerProfile.Profile()->SetEnergy(answer->updatedEnergy);
    } catch (const std::exception& e) {
        Logger::LogError(std::string("AdsRewardsManager RewardPlayer AdEnergyRefill: Error: ") + e.what());
    }
}

}  // namespace Quillmoor
