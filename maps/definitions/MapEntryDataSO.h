#pragma once
// A place of a map through which players pass elsewhere (a cave, a teleport
// zone, a portal). Entries are the same when their ids are.

#include <string>

#include "core/data/Definitions.h"

namespace Quillmoor::Maps {

class MapEntryDataSO : public DataAsset {
public:
    std::string EntryId;
    bool SameEntryAs(const MapEntryDataSO& other) const { return EntryId == other.EntryId; }
    static void Reflect(Fields<MapEntryDataSO>& f) {
        f.Inherit<DataAsset>().Add("EntryId", &MapEntryDataSO::EntryId);
    }
};

}  // namespace Quillmoor::Maps
