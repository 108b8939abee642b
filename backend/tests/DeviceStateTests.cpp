// What a device owns beyond its hub, random source and sign-in: each of two
// devices of one test process keeps its own, and the plain engine (the one
// the executable and every other test run) keeps the process's, untouched.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/client/API.h"
#include "backend/facade/APIManager.h"
#include "backend/player/GameDataLastUpdate.h"
#include "backend/tests/BackendTestSupport.h"
#include "core/boot/GameInit.h"
#include "core/localization/LocalizationData.h"
#include "core/net/PlayerManager.h"
#include "core/services/VideoService.h"
#include "core/settings/ApplicationSettings.h"
#include "core/ui/FairyGUIUtility.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/testing/Devices.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/securestore/SecureStore.h"
#include "platform/tracing/Tracer.h"
#include "platform/ui/UIWidgets.h"

using namespace Quillmoor;
using Quillmoor::testing::BackendTest;
using Settings::ApplicationSettings;
using Settings::NetworkSettings;

namespace {

struct CountingPlayers : IPlayerManager {
    explicit CountingPlayers(int n) : count(n) {}
    int PlayerAgentCount() const override { return count; }
    int count;
};

// One piece of device state: `set` writes the value a device is given,
// `get` reads it back as text.
struct Case {
    // Shown in the trace of a failed check, to tell which piece of state leaked.
    const char* name;
    // Must leave different text behind for device 0 and device 1, through `value` or the index,
    // because the test compares the two.
    std::function<void(int device, const std::string& value)> set;
    // Also called before anything was set and on the plain engine, so it has to cope with missing
    // state, and it should not change what it reads.
    std::function<std::string()> get;
};

// Turns a missing value into visible text, so that unset and empty remain different.
std::string Or(const std::optional<std::string>& text) {
    return text.value_or("<none>");
}

std::vector<Case> Cases() {
    // Objects a device holds by pointer live as long as the test.
    static std::vector<std::shared_ptr<void>> keep;
    // The lambdas hold no device themselves. They act on whichever engine is entered when they are
    // called, so one table serves both devices and the plain engine.
    return {
        {"the cache stamps and their account",
         [](int device, const std::string& v) {
             GameDataLastUpdate::Username = v;
             APIGameDataLastUpdateResponse stamps;
             // Gives 100 on device 0 and 101 on device 1, so the stamp differs as well as the
             // account.
             stamps.configs_updated_at = 100 + device;
             // The new stamps are handed over before the update call; the reader below looks at
             // the current set, not at the new one.
             GameDataLastUpdate::SetNewAPIGameDataLastUpdate(stamps);
             GameDataLastUpdate::UpdateGameConfigLastUpdateTime();
         },
         [] {
             // Three pieces of state in one text: the account, the current stamp and whether new
             // stamps were fetched. A leak in one of them changes the whole string.
             return Or(GameDataLastUpdate::Username.Get()) + " " +
                    std::to_string(GameDataLastUpdate::CurrentAPIGameDataLastUpdate->configs_updated_at) +
                    (GameDataLastUpdate::HasFetchedNewStamps() ? " fetched" : "");
         }},
        {"the game configuration",
         [](int, const std::string& v) {
             APIGameConfigResponse config;
             config.game_version = v;
             APIs::GameConfig::APIGameConfig = config;
         },
         [] {
             return APIs::GameConfig::APIGameConfig ? Or(APIs::GameConfig::APIGameConfig->game_version)
                                                    : "<none>";
         }},
        {"the round-start answer",
         [](int, const std::string& v) {
             std::map<std::string, APIGameRound> rounds;
             // Creates an entry with default contents; the reader uses the key alone.
             rounds[v];
             APIs::APIData::serverlessGameStartResult = rounds;
         },
         [] {
             auto& rounds = APIs::APIData::serverlessGameStartResult;
             // An unset result and an empty map read the same.
             return rounds && !rounds->empty() ? rounds->begin()->first : "<none>";
         }},
        {"the secrets",
         [](int, const std::string& v) {
             // On failure this leaves just the lambda, not the test, which then continues with the
             // next check.
             ASSERT_TRUE(loom::securestore::SecureStore::Default().Set("GuestPassword", v));
         },
         [] { return Or(loom::securestore::SecureStore::Default().Get("GuestPassword")); }},
        {"the preferences",
         [](int, const std::string& v) { loom::PlayerPrefs::SetString("GuestAccount", v); },
         [] { return loom::PlayerPrefs::GetString("GuestAccount", "<none>"); }},
        {"the region and channel",
         [](int device, const std::string& v) {
             NetworkSettings::CurrentRegion = v;
             // Channels 1 and 2, read back as "device-0 1" and "device-1 2".
             NetworkSettings::CurrentChannel = device + 1;
         },
         [] {
             return std::string(NetworkSettings::CurrentRegion) + " " +
                    std::to_string(NetworkSettings::CurrentChannel);
         }},
        {"the safe-area switch and the fitted objects",
         [](int device, const std::string&) {
             // On for device 1 only, and one more object than the index: starting from none, the
             // texts become "0 1" and "1 2".
             ApplicationSettings::EnableSafeArea = device == 1;
             for (int i = 0; i <= device; ++i) {
                 auto box = std::make_shared<loom::ui::UIGraph>();
                 // Registration takes a raw pointer, so something else has to keep the object
                 // alive while frames run.
                 keep.push_back(box);
                 FairyGUIUtility::SafeArea::RegisterSafeAreaGObject(box.get());
             }
         },
         [] {
             return std::to_string(static_cast<bool>(ApplicationSettings::EnableSafeArea)) + " " +
                    std::to_string(FairyGUIUtility::SafeArea::registeredCount());
         }},
        {"the boot links",
         [](int device, const std::string&) {
             // The index is captured by value, as the callback outlives this call. It answers true
             // on device 0 and false on device 1; the reader separates both from a callback that
             // was not set.
             GameInit::links().isDedicatedServer = [device] { return device == 0; };
         },
         [] {
             auto& server = GameInit::links().isDedicatedServer;
             return server ? std::string(server() ? "server" : "client") : "<none>";
         }},
        {"the video services",
         [](int, const std::string&) { VideoService::MainVideoService = std::make_shared<VideoService>(); },
         [] {
             // The services have no distinguishing value, so the address serves as one. Both
             // objects are alive at the same time and thus can't share an address.
             return std::to_string(reinterpret_cast<uintptr_t>(VideoService::MainVideoService.Get().get()));
         }},
        {"the player manager",
         [](int device, const std::string&) {
             // Counts of 2 and 3. The manager is handed over as a raw pointer, so the list must
             // own it.
             auto players = std::make_shared<CountingPlayers>(device + 2);
             keep.push_back(players);
             PlayerManager::Set(players.get());
         },
         [] {
             return PlayerManager::Instance() ? std::to_string(PlayerManager::Instance()->PlayerAgentCount())
                                              : "<none>";
         }},
        {"the selected and default locales",
         [](int, const std::string& v) {
             loom::localization::LocalizationSettings::Instance().SetSelectedLocale({v, v});
             // The default gets a suffix so that it can't be mistaken for the selected locale:
             // device 0 reads "device-0 device-0-default".
             Localization::LocalizationData::Init({v + "-default", v});
         },
         [] {
             return loom::localization::LocalizationSettings::Instance().selectedLocale().code + " " +
                    Localization::LocalizationData::defaultLocale().code;
         }},
        {"the current trace",
         [](int, const std::string& v) {
             auto trace = loom::tracing::Tracer::StartTransaction(v, "start");
             // Holds a reference of its own, so the trace lives on whatever the tracer keeps.
             keep.push_back(trace);
             loom::tracing::Tracer::SetCurrentTransaction(trace);
         },
         [] {
             auto trace = loom::tracing::Tracer::CurrentTransaction();
             return trace ? trace->name() : "<none>";
         }},
    };
}

}  // namespace

