/*
 * Parses catalog JSON into bundles and entries, checks it, and writes it back out. Parse is all or
 * nothing: the first problem puts a message in `error` and the whole catalog is dropped. Bundles
 * are read before assets because each asset's bundle name is looked up among them. The small
 * readers in the unnamed namespace return false on bad input, and Parse turns that into a null
 * result.
 */
#include "platform/content/Catalog.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

namespace loom::content {

using Json = nlohmann::json;

bool CatalogEntry::HasLabel(std::string_view label) const {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// A linear search for the exact name. The pointer refers into `bundles`, so adding to or changing
// that vector can invalidate it; Find has the same limit for `entries`.
const BundleInfo* Catalog::FindBundle(std::string_view name) const {
    for (auto& b : bundles) {
        if (b.name == name) return &b;
    }
    return nullptr;
}

const CatalogEntry* Catalog::Find(std::string_view key) const {
    for (auto& e : entries) {
        if (e.key == key) return &e;
    }
    return nullptr;
}

bool IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    for (char c : path) {
        // Refusing ':' rules out drive prefixes such as "C:" and URL schemes. The cast keeps UTF-8
        // bytes from 0x80 up from counting as negative, and so as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':') return false;
    }
    size_t start = 0;
    // The <= matters for a trailing slash: in "a/" the second round starts at 2, the size, and
    // finds an empty segment, which is refused. For "a" the start becomes 2, past the size of 1,
    // and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(start, end - start);
        // Compares whole segments, so "a/../b" and "a//b" are refused but "a..b" passes.
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = end + 1;
    }
    return true;
}

