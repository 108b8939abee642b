#pragma once

#include "core/data/DataAssetBase.h"
// A place of a map through which players pass elsewhere (a cave, a teleport
// zone, a portal). Entries are the same when their ids are.

#include <string>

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