// The fixture's engine is the plain one; its secrets live in a folder of
// the test's own.
TEST_F(BackendTest, EachDeviceKeepsItsOwnStateAndThePlainEngineTheProcesss) {
    // The order carries the proof: read the plain engine, let both devices read and write, run
    // frames, then read all three again.
    loom::Engine& plain = engine;
    std::vector<std::string> processBefore;
    const auto cases = Cases();
    {
        loom::Engine::Scope in(plain);
        // Recorded before a device exists, so later differences can only stem from what the
        // devices did.
        for (const auto& c : cases) processBefore.push_back(c.get());
    }
    loom::testing::Devices devices(2);
    // Indexed by device, then by case.
    std::vector<std::vector<std::string>> fresh(2), written(2);
    for (int d = 0; d < 2; ++d) {
        auto in = devices.Enter(d);
        for (const auto& c : cases) {
            // Read before this device writes. Device 1 gets here after device 0 has written
            // everything, so a value shared between them shows up as a difference in the fresh
            // texts.
            fresh[d].push_back(c.get());
            c.set(d, "device-" + std::to_string(d));
            written[d].push_back(c.get());
        }
    }
    // Runs both devices after all writes, so that work done per frame also gets a chance to mix
    // their state.
    devices.RunFrames(2);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(fresh[0][i], fresh[1][i]) << "both devices start alike";
        // Guards the table itself: if both devices held the same text, the checks below could not
        // reveal a leak.
        EXPECT_NE(written[0][i], written[1][i]);
        for (int d = 0; d < 2; ++d) {
            auto in = devices.Enter(d);
            EXPECT_EQ(cases[i].get(), written[d][i]) << "device " << d << " after the other wrote its own";
        }
        // The device scopes of the loop above have ended; the plain engine is entered again for
        // the comparison.
        loom::Engine::Scope in(plain);
        EXPECT_EQ(cases[i].get(), processBefore[i]) << "the plain engine sees the process's state";
    }
    auto in = devices.Enter(1);
    EXPECT_EQ(loom::securestore::SecureStore::Default().filePath(), "")
        << "a device's secrets stay in memory";
    // This folder is the process's default place for secrets, so a file here would mean a device
    // had written through to it.
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/" + loom::securestore::SecureStore::kFileName));
}
