// Reading and writing the largest backend answer, an inventory document with
// many gear, character and resource entries: the reader matches every key of
// the text against the record's member list.
#include <benchmark/benchmark.h>

#include "backend/records/APIInventorySchemaV2.h"

namespace {

using Quillmoor::APIInventorySchemaV2;

APIInventorySchemaV2 MakeDocument(int entries) {
    APIInventorySchemaV2 doc = APIInventorySchemaV2::CreateOfflineDocument();
    for (int i = 0; i < entries; ++i) {
        std::string n = std::to_string(i);
        auto& gear = (*doc.gear)["G_" + n];
        gear.itemID = "G_" + n;
        gear.gearLevel = i % 10;
        auto& cat = (*doc.character)["inst-" + n];
        cat.itemID = "C_" + n;
        cat.stats.emplace();
        cat.valorStats.emplace();
        (*doc.resource_inventories)["Orb"]["O_" + n] = {"O_" + n, i};
    }
    return doc;
}

void ReadInventoryDocument(benchmark::State& state) {
    std::string text = Quillmoor::ToJson(MakeDocument(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto doc = Quillmoor::FromJson<APIInventorySchemaV2>(text);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(ReadInventoryDocument)->Arg(10)->Arg(200);

void WriteInventoryDocument(benchmark::State& state) {
    APIInventorySchemaV2 doc = MakeDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string text = Quillmoor::ToJson(doc);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(WriteInventoryDocument)->Arg(10)->Arg(200);

}  // namespace
