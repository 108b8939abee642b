// The four rig assignments of one redraw of a cat against catalogues of 600
// entries per direction, for 50 cats: each cat's four assignments are one
// sample. Reports the mean and the 99th percentile per cat in milliseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "home/appearance/CatPartReference.h"
#include "home/appearance/CatTraitAssigner.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"

using namespace Quillmoor;
using namespace Quillmoor::Home;

namespace {

constexpr int kCats = 50;
// Fill pads up to this number. Should the slot codes alone ever exceed it, no padding is added and
// the catalogues grow larger than the reported counter.
constexpr int kEntries = 600;

// Every slot's parts, variants 0 to 9, in the categories the slots look
// up, after unrelated codes that pad the catalogue to 600 entries.
void Fill(DisplayMirelSpriteData& data, loom::render::SpriteLibraryAsset& library,
          const std::shared_ptr<loom::render::Texture>& texture, int rig) {
    std::vector<std::pair<std::string, std::string>> codes;
    for (const CatSlotRule& rule : CatTraitAssigner::SlotTable()) {
        for (int v = 0; v < 10; ++v) {
            PlayerMirelDisplayData d;
            const std::string base = std::string(rule.group ? rule.group : "") + std::to_string(v);
            // All the fields get the same text, so SlotCode finds a value whichever one the rule
            // reads. For a group "B" and v = 3 each of them holds "B3".
            d.B = d.HH = d.HA = d.IB = d.NE = d.CLF = d.FA = d.E = d.M = d.W = d.T = base;
            std::string code = CatTraitAssigner::SlotCode(rule, d);
            // A rule without a group ignores the variant: its ten passes add the same pair, and
            // all ten count towards the total.
            if (!rule.group) code = rule.fixedCode;
            // The category is the text before the first digit, so "B3" goes under "B". A code
            // without digits is its own category, since substr then takes the whole string.
            std::string category = code.substr(0, code.find_first_of("0123456789"));
            codes.emplace_back(category, code);
        }
    }
    // The padding comes first: every look-up scans past it.
    std::vector<std::pair<std::string, std::string>> padded;
    // With 200 slot codes, for example, i runs from 0 to 399, and i = 25 gives the label "X5_25"
    // in category "X5". The padding is spread over twenty categories.
    for (int i = 0; static_cast<int>(padded.size() + codes.size()) < kEntries; ++i)
        padded.emplace_back("X" + std::to_string(i % 20),
                            "X" + std::to_string(i % 20) + "_" + std::to_string(i));
    padded.insert(padded.end(), codes.begin(), codes.end());
    codes = std::move(padded);
    int k = 0;
    for (const auto& [category, code] : codes) {
        ++k;
        // k starts at 1 and runs on through padding and codes. Together with the rig number it
        // makes each entry's pair of coordinates differ across the four catalogues.
        data.AddToCatergory(category, code, {static_cast<float>(rig), static_cast<float>(k)}, k);
        library.AddCategoryLabel(loom::render::Sprite::Create(texture, {0, 0, 8, 8}, {0.5f, 0.5f}), category,
                                 code);
    }
}

void BM_FourRigAssignmentsPerCat(benchmark::State& state) {
    // Declared first and so destroyed last, after the texture, catalogues and libraries made
    // below.
    loom::Engine engine;
    auto texture = loom::render::Texture2D::Create("cat", 64, 64);
    std::vector<std::unique_ptr<DisplayMirelSpriteData>> catalogues;
    std::vector<std::shared_ptr<loom::render::SpriteLibraryAsset>> libraries;
    for (int rig = 0; rig < 4; ++rig) {
        catalogues.push_back(std::make_unique<DisplayMirelSpriteData>());
        libraries.push_back(std::make_shared<loom::render::SpriteLibraryAsset>());
        Fill(*catalogues.back(), *libraries.back(), texture, rig);
    }
    std::vector<DisplayCatContext> contexts;
    // A context takes a raw pointer to its catalogue, which the vector of unique pointers keeps
    // alive for the whole run.
    for (int rig = 0; rig < 4; ++rig) contexts.emplace_back(catalogues[rig].get(), libraries[rig]);

    struct Cat {
        std::array<CatPartReference*, 4> rigs;
        PlayerMirelDisplayData look;
    };
    std::vector<Cat> cats;
    for (int c = 0; c < kCats; ++c) {
        Cat cat;
        auto* root = loom::GameObject::Create("Cat" + std::to_string(c));
        for (int rig = 0; rig < 4; ++rig) {
            auto* rigObject = loom::GameObject::Create("Rig" + std::to_string(rig), root);
            rigObject->AddComponent<loom::render::SpriteLibrary>()->SetSpriteLibraryAsset(libraries[rig]);
            auto* reference = rigObject->AddComponent<CatPartReference>();
            for (size_t s = 0; s < kCatPartCount; ++s) {
                auto* slot =
                    loom::GameObject::Create(std::string(CatPartName(static_cast<ECatPart>(s))), rigObject);
                slot->AddComponent<loom::render::SpriteRenderer>();
                slot->AddComponent<loom::render::SpriteResolver>();
                reference->Slot(static_cast<ECatPart>(s)) = slot;
            }
            cat.rigs[rig] = reference;
        }
        // The remainder keeps the codes within the variants 0 to 9 that Fill makes: cat 37 wears
        // "B7", "HA7" and so on, and five cats share each look.
        const std::string v = std::to_string(c % 10);
        cat.look.B = "B" + v;
        cat.look.HA = "HA" + v;
        cat.look.CLF = "CLF" + v;
        cat.look.E = "E" + v;
        cat.look.M = "M" + v;
        cat.look.W = "W" + v;
        cat.look.T = "T" + v;
        cat.look.NE = "NE" + v;
        cats.push_back(cat);
    }

    CatTraitAssigner assigner;
    std::vector<double> samples;
    for (auto _ : state) {
        for (Cat& cat : cats) {
            // One pass of the state loop covers all 50 cats, so a separate clock around each cat
            // is needed to get per-cat samples.
            auto start = std::chrono::steady_clock::now();
            // Rig 2 falls back on the context of rig 1, and rig 3 on that of rig 0. Each comes
            // after the rig whose context it borrows; rigs 0 and 1 have no fallback.
            for (int rig : {1, 2, 0, 3}) {
                const DisplayCatContext* fallback = rig == 2   ? &contexts[1]
                                                    : rig == 3 ? &contexts[0]
                                                               : nullptr;
                // The rigs are used again in every iteration, so the old parts come off first, and
                // that work is part of the timed sample.
                assigner.RemoveCatParts(*cat.rigs[rig]);
                assigner.AssignCatParts(&contexts[rig], fallback, *cat.rigs[rig], cat.rigs[rig]->transform(),
                                        cat.look);
            }
            samples.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(samples.begin(), samples.end());
    double sum = 0;
    for (double s : samples) sum += s;
    state.counters["cats"] = kCats;
    state.counters["entries_per_catalogue"] = kEntries;
    state.counters["per_cat_mean_ms"] = samples.empty() ? 0 : sum / static_cast<double>(samples.size());
    // The index needs the sorted order from above. With 20 iterations of 50 cats there are 1000
    // samples, and 1000 * 99 / 100 picks index 990, with nine samples after it. The integer
    // division stays below the size for any non-empty list.
    state.counters["per_cat_p99_ms"] = samples.empty() ? 0 : samples[samples.size() * 99 / 100];
}

}  // namespace

// The fixed count keeps the number of samples the same from run to run; otherwise the library
// would choose the iterations by elapsed time.
BENCHMARK(BM_FourRigAssignmentsPerCat)->Unit(benchmark::kMillisecond)->Iterations(20);
