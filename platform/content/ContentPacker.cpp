/*
 * Builds the bundle files and the catalog of a content folder from assets in memory. Each bundle
 * is turned into JSON, measured, hashed and written, and its assets become catalog entries that
 * name it.
 */
#include "platform/content/ContentPacker.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/content/BundleFiles.h"
#include "platform/content/ContentError.h"

namespace loom::content {

std::string BundleDocument(const std::vector<PackedAsset>& assets) {
    nlohmann::json j;
    // Starts as an object so that an empty bundle still gives {"assets":{}}. If a key repeats, the
    // later text wins.
    j["assets"] = nlohmann::json::object();
    for (auto& a : assets) j["assets"][a.key] = a.text;
    return j.dump();
}

Catalog WriteRemoteContent(const std::string& folder, const std::string& version,
                           const std::vector<PackedBundle>& bundles) {
    Catalog catalog;
    catalog.id = "remote";
    catalog.version = version;
    std::filesystem::create_directories(folder);
    for (auto& b : bundles) {
        std::string doc = BundleDocument(b.assets);
        // Size and hash come from the same string that is written, so FileMatches accepts the
        // file.
        BundleInfo info{b.name, b.name + ".bundle", static_cast<int64_t>(doc.size()), Sha256Hex(doc)};
        if (!WriteFileAtomically(folder + "/" + info.file, doc)) {
            throw ContentException(ContentErrorKind::Storage, "cannot write the bundle '" + info.file + "'");
        }
        for (auto& a : b.assets) {
            // The {} leaves `file` empty, as Parse wants exactly one of bundle and file.
            catalog.entries.push_back({a.key, a.type, a.labels, b.name, {}, a.dependencies});
        }
        catalog.bundles.push_back(std::move(info));
    }
    // Written last, so the new catalog appears only after all its bundles are on disk.
    if (!WriteFileAtomically(folder + "/catalog.json", catalog.ToJson())) {
        throw ContentException(ContentErrorKind::Storage, "cannot write the catalog in '" + folder + "'");
    }
    return catalog;
}

}  // namespace loom::content
