#pragma once
// A host and a client as two devices of one process over the in-process
// network, each with its own scene, map grid, session runner, path-finding
// system and routine host, registered as the main-game runner of its
// device. Stand-in templates for the objects a round's map spawns: the
// networked props, characters and teleport zones, and the local props and
// zone trigger.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/util/RNG.h"
#include "dungeons/rooms/CampaignZones.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/model/Map.h"
#include "maps/zones/MapZoneData.h"
#include "net/context/GameContext.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::DungeonGeneration::Testing {

// What a stand-in object is (its template's name).
struct Kind final : loom::Component {
    LOOM_COMPONENT(Kind)
    std::string kind;
};

// The campaign's teleport zone as the map build sees it.
struct StandInTeleportZone final : loom::net::NetworkBehaviour, ITeleportZone {
    LOOM_COMPONENT(StandInTeleportZone)
    std::vector<loom::Vector3> destinations;
    // Tells whether the latest call passed a map entry or null.
    bool calledWithEntry = false;
    // Fixed when the object spawns; a later change of the destinations does not alter it.
    bool hadDestinationsWhenSpawned = false;
    void OnBeforeSpawn(const Maps::MapEntryDataSO* entry, const std::vector<loom::Vector3>& to) override {
        calledWithEntry = entry != nullptr;
        destinations = to;
    }

protected:
    // Relies on OnBeforeSpawn having run by now. If the order were reversed, or the list empty,
    // the flag would stay false.
    void Spawned() override { hadDestinationsWhenSpawned = !destinations.empty(); }
};

// Carries no behaviour: it only gives a device a component on which coroutines can be started.
struct RoutineHost final : loom::Component {
    LOOM_COMPONENT(RoutineHost)
};

// The names serve both as template names, passed to the steps under test, and as the kind that
// Count looks for.
inline constexpr const char* kTeleportZone = "StandInTeleportZone";
inline constexpr const char* kZoneTrigger = "StandInZoneTrigger";

// Everything but the map belongs to the device's scene and is only pointed to here, so these
// pointers are good only while the devices exist.
struct Peer {
    loom::Scene* scene = nullptr;
    loom::tilemap::Grid* grid = nullptr;
    loom::Handle<loom::net::NetworkRunner> runner;
    loom::pathfinding::PathfindingSystem* pathfinding = nullptr;
    RoutineHost* host = nullptr;
    std::unique_ptr<Maps::Map> map;

    // Counts inactive objects too, so one that was made and then switched off still shows.
    int Count(const std::string& kind) const {
        int n = 0;
        for (Kind* k : scene->FindObjectsOfType<Kind>(true))
            if (k->kind == kind) ++n;
        return n;
    }
};

struct TwoPeers : ::testing::Test {
    static constexpr size_t kHost = 0, kClient = 1;

