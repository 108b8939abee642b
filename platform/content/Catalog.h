#pragma once
// A content catalog: the addresses (keys) the game can load, with their type,
// labels and the bundle or file each lives in, and the bundles with their
// size and SHA-256 hash. A catalog is JSON:
//
//   {"catalogVersion": "7",
//    "bundles": [{"name": "homescene", "file": "homescene.bundle", "size": 2048, "hash": "<sha256 hex>"}],
//    "assets": [{"key": "Data/Cats/Mirel_1001.json", "type": "CatCharacterSO",
//                "labels": ["CommonBundle"], "bundle": "homescene", "dependencies": []},
//               {"key": "Localization/Tips.csv", "type": "TextAsset", "file": "Localization/Tips.csv"}]}
//
// An asset lives in a bundle (downloaded content) or in a file beside the
// catalog (the embedded content shipped with the game). A bundle is JSON
// too: {"assets": {"<key>": "<the asset's text>", …}}.
//
// Catalogs come from the content server or from the game's folder, so they
// are untrusted: names that would leave the content or cache folder are
// refused along with the whole catalog.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loom::content {

struct BundleInfo {
    std::string name;
    std::string file;  // relative to the catalog's folder or URL
    int64_t size = 0;
    std::string hash;  // SHA-256, lower-case hex
};

struct CatalogEntry {
    std::string key;
    std::string type;
    std::vector<std::string> labels;
    std::string bundle;  // a bundle name, or empty for a file entry
    std::string file;    // relative to the catalog's folder
    std::vector<std::string> dependencies;

    bool HasLabel(std::string_view label) const;
};

struct Catalog {
    std::string id;
    std::string version;
    std::vector<BundleInfo> bundles;
    std::vector<CatalogEntry> entries;

    const BundleInfo* FindBundle(std::string_view name) const;
    const CatalogEntry* Find(std::string_view key) const;

    // Null, with the reason in `error`, for a malformed or unsafe catalog.
    static std::optional<Catalog> Parse(std::string_view json, std::string id, std::string* error);
    std::string ToJson() const;
};

// True for a relative path of plain segments: no "..", no leading "/", no
// backslashes or control characters.
bool IsSafeRelativePath(std::string_view path);

}  // namespace loom::content
