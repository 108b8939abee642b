/*
 * Copies and compares appearances with BG left out, so a clone equals its source under IsEqual
 * whatever background the source had.
 */
#include "core/data/PlayerMirelDisplayData.h"

namespace Quillmoor {

PlayerMirelDisplayData PlayerMirelDisplayData::Clone() const {
    PlayerMirelDisplayData copy = *this;
    copy.BG.clear();
    return copy;
}

bool PlayerMirelDisplayData::IsEqual(const PlayerMirelDisplayData& o) const {
    return B == o.B && HH == o.HH && HA == o.HA && IB == o.IB && NE == o.NE && CLF == o.CLF && FA == o.FA &&
           E == o.E && M == o.M && W == o.W && T == o.T;
}

}  // namespace Quillmoor
