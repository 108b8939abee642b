// The way a portal leads: a map-change portal's countdown asks for the change
// of map with the entry it was set up with, and on the map being built the
// links the boot installs place the arriving players on the free ground
// around the place of the entry the map links to it (a cave entrance here),
// while a map without links, or one that holds no such place, leaves them to
// its own start. The teleport zones find their targets through the same
// links.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaigns/portals/CaveEntrance.h"
#include "campaigns/portals/ExtractionPortal.h"
#include "campaigns/portals/MapEntryArrival.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "campaigns/zones/TeleportZone.h"
#include "maps/definitions/MapEntryDataSO.h"
#include "maps/definitions/MapEntryLinkListSO.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/model/Map.h"
#include "missions/RoundSteps.h"
#include "net/ChangeMapEvents.h"
#include "net/context/GameContext.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Campaigns::testing {
namespace {

inline constexpr const char* kLinkedPortal = "CampaignsTest.LinkedPortal";
inline constexpr const char* kLinkedCave = "CampaignsTest.LinkedCave";
inline constexpr const char* kCaveIn = "CampaignsTest.Entry.CaveIn";
inline constexpr const char* kCaveOut = "CampaignsTest.Entry.CaveOut";

// The entries and the link list of the test's map (planet 1, biome 4):
// CaveIn leads to CaveOut.
struct EntryAssets final : loom::AssetResolver {
    Maps::MapEntryDataSO in, out;
    Maps::MapEntryLinkListSO links;
    EntryAssets() {
        in.EntryId = "CaveIn";
        out.EntryId = "CaveOut";
        links._defaultMapEntryData = loom::AssetRef<Maps::MapEntryDataSO>(kCaveOut);
        Maps::MapEntryLinkByMap group;
        group.mapInfo = {1, 4};
        group.List.push_back(
            {loom::AssetRef<Maps::MapEntryDataSO>(kCaveIn), loom::AssetRef<Maps::MapEntryDataSO>(kCaveOut)});
        links.MapEntryLinkList.push_back(group);
    }
    void* Resolve(std::type_index type, std::string_view key) override {
        if (type == std::type_index(typeid(Maps::MapEntryDataSO*))) {
            if (key == kCaveIn) return &in;
            if (key == kCaveOut) return &out;
        }
        if (key == "links" && type == std::type_index(typeid(Maps::MapEntryLinkListSO*))) return &links;
        return nullptr;
    }
};

struct MapEntryArrival : ZoneFixture {
    EntryAssets assets;
    Maps::MapProfileSO profile;
    std::unique_ptr<Maps::Map> map;
    loom::AssetResolver* before = nullptr;

    void SetUp() override {
        ZoneFixture::SetUp();
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kLinkedPortal))
            registry.Register(kLinkedPortal, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<ExtractionPortal>()->toHomeSpace = false;
            });
        if (!registry.Has(kLinkedCave))
            registry.Register(kLinkedCave, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<CaveEntrance>();
            });
        auto in = devices->Enter(0);
        before = loom::AssetResolver::Current();
        loom::AssetResolver::SetCurrent(&assets);
        InstallMapEntryLinks();
        // A 10 × 10 map of standing ground on planet 1, biome 4.
        profile.MapId = {1, 4};
        profile._mapEntryLinks = loom::AssetRef<Maps::MapEntryLinkListSO>("links");
        auto* grid = loom::GameObject::Create("Grid", peers[0].scene)->AddComponent<loom::tilemap::Grid>();
        map = std::make_unique<Maps::Map>(10, 10, 2, grid, &profile);
        Maps::TileGrid& tiles = *map->MainArea().TileData;
        for (int32_t x = 0; x < 10; ++x)
            for (int32_t y = 0; y < 10; ++y) {
                tiles(x, y, 0).TileType = Maps::TileType::Ground;
                tiles(x, y, 0).TileAreaType = Maps::TileAreaType::Normal;
            }
        map->InitRegionalPlaceObjectAlgorithm();
        Maps::Models::GameContext::SetCurrentMap(map.get());
    }
    void TearDown() override {
        auto in = devices->Enter(0);
        Maps::Models::GameContext::SetCurrentMap(nullptr);
        loom::AssetResolver::SetCurrent(before);
        teleportMap = nullptr;
        Missions::SpawnPlayersStep::arrivalPositions = nullptr;
    }
    // The server's cave of `entryId` standing on the ground of cell (x, y).
    loom::net::NetworkObject* Cave(const std::string& entryId, int x, int y) {
        auto in = devices->Enter(0);
        return peers[0].runner->Spawn(kLinkedCave, map->GetGrid()->CellToWorld({x, y, 2}),
                                      loom::Quaternion::identity(), loom::net::PlayerRef::None(),
                                      [entryId](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
                                          object.GetComponent<CaveEntrance>()->OnBeforeSpawned(entryId,
                                                                                               false);
                                      });
    }
};

