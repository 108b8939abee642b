#pragma once
// The definition of a collectable map resource: its size in cells, drops,
// experience, weight and extraction time; importable from a spreadsheet export.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/data/ItemDefinitions.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::Maps {

class ItemDrop {
public:
    AssetRef<ItemDataSO> itemData;
    int32_t ItemCount = 0;
    static void Reflect(Fields<ItemDrop>& f) {
        f.Add("itemData", &ItemDrop::itemData).Add("ItemCount", &ItemDrop::ItemCount);
    }
};

class ResourceDataSO : public DataAsset {
public:
    std::string ResourceName;
    std::string AssetID;
    std::string ArtID;
    std::string Description;
    int32_t Variant = 0;
    int32_t SizeX = 0;
    int32_t SizeY = 0;
    std::vector<ItemDrop> ItemDrops;
    int32_t Exp = 0;
    int32_t Weight = 0;
    float ExtractionTime = 0;

    loom::Vector2Int Size() const { return {SizeX, SizeY}; }
    bool IsSizeValid() const { return SizeX >= 1 && SizeY >= 1; }
    bool HasItemDrops() const { return !ItemDrops.empty(); }

    // Fills the fields from row `row` of the export's "values" (column 7,
    // the drops, is edited by hand and not read). A row that is missing or
    // whose cells do not read as their fields changes nothing and returns
    // false with an error line.
    bool SetResourceData(const nlohmann::json& data, int32_t row);

    static void Reflect(Fields<ResourceDataSO>& f);
};

}  // namespace Quillmoor::Maps