    TwoPeers() : devices(2) {
        // Tests provoke errors on purpose; they read them through a log capture and not from the
        // console.
        loom::Log::SetStderrEnabled(false);
        auto networked = [](const char* name, bool zone) {
            // Only the pointer to the name is captured, which works because the names are literals
            // or constants that outlive the registry entry.
            loom::TemplateRegistry::Instance().Register(name, [name, zone](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Kind>()->kind = name;
                if (zone) root.AddComponent<StandInTeleportZone>();
            });
        };
        auto local = [](const char* name) {
            loom::TemplateRegistry::Instance().Register(
                name, [name](loom::GameObject& root) { root.AddComponent<Kind>()->kind = name; });
        };
        for (const char* n : {"RoomSupplyCrate", "Templates/Maps/SecretBase/SecretBaseChest.json",
                              "Templates/Maps/SecretBase/SecretBaseKeeper.json"})
            networked(n, false);
        networked(kTeleportZone, true);
        for (const char* n :
             {"RoomLantern", "RoomBanner", "Templates/Maps/SecretBase/SecretBaseLamp.json", kZoneTrigger})
            local(n);
        // The host comes first: the client can join only a session that is already there.
        for (size_t i = 0; i < 2; ++i) {
            auto in = devices.Enter(i);
            Peer& p = peers[i];
            p.scene = loom::Engine::Current().scenes().CreateScene("Round");
            loom::Engine::Current().scenes().SetActiveScene(p.scene);
            p.grid = loom::GameObject::Create("MainGrid", p.scene)->AddComponent<loom::tilemap::Grid>();
            p.runner = loom::GameObject::Create("Runner", p.scene)->AddComponent<loom::net::NetworkRunner>();
            p.pathfinding = loom::GameObject::Create("Pathfinding", p.scene)
                                ->AddComponent<loom::pathfinding::PathfindingSystem>();
            p.host = loom::GameObject::Create("Host", p.scene)->AddComponent<RoutineHost>();
            // Each peer builds its map alone while the other waits.
            p.runner->SetConnectionTimeout(1e6);
            loom::net::StartGameArgs args;
            args.gameMode = i == kHost ? loom::net::GameMode::Host : loom::net::GameMode::Client;
            args.sessionName = "Round";
            args.scene = p.scene;
            args.network = &network;
            args.playerCount = 2;
            auto start = p.runner->StartGame(args);
            // Steps both devices, as joining takes answers from the host. It gives up after 200
            // frames.
            for (int f = 0; f < 200 && !start.IsCompleted(); ++f) devices.RunFrame();
            // An EXPECT, because GoogleTest's fatal assertions cannot be used in a constructor.
            // The result is read only once the start has completed.
            EXPECT_TRUE(start.IsCompleted() && start.Result().ok) << "peer " << i;
            Maps::Models::GameContext::AddGameSessionRunner(EGameSessionType::MainGame, p.runner.Get());
        }
        // Lets both sides settle after the join before the test body runs.
        devices.RunFrames(10);
    }
    // The globals are cleared on each device while it still exists, and before the peers release
    // the maps they point to.
    ~TwoPeers() override {
        for (size_t i = 0; i < 2; ++i) {
            auto in = devices.Enter(i);
            Maps::Models::GameContext::RemoveGameSessionRunner(EGameSessionType::MainGame);
            Maps::Models::GameContext::SetCurrentMap(nullptr);
            Maps::Map::MapZoneData = nullptr;
            Common::Services::RNG::Reset();
        }
        // Has to name the same templates as the constructor; one added there and not here would
        // stay registered for later tests.
        for (const char* n : {"RoomSupplyCrate", "Templates/Maps/SecretBase/SecretBaseChest.json",
                              "Templates/Maps/SecretBase/SecretBaseKeeper.json", kTeleportZone, "RoomLantern",
                              "RoomBanner", "Templates/Maps/SecretBase/SecretBaseLamp.json", kZoneTrigger})
            loom::TemplateRegistry::Instance().Remove(n);
    }

    // Runs `routine` on peer i's device alone, to its end.
    int RunOn(size_t i, loom::Routine routine, int limit = 100000) {
        loom::RoutineHandle handle;
        {
            auto in = devices.Enter(i);
            handle = peers[i].host->StartCoroutine(std::move(routine));
        }
        int frames = 0;
        while (handle.IsRunning() && frames < limit) {
            // The other device stands still meanwhile, so what the routine sends reaches it only
            // when frames are later run for both.
            devices.RunDeviceFrames(i, 1);
            ++frames;
        }
        return frames;
    }

    // Reads from the source tree, so the working directory does not matter. Each call parses the
    // file anew, so a test may change its room without touching another's.
    static std::shared_ptr<Maps::RoomDataSO> ShippedRoom(const std::string& file) {
        std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Data/Maps/Built/" + file);
        std::stringstream text;
        text << in.rdbuf();
        auto room = std::make_shared<Maps::RoomDataSO>();
        room->ReadDocument(file, text.str());
        return room;
    }

    loom::net::InProcessNetwork network;  // outlives the devices
    loom::testing::Devices devices;
    // Declared last and so destroyed first: the maps go before the devices whose grids they use.
    std::array<Peer, 2> peers;
};

}  // namespace Quillmoor::DungeonGeneration::Testing