TEST_F(MapEntryArrival, APortalsEntryTravelsWithTheChangeOfMapAndThePlayersArriveBesideTheLinkedEntry) {
    std::vector<ServerRequestChangeMapEvent> requests;
    loom::net::NetworkObject* portal = nullptr;
    {
        auto in = devices->Enter(0);
        MessageHubSingleton::Instance()->Subscribe<ServerRequestChangeMapEvent>(
            [&requests](const ServerRequestChangeMapEvent& e) { requests.push_back(e); });
        portal = peers[0].runner->Spawn(kLinkedPortal);
        portal->GetComponent<ExtractionPortal>()->Server_SetupPortal(Common::Models::MapId(1, 4), kCaveIn);
        portal->GetComponent<ExtractionPortal>()->OnCountdownEnd();
    }
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].MapId.Equals(1, 4));
    EXPECT_EQ(requests[0].MapEntry, kCaveIn) << "the entry the players leave by";

    // The new map: its CaveOut is linked to CaveIn.
    loom::net::NetworkObject* cave = Cave("CaveOut", 5, 5);
    devices->RunFrames(3);
    auto in = devices->Enter(0);
    ASSERT_TRUE(Missions::SpawnPlayersStep::arrivalPositions) << "installed with the links";
    const std::vector<loom::Vector3> arrival =
        Missions::SpawnPlayersStep::arrivalPositions(requests[0].MapEntry);
    ASSERT_FALSE(arrival.empty());
    const loom::Vector3 at = cave->transform()->position();
    for (const loom::Vector3& p : arrival) {
        EXPECT_LE(std::abs(p.x - at.x), 2.0f + 1e-4f) << p.x;
        EXPECT_LE(std::abs(p.y - at.y), 2.0f + 1e-4f) << p.y;
        EXPECT_FALSE(std::abs(p.x - at.x) < 1e-4f && std::abs(p.y - at.y) < 1e-4f)
            << "not on the cave itself";
    }
    EXPECT_EQ(teleportMap->GetMapEntryLinkTarget("CaveIn"), "CaveOut") << "the teleport zones' link";
}

TEST_F(MapEntryArrival, WithoutALinkOrALinkedPlaceThePlayersArriveAtTheMapsStart) {
    Cave("CaveIn", 3, 3);  // the entry left by, not the one it links to
    devices->RunFrames(3);
    auto in = devices->Enter(0);
    loom::ScopedLogCapture log;
    EXPECT_TRUE(Missions::SpawnPlayersStep::arrivalPositions(kCaveIn).empty()) << "no CaveOut on this map";
    EXPECT_TRUE(log->Contains(loom::LogLevel::Warning, "holds no place of the entry 'CaveOut'"));
    EXPECT_TRUE(Missions::SpawnPlayersStep::arrivalPositions("CampaignsTest.Entry.Unknown").empty());
    // A map that names no link list links nothing.
    profile._mapEntryLinks = {};
    EXPECT_TRUE(Missions::SpawnPlayersStep::arrivalPositions(kCaveIn).empty());
    EXPECT_EQ(teleportMap->GetMapEntryLinkTarget("CaveIn"), "");
    profile._mapEntryLinks = loom::AssetRef<Maps::MapEntryLinkListSO>("links");
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
