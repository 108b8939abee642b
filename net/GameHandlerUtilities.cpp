/*
 * Decides the network region and passes it to GameHandler::SetRegion. A region stored under the
 * "Region" preference wins without a ping; otherwise the configured regions are measured and the
 * front of the sorted list is taken. That list belongs to Settings::Const and is edited in place,
 * so its new ping values and order outlast the call.
 */
#include "net/GameHandlerUtilities.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "core/settings/Const.h"
#include "net/GameHandler.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/net/udp/Ping.h"

namespace Quillmoor::Networking {

namespace {
double Now() {
    return loom::Time::realtimeSinceStartupAsDouble();
}
}  // namespace

loom::Task<void> GameHandlerUtilities::SetupRegionAsync() {
    loom::Log::Info("GameHandlerUtilities.SetupRegionAsync: Settings up...");
    std::string region = loom::PlayerPrefs::GetString("Region", "");
    if (region.empty()) {
        loom::Log::Info("GameHandlerUtilities.SetupRegionAsync: no region is stored; pinging the regions");
        const double start = Now();
        auto pinging = PingRegionsAsync();
        co_await pinging;
        // The list is sorted by now, so its front is the quickest region, or the one listed first
        // if none answered. An empty list leaves the region empty.
        auto& regions = Settings::Const::Regions();
        if (!regions.empty()) region = regions.front().region;
        loom::Log::Info(loom::Format("GameHandler.SetupRegion: elapsed time: {0}", Now() - start));
    }
    GameHandler::SetRegion(region);
    loom::Log::Info("GameHandlerUtilities.SetupRegionAsync: Set region to " + region + "!");
}

loom::Task<void> GameHandlerUtilities::PingRegionsAsync() {
    auto& regions = Settings::Const::Regions();
    const double start = Now();
    std::vector<std::unique_ptr<loom::net::udp::Ping>> pings;
    for (auto& region : regions) {
        region.ping = std::numeric_limits<int32_t>::max();
        pings.push_back(std::make_unique<loom::net::udp::Ping>(region.ip));
    }
    // pings[i] belongs to regions[i], so a finished entry is set to null instead of erased, and
    // the list is sorted only after the loop.
    auto outstanding = [&pings] {
        return std::any_of(pings.begin(), pings.end(), [](const auto& p) { return p != nullptr; });
    };
    while (outstanding() && Now() - start < 4.0) {
        for (size_t i = 0; i < pings.size(); ++i) {
            if (!pings[i] || !pings[i]->isDone()) continue;
            const int time = pings[i]->time();
            loom::Log::Info(loom::Format("Ping region: {0}, ip: {1}, ping: {2}", regions[i].regionName,
                                         regions[i].ip, time));
            if (time >= 0) regions[i].ping = time;
            pings[i].reset();
        }
        if (!outstanding()) break;
        loom::WaitForFrames frame(1);
        co_await frame;
    }
    // Answers of 80 and 35 and one silent region give 35, 80, silent; ties keep their earlier
    // order.
    std::stable_sort(regions.begin(), regions.end(),
                     [](const auto& a, const auto& b) { return a.ping < b.ping; });
}

}  // namespace Quillmoor::Networking
