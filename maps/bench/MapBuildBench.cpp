// The map layer's share of a map build, per map size: building the placement
// index with 1,000 place/remove cycles, and the batched painter into three
// tilemaps (two ground tilemaps and a collision tilemap in chunks). Each figure
// is the median of five repetitions, printed beside its budget and beside a
// baseline measured in the same run: the cell-by-cell painter over the same
// map and tilemaps.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "core/hub/MessageHubSingleton.h"
#include "core/util/RNG.h"
#include "maps/model/Map.h"
#include "maps/paint/TilePainter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/tilemap/Tile.h"
#include "platform/tilemap/TilemapCollider2D.h"

using namespace Quillmoor;
using namespace Quillmoor::Maps;
using Clock = std::chrono::steady_clock;

namespace {

struct Host final : loom::Component {
    LOOM_COMPONENT(Host)
};

struct Scene {
    loom::Engine engine{loom::ManualClockOptions()};
    loom::GameObject* gridObject = nullptr;
    loom::tilemap::Grid* grid = nullptr;
    Host* host = nullptr;

    Scene() {
        auto* scene = engine.scenes().CreateScene("Bench");
        engine.scenes().SetActiveScene(scene);
        gridObject = loom::GameObject::Create("MainGrid", scene);
        grid = gridObject->AddComponent<loom::tilemap::Grid>();
        host = loom::GameObject::Create("Host", scene)->AddComponent<Host>();
        auto set = std::make_shared<TileSetData>();
        TileSet entry;
        entry.mapId = {-2, 0};
        entry.tileType = TileType::Ground;
        entry.tileBase = loom::tilemap::Tile::Create("Ground", nullptr, loom::tilemap::ColliderType::Grid);
        set->IgnoreTileId = true;
        set->tileSets.push_back(entry);
        for (const char* name : {"Ground0", "Ground1", "Collision"}) {
            auto* object = loom::GameObject::Create(name, gridObject);
            object->AddComponent<loom::tilemap::Tilemap>();
            if (std::string(name) == "Collision") object->AddComponent<loom::tilemap::TilemapCollider2D>();
            object->AddComponent<TileMapData>()->tileSetData = set;
        }
        RegisterMapComponents();
    }
    void Clear() {
        for (auto* data : gridObject->GetComponentsInChildren<TileMapData>(true))
            if (auto* tilemap = data->Tilemap()) tilemap->ClearAllTiles();
        engine.RunFrame();
    }
};

void LayGround(Map& map) {
    TileGrid& tiles = *map.MainArea().TileData;
    for (int32_t x = 0; x < tiles.GetLength(0); ++x)
        for (int32_t y = 0; y < tiles.GetLength(1); ++y) tiles(x, y, 0).TileType = TileType::Ground;
}

// Each figure is the median of this many repetitions, not the best of them.
constexpr int Repetitions = 5;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Millis(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void RunPaint(Scene& s, Map& map, ATilePainter& painter) {
    bool done = false;
    auto run = [&]() -> loom::Routine {
        loom::Routine paint = painter.Paint(map, *s.grid);
        co_await paint;
        done = true;
    };
    s.host->StartCoroutine(run());
    for (int i = 0; i < 1000 && !done; ++i) s.engine.RunFrame();
}

}  // namespace

int main(int argc, char** argv) {
    loom::Log::SetStderrEnabled(false);
    // --no-baseline: only the measured work (for a profiler).
    const bool baseline = !(argc > 1 && std::string(argv[1]) == "--no-baseline");
    std::printf("%-12s %-34s %10s %10s\n", "size", "work", "ms", "budget");
    for (const auto& [size, budget] : {std::pair{256, 8.0}, std::pair{500, 25.0}}) {
        Scene s;
        Map map(size, size, 3, s.grid);
        LayGround(map);
        Common::Services::RNG::Set("bench");
        std::vector<double> indexes, fasters, slows, constructions;
        for (int rep = 0; rep < Repetitions; ++rep) {
            constructions.push_back(Millis([&] { map.InitRegionalPlaceObjectAlgorithm(); }));
            indexes.push_back(Millis([&] {
                map.InitRegionalPlaceObjectAlgorithm();
                const auto filter = Map::DefaultValidTiles();
                std::optional<PlacedObjectData> placed;
                for (int i = 0; i < 1000; ++i) {
                    const uint8_t side = static_cast<uint8_t>(1 + i % 4);
                    if (map.TryFindAndPlaceObject(side, side, 2, filter, placed))
                        map.TryRemoveObject(*placed);
                }
            }));
            auto* fasterPainter = s.host->gameObject()->AddComponent<FasterTilePainter>();
            s.Clear();
            fasters.push_back(Millis([&] { RunPaint(s, map, *fasterPainter); }));
            loom::Object::Destroy(fasterPainter);
        }
        // The baseline after the measured work: its many small allocations
        // would otherwise slow the next repetition's figures.
        for (int rep = 0; baseline && rep < Repetitions; ++rep) {
            auto* tilePainter = s.host->gameObject()->AddComponent<TilePainter>();
            s.Clear();
            slows.push_back(Millis([&] { RunPaint(s, map, *tilePainter); }));
            loom::Object::Destroy(tilePainter);
        }
        const double index = Median(indexes), construction = Median(constructions), faster = Median(fasters);
        // The budget holds for each repetition's index and painting together.
        std::vector<double> sums;
        for (size_t i = 0; i < indexes.size(); ++i) sums.push_back(indexes[i] + fasters[i]);
        const double together = Median(sums);
        const std::string label = std::to_string(size) + "x" + std::to_string(size) + "x3";
        // What the cycles left behind (the index values of every tile and the
        // draw count): equal across versions of the index, or it changed maps.
        uint64_t check = 1469598103934665603ull;
        for (ConstTileRef t : map.MainArea().TileData->tiles())
            for (uint8_t b : {t.CellValidWidth, t.CellValidDepth, t.CellValidSize})
                check = (check ^ b) * 1099511628211ull;
        std::printf("%-12s %-34s %016llx %d\n", label.c_str(), "index values after the cycles",
                    static_cast<unsigned long long>(check), Common::Services::RNG::CheckCount());
        std::printf("%-12s %-34s %10.2f\n", label.c_str(), "index + 1,000 place/remove", index);
        std::printf("%-12s %-34s %10.2f\n", label.c_str(), "  of which the index alone", construction);
        std::printf("%-12s %-34s %10.2f\n", label.c_str(), "FasterTilePainter, 3 tilemaps", faster);
        std::printf("%-12s %-34s %10.2f %10.2f %s\n", label.c_str(), "together", together, budget,
                    together <= budget ? "within" : "OVER");
        if (baseline)
            std::printf("%-12s %-34s %10.2f\n", label.c_str(), "baseline: TilePainter cell by cell",
                        Median(slows));
    }
    return 0;
}
