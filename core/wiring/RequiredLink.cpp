/*
 * Keeps a registry of the live links and answers which ones a road still lacks. Each link adds
 * itself on construction and leaves on destruction; the queries filter the registry by road and by
 * IsSet, and Describe turns their result into text.
 */
#include "core/wiring/RequiredLink.h"

#include <algorithm>

namespace Quillmoor::Wiring {

namespace {
// Built on first use: links register while the program's statics start, in
// an order no translation unit controls.
std::vector<const Link*>& Registry() {
    static std::vector<const Link*> links;
    return links;
}

// Takes a copy, so the registry keeps its order while reports don't depend on the order in which
// statics started.
std::vector<const Link*> Sorted(std::vector<const Link*> links) {
    std::sort(links.begin(), links.end(), [](const Link* a, const Link* b) { return a->name() < b->name(); });
    return links;
}
}  // namespace

const char* ToString(Road road) {
    switch (road) {
        case Road::Device:
            return "device";
        case Road::Server:
            return "server";
        case Road::Home:
            return "home";
        case Road::Hub:
            return "hub";
        case Road::Mission:
            return "mission";
    }
    return "?";
}

std::string Roads::ToString() const {
    std::string out;
    for (Road road : {Road::Device, Road::Server, Road::Home, Road::Hub, Road::Mission}) {
        if (!Has(road)) continue;
        if (!out.empty()) out += ", ";
        out += Wiring::ToString(road);
    }
    return out;
}

std::string HeaderPath(std::string_view fileName) {
    // A library's headers are seen through "<build>/include/<library>/<path>".
    for (std::string_view marker : {"/include/quillmoor_", "/include/loom_"}) {
        // "/b/include/quillmoor_core/core/util/RNG.h" gives "core/util/RNG.h": the search for the
        // slash starts after the marker and so skips the rest of the library's folder name.
        auto at = fileName.rfind(marker);
        if (at == std::string_view::npos) continue;
        auto slash = fileName.find('/', at + marker.size());
        if (slash != std::string_view::npos) return std::string(fileName.substr(slash + 1));
    }
    // Else from the source tree: from this file's own place in it.
    const std::string_view self = __FILE__;
    // Must match this file's real place in the tree. From "/src/core/wiring/RequiredLink.cpp" the
    // root is "/src/"; if the file moves without this text, source-tree names come back uncut.
    constexpr std::string_view own = "core/wiring/RequiredLink.cpp";
    if (self.size() >= own.size() && self.substr(self.size() - own.size()) == own) {
        const std::string_view root = self.substr(0, self.size() - own.size());
        if (!root.empty() && fileName.substr(0, root.size()) == root)
            return std::string(fileName.substr(root.size()));
    }
    return std::string(fileName);
}

Link::Link(std::string_view name, Roads roads, bool slot, const char* file)
    : _name(name), _header(HeaderPath(file)), _roads(roads), _slot(slot) {
    // Only the address is stored, and the derived part isn't built yet, so IsSet must not be
    // called from here. The first call also completes the registry before that link is complete,
    // so static links are destroyed before it and can still erase themselves.
    Registry().push_back(this);
}

Link::~Link() {
    std::erase(Registry(), this);
}

std::vector<const Link*> AllLinks() {
    return Sorted(Registry());
}

std::vector<const Link*> UnsetAtBoot(Road process) {
    std::vector<const Link*> out;
    // Slots are passed over, since a scene's component fills them later than the boot.
    for (const Link* link : Registry())
        if (!link->isSlot() && link->roads().Has(process) && !link->IsSet()) out.push_back(link);
    return Sorted(std::move(out));
}

std::vector<const Link*> UnsetInScene(Road scene, Road process) {
    std::vector<const Link*> out;
    // A link must name both roads: one for Device and Mission is reported for a mission on a
    // device, but not on a server. Slots count here.
    for (const Link* link : Registry())
        if (link->roads().Has(scene) && link->roads().Has(process) && !link->IsSet()) out.push_back(link);
    return Sorted(std::move(out));
}

std::string Describe(const std::vector<const Link*>& links) {
    std::string out;
    for (const Link* link : links)
        out += "  " + link->name() + " (" + link->header() + "; " + link->roads().ToString() + ")\n";
    return out;
}

}  // namespace Quillmoor::Wiring
