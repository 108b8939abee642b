#include "core/settings/Const.h"

namespace Quillmoor::Settings::Const {

std::vector<RegionIp>& Regions() {
    // The addresses are configuration of the server fleet; an empty one is
    // measured as a region that does not answer.
    static std::vector<RegionIp> regions = {
        {"asia", "SOUTH EAST ASIA", ""},
        {"hk", "TAIWAN/HK/MACAU", ""},
        {"eu", "EUROPE", ""},
        {"jp", "JAPAN", ""},
        {"kr", "SOUTH KOREA", ""},
        {"sa", "SOUTH AMERICA", ""},
        {"us", "USA (EAST)", ""},
        {"usw", "USA (WEST)", ""},
    };
    return regions;
}

std::vector<std::string> GetRegions() {
    std::vector<std::string> out;
    for (const auto& r : Regions()) out.push_back(r.region);
    return out;
}

std::vector<std::string> GetRegionNames() {
    std::vector<std::string> out;
    for (const auto& r : Regions()) out.push_back(r.regionName);
    return out;
}

}  // namespace Quillmoor::Settings::Const