namespace {
// Accepts lower case only, so Parse lowers the hash before calling this.
bool IsHexHash(const std::string& h) {
    return h.size() == 64 && std::all_of(h.begin(), h.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Returns false so that a caller can report and leave in one statement. `error` may be null.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// A missing list is fine and leaves `out` as it was. On failure `out` may hold the strings read so
// far, which is harmless because Parse then drops the entry.
bool ReadStrings(const Json& j, const char* name, std::vector<std::string>& out, std::string* error,
                 const std::string& where) {
    if (!j.contains(name)) return true;
    const Json& a = j[name];
    if (!a.is_array()) return Fail(error, where + ": \"" + name + "\" is not an array");
    for (auto& s : a) {
        if (!s.is_string()) return Fail(error, where + ": \"" + name + "\" holds a value that is not text");
        out.push_back(s.get<std::string>());
    }
    return true;
}

// `required` asks only for presence: an empty string passes. An optional member that is present
// must still be text, so a JSON null is refused.
bool ReadText(const Json& j, const char* name, std::string& out, bool required, std::string* error,
              const std::string& where) {
    if (!j.contains(name)) return required ? Fail(error, where + ": \"" + name + "\" is missing") : true;
    if (!j[name].is_string()) return Fail(error, where + ": \"" + name + "\" is not text");
    out = j[name].get<std::string>();
    return true;
}
}  // namespace

std::optional<Catalog> Catalog::Parse(std::string_view json, std::string id, std::string* error) {
    Json j = Json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Fail(error, "the catalog is not a JSON object");
        return std::nullopt;
    }
    Catalog c;
    c.id = std::move(id);
    // The number 7 and the text "7" both give version "7". A missing version or one of another
    // kind leaves it empty without failing the catalog.
    if (j.contains("catalogVersion")) {
        if (j["catalogVersion"].is_string()) {
            c.version = j["catalogVersion"].get<std::string>();
        } else if (j["catalogVersion"].is_number_integer()) {
            c.version = std::to_string(j["catalogVersion"].get<long long>());
        }
    }
    // "bundles" may be absent, as in a catalog whose assets are all files; "assets" below must be
    // present but may be empty.
    if (j.contains("bundles")) {
        if (!j["bundles"].is_array()) {
            Fail(error, "\"bundles\" is not an array");
            return std::nullopt;
        }
        for (size_t i = 0; i < j["bundles"].size(); ++i) {
            const Json& b = j["bundles"][i];
            std::string where = "bundle " + std::to_string(i);
            if (!b.is_object()) {
                Fail(error, where + " is not an object");
                return std::nullopt;
            }
            BundleInfo info;
            if (!ReadText(b, "name", info.name, true, error, where) ||
                !ReadText(b, "file", info.file, true, error, where) ||
                !ReadText(b, "hash", info.hash, true, error, where)) {
                return std::nullopt;
            }
            // The presence test must come first, because indexing a const JSON object by a missing
            // key is undefined in this library.
            if (!b.contains("size") || !b["size"].is_number_integer() || b["size"].get<long long>() < 0) {
                Fail(error, where + ": \"size\" is not a byte count");
                return std::nullopt;
            }
            info.size = b["size"].get<int64_t>();
            // Sha256Hex writes lower case and FileMatches compares exactly, so an upper-case hash
            // has to be lowered before it is checked and stored.
            std::transform(info.hash.begin(), info.hash.end(), info.hash.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            if (!IsSafeRelativePath(info.file)) {
                Fail(error, where + ": the file name '" + info.file + "' leaves the content folder");
                return std::nullopt;
            }
            if (!IsHexHash(info.hash)) {
                Fail(error, where + ": \"hash\" is not a SHA-256 hash");
                return std::nullopt;
            }
            // Runs before the push below, so it sees only earlier bundles. Names must be unique
            // because FindBundle returns the first match.
            if (c.FindBundle(info.name)) {
                Fail(error, where + ": the bundle name '" + info.name + "' appears twice");
                return std::nullopt;
            }
            c.bundles.push_back(std::move(info));
        }
    }
    if (!j.contains("assets") || !j["assets"].is_array()) {
        Fail(error, "\"assets\" is missing or not an array");
        return std::nullopt;
    }
    // Finds repeated keys without searching all earlier entries for each asset.
    std::set<std::string> keys;
    for (size_t i = 0; i < j["assets"].size(); ++i) {
        const Json& a = j["assets"][i];
        std::string where = "asset " + std::to_string(i);
        if (!a.is_object()) {
            Fail(error, where + " is not an object");
            return std::nullopt;
        }
        CatalogEntry e;
        // Stops at the first member that fails, with messages such as "asset 3"; once the key is
        // known, later messages name it as well.
        if (!ReadText(a, "key", e.key, true, error, where) ||
            !ReadText(a, "type", e.type, true, error, where) ||
            !ReadText(a, "bundle", e.bundle, false, error, where) ||
            !ReadText(a, "file", e.file, false, error, where) ||
            !ReadStrings(a, "labels", e.labels, error, where) ||
            !ReadStrings(a, "dependencies", e.dependencies, error, where)) {
            return std::nullopt;
        }
        where += " '" + e.key + "'";
        if (e.key.empty()) {
            Fail(error, where + ": the key is empty");
            return std::nullopt;
        }
        if (!keys.insert(e.key).second) {
            Fail(error, where + ": the key appears twice");
            return std::nullopt;
        }
        // Equal emptiness means both are given or neither is. An empty string counts as not given,
        // so an empty "bundle" beside the file "a.csv" passes.
        if (e.bundle.empty() == e.file.empty()) {
            Fail(error, where + ": needs exactly one of \"bundle\" and \"file\"");
            return std::nullopt;
        }
        if (!e.bundle.empty() && !c.FindBundle(e.bundle)) {
            Fail(error, where + ": the bundle '" + e.bundle + "' is not listed");
            return std::nullopt;
        }
        if (!e.file.empty() && !IsSafeRelativePath(e.file)) {
            Fail(error, where + ": the file name '" + e.file + "' leaves the content folder");
            return std::nullopt;
        }
        c.entries.push_back(std::move(e));
    }
    return c;
}

// The id is not written, since Parse takes it as an argument. Empty optional members are left out,
// and Parse reads their absence back as empty.
std::string Catalog::ToJson() const {
    Json j;
    j["catalogVersion"] = version;
    j["bundles"] = Json::array();
    for (auto& b : bundles) {
        j["bundles"].push_back({{"name", b.name}, {"file", b.file}, {"size", b.size}, {"hash", b.hash}});
    }
    j["assets"] = Json::array();
    for (auto& e : entries) {
        Json a = {{"key", e.key}, {"type", e.type}};
        if (!e.labels.empty()) a["labels"] = e.labels;
        if (!e.bundle.empty()) a["bundle"] = e.bundle;
        if (!e.file.empty()) a["file"] = e.file;
        if (!e.dependencies.empty()) a["dependencies"] = e.dependencies;
        j["assets"].push_back(std::move(a));
    }
    return j.dump(2);
}

}  // namespace loom::content
