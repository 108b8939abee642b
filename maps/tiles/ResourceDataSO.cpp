/*
 * Imports one row of a spreadsheet export, given as JSON, into a resource asset and registers the
 * asset's fields for reflection. SetResourceData checks the shape of the data, reads the cells
 * through the CellText, CellInt and CellFloat helpers into a temporary object, and copies the
 * values over only when every read succeeded. A bad row therefore leaves the asset as it was.
 */
#include "maps/tiles/ResourceDataSO.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace Quillmoor::Maps {

namespace {
// A spreadsheet cell as text: exports write numbers as texts or as numbers.
bool CellText(const nlohmann::json& cell, std::string& out) {
    if (cell.is_string()) {
        out = cell.get<std::string>();
        return true;
    }
    // A number becomes its JSON text, so 12 reads as "12". Null, booleans and nested values are
    // refused, while an empty text is accepted.
    if (cell.is_number()) {
        out = cell.dump();
        return true;
    }
    return false;
}
// Accepts whole numbers, or texts that are entirely one. 5.0 is refused as a number because JSON
// holds it as a float, and "5.0" as a text because parsing stops at the point.
bool CellInt(const nlohmann::json& cell, int32_t& out) {
    if (cell.is_number_integer()) {
        const auto v = cell.get<int64_t>();
        // Checked in 64 bits first, since the narrowing below would otherwise silently change the
        // value.
        if (v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    std::string text;
    // The explicit string test keeps out fractional numbers, which CellText would turn into text.
    if (!cell.is_string() || !CellText(cell, text)) return false;
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used);
        // stoll stops quietly at the first foreign character: "12a" uses 2 of 3 characters and is
        // refused. An empty text throws and ends in the catch.
        if (used != text.size() || v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int32_t>(v);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
// May write out even when it returns false: "1.5s" stores 1.5 and then fails the length test.
// Callers should pass a scratch value, as SetResourceData does.
bool CellFloat(const nlohmann::json& cell, float& out) {
    if (cell.is_number()) {
        out = cell.get<float>();
        return true;
    }
    if (!cell.is_string()) return false;
    try {
        const std::string text = cell.get<std::string>();
        size_t used = 0;
        out = std::stof(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

bool ResourceDataSO::SetResourceData(const nlohmann::json& data, int32_t row) {
    // Logs and returns false, so each check can leave with a single return statement.
    auto fail = [&](const std::string& why) {
        loom::Log::Error("ResourceDataSO.SetResourceData: row " + std::to_string(row) + " of '" + assetName +
                         "' " + why + "; nothing changed");
        return false;
    };
    // The order matters: reading a missing key from a const JSON object is not allowed, so
    // contains has to come before the lookup.
    if (!data.is_object() || !data.contains("values") || !data["values"].is_array())
        return fail("has no \"values\"");
    const auto& values = data["values"];
    // Rows count from 0. The negative test precedes the cast, which would turn -1 into a huge
    // index.
    if (row < 0 || static_cast<size_t>(row) >= values.size() || !values[static_cast<size_t>(row)].is_array())
        return fail("does not exist");
    const auto& r = values[static_cast<size_t>(row)];
    // Index 10 is the highest one read below; further cells are ignored.
    if (r.size() < 11) return fail("has fewer than 11 cells");
    ResourceDataSO read;
    // Cells map to fields by position, so a moved column in the sheet needs a change here. Index 7
    // is not read, and the chain stops at the first cell that fails.
    if (!CellText(r[0], read.ResourceName) || !CellText(r[1], read.AssetID) || !CellText(r[2], read.ArtID) ||
        !CellText(r[3], read.Description) || !CellInt(r[4], read.Variant) || !CellInt(r[5], read.SizeX) ||
        !CellInt(r[6], read.SizeY) || !CellInt(r[8], read.Exp) || !CellInt(r[9], read.Weight) ||
        !CellFloat(r[10], read.ExtractionTime))
        return fail("has a cell that does not read as its field");
    // Copied field by field instead of assigning the whole object, which would also overwrite
    // ItemDrops and the asset's name with the temporary's defaults.
    ResourceName = read.ResourceName;
    AssetID = read.AssetID;
    ArtID = read.ArtID;
    Description = read.Description;
    Variant = read.Variant;
    SizeX = read.SizeX;
    SizeY = read.SizeY;
    Exp = read.Exp;
    Weight = read.Weight;
    ExtractionTime = read.ExtractionTime;
    return true;
}

// The base asset's fields are brought in first, then this type's own, including ItemDrops, which
// the row import leaves untouched.
void ResourceDataSO::Reflect(Fields<ResourceDataSO>& f) {
    f.Inherit<DataAsset>()
        .Add("ResourceName", &ResourceDataSO::ResourceName)
        .Add("AssetID", &ResourceDataSO::AssetID)
        .Add("ArtID", &ResourceDataSO::ArtID)
        .Add("Description", &ResourceDataSO::Description)
        .Add("Variant", &ResourceDataSO::Variant)
        .Add("SizeX", &ResourceDataSO::SizeX)
        .Add("SizeY", &ResourceDataSO::SizeY)
        .Add("ItemDrops", &ResourceDataSO::ItemDrops)
        .Add("Exp", &ResourceDataSO::Exp)
        .Add("Weight", &ResourceDataSO::Weight)
        .Add("ExtractionTime", &ResourceDataSO::ExtractionTime);
}

}  // namespace Quillmoor::Maps
