#pragma once
// A cat's appearance: the ids of its twelve parts. An empty id means the cat
// has no such part.

#include <string>

#include "platform/engine/Reflection.h"

namespace Quillmoor {

class PlayerMirelDisplayData {
public:
    std::string B, HH, HA, IB, NE, CLF, FA, E, M, W, T, BG;

    // The first eleven parts; the background is not carried over.
    PlayerMirelDisplayData Clone() const;
    // Compares the first eleven parts; the background does not count.
    bool IsEqual(const PlayerMirelDisplayData& other) const;

    static void Reflect(loom::Fields<PlayerMirelDisplayData>& f) {
        f.Add("B", &PlayerMirelDisplayData::B)
            .Add("HH", &PlayerMirelDisplayData::HH)
            .Add("HA", &PlayerMirelDisplayData::HA)
            .Add("IB", &PlayerMirelDisplayData::IB)
            .Add("NE", &PlayerMirelDisplayData::NE)
            .Add("CLF", &PlayerMirelDisplayData::CLF)
            .Add("FA", &PlayerMirelDisplayData::FA)
            .Add("E", &PlayerMirelDisplayData::E)
            .Add("M", &PlayerMirelDisplayData::M)
            .Add("W", &PlayerMirelDisplayData::W)
            .Add("T", &PlayerMirelDisplayData::T)
            .Add("BG", &PlayerMirelDisplayData::BG);
    }
};

}  // namespace Quillmoor
