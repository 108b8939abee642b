#pragma once
// Packs assets into bundles and writes a content server's folder: one
// "<name>.bundle" per bundle and "catalog.json" listing them with their size
// and hash. Used to publish content and by the tests' content server.

#include <string>
#include <vector>

#include "platform/content/Catalog.h"

namespace loom::content {

struct PackedAsset {
    std::string key;
    std::string type;
    std::vector<std::string> labels;
    std::string text;
    std::vector<std::string> dependencies;
};

struct PackedBundle {
    std::string name;
    std::vector<PackedAsset> assets;
};

// The bundle document of `assets`.
std::string BundleDocument(const std::vector<PackedAsset>& assets);

// Writes the bundles and the catalog into `folder` (created when missing) and
// returns the catalog. Throws ContentException(Storage) when a file cannot
// be written.
Catalog WriteRemoteContent(const std::string& folder, const std::string& version,
                           const std::vector<PackedBundle>& bundles);

}  // namespace loom::content
