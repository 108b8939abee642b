/*
 * Builds the faction matrix at start-up and answers relationship questions from it. Early
 * initialization empties the manager; late initialization then registers the design's factions in
 * list order, filling cells with defaults, and afterwards writes the explicit relationships over
 * them. A FactionMember turns its design faction into a runtime pointer through the manager, and
 * GetRelationship turns two such pointers into a matrix cell. The shipped table at the end is one
 * ready-made source of design factions, built on first use.
 */
#include "agents/Factions.h"

#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Agents {

const char* ToString(ERelationship relationship) {
    switch (relationship) {
        case ERelationship::Friendly:
            return "Friendly";
        case ERelationship::Hostile:
            return "Hostile";
        case ERelationship::Neutral:
            return "Neutral";
    }
    return "Unknown";
}

// FactionSO::FactionName returns these strings, so they become the names of the registered design
// factions and the keys that the lookup by name compares. Changing one changes what that lookup
// finds.
const char* ToString(EDesignTimeFaction faction) {
    switch (faction) {
        case EDesignTimeFaction::Player:
            return "Player";
        case EDesignTimeFaction::Enemy:
            return "Enemy";
        case EDesignTimeFaction::Obstacle:
            return "Obstacle";
        case EDesignTimeFaction::FriendlyNPCs:
            return "FriendlyNPCs";
        case EDesignTimeFaction::FriendlyGhost:
            return "FriendlyGhost";
    }
    // Reached by a number outside the enum, which a cast can produce.
    return "Unknown";
}

FactionManager* FactionManager::Instance() {
    // Null when the host has no such service or when the service is of another type, so callers
    // test the result.
    return dynamic_cast<FactionManager*>(Global::FactionManager());
}

void FactionManager::OnEarlyInitialize() {
    // The list, the matrix and the design-time map describe the same factions and are emptied
    // together; a leftover matrix would no longer match the n x n size that the index arithmetic
    // assumes.
    _runtimefactions.clear();
    _runtimeFactionRelationships.clear();
    _runtimeFactions.clear();
}

// Appends a faction and rebuilds the matrix one row and column larger. Names are not checked for
// duplicates; the lookup by name returns the earliest match. The returned pointer stays good as
// the list grows, because the list holds unique_ptrs and the Faction itself does not move.
Faction* FactionManager::RegisterFaction(const std::string& factionName,
                                         ERelationship defaultInternalRelationship,
                                         ERelationship defaultExternalRelationship) {
    _runtimefactions.push_back(std::make_unique<Faction>(factionName));
    Faction* faction = _runtimefactions.back().get();
    const size_t n = _runtimefactions.size();
    faction->_cachedIndex = static_cast<int32_t>(n - 1);

    // The earlier factions keep their entries; the new row and column take
    // the new faction's defaults.
    std::vector<ERelationship> matrix(n * n);
    for (size_t from = 0; from < n; ++from) {
        for (size_t to = 0; to < n; ++to) {
            if (from < n - 1 && to < n - 1) {
                // The row width changes from n - 1 to n, so old cells have to be moved one by one.
                // Growing from two factions to three, cell [1, 0] goes from index 1 * 2 + 0 = 2 to
                // index 1 * 3 + 0 = 3.
                matrix[from * n + to] = _runtimeFactionRelationships[from * (n - 1) + to];
            } else {
                // The newcomer's external default fills both directions. Registering Enemy
                // (external Hostile) after Player (external Neutral) makes [Player, Enemy] Hostile
                // too, so registration order matters wherever no explicit relationship follows.
                matrix[from * n + to] =
                    from == to ? defaultInternalRelationship : defaultExternalRelationship;
            }
        }
    }
    _runtimeFactionRelationships = std::move(matrix);
    return faction;
}

void FactionManager::RegisterAllDesignTimeFactions() {
    if (_designTimeFactions.empty()) Logger::LogWarning("The property of type List<FactionSO> is null!");
    for (const FactionSO* so : _designTimeFactions) {
        if (!so) continue;
        _runtimeFactions[so->DesignTimeFaction()] = RegisterFaction(
            so->FactionName(), so->DefaultInternalRelationship, so->DefaultExternalRelationship);
    }
    // A second pass, since an entry may name a faction that stands later in the list and has no
    // row until the first pass is over. An entry whose target was not registered is logged and
    // ignored by SetRelationship.
    for (const FactionSO* so : _designTimeFactions) {
        if (!so) continue;
        Faction* from = GetFaction(so->DesignTimeFaction());
        for (const RelationshipToFaction& entry : so->RelationshipsToOtherFactions) {
            if (!entry.TargetFaction) continue;
            SetRelationship(from, GetFaction(entry.TargetFaction->DesignTimeFaction()), entry.Relationship);
        }
    }
}

Faction* FactionManager::GetFaction(EDesignTimeFaction designTimeFaction) const {
    auto it = _runtimeFactions.find(designTimeFaction);
    if (it == _runtimeFactions.end()) {
        Logger::LogError(loom::Format(
            "FactionManager.GetFaction: Design time faction '{0}' not registered! Returning null...",
            designTimeFaction));
        return nullptr;
    }
    return it->second;
}

Faction* FactionManager::GetFaction(std::string_view factionName) const {
    for (const auto& faction : _runtimefactions) {
        if (faction->FactionName() == factionName) return faction.get();
    }
    Logger::LogError("FactionManager.GetFaction: Faction '" + std::string(factionName) +
                     "' not registered! Returning null...");
    return nullptr;
}

Faction* FactionManager::GetFaction(const FactionSO* factionSO) const {
    if (!factionSO) {
        Logger::LogError("FactionManager.GetFaction: factionSO null! Returning null...");
        return nullptr;
    }
    return GetFaction(factionSO->DesignTimeFaction());
}

int32_t FactionManager::IndexOf(Faction* faction) const {
    // Callers must treat -1 as "no row" before multiplying, as the cast to size_t would turn it
    // into a huge index.
    if (!faction) return -1;
    const int32_t n = static_cast<int32_t>(_runtimefactions.size());
    // The cached index counts only if that slot holds this very faction. A faction registered with
    // another manager may carry an index in range here, yet fails the pointer comparison and ends
    // as -1 after the search.
    if (faction->_cachedIndex >= 0 && faction->_cachedIndex < n &&
        _runtimefactions[static_cast<size_t>(faction->_cachedIndex)].get() == faction) {
        return faction->_cachedIndex;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (_runtimefactions[static_cast<size_t>(i)].get() == faction) {
            faction->_cachedIndex = i;
            return i;
        }
    }
    return -1;
}

// Writes one direction only; a mutual relationship takes two calls. With five factions, from = 1
// and to = 0 write index 1 * 5 + 0 = 5, while the reverse is index 1.
void FactionManager::SetRelationship(Faction* from, Faction* to, ERelationship relationship) {
    const int32_t f = IndexOf(from), t = IndexOf(to);
    if (f < 0 || t < 0) {
        Logger::LogError("FactionManager.SetRelationship: faction not registered! Ignoring...");
        return;
    }
    _runtimeFactionRelationships[static_cast<size_t>(f) * _runtimefactions.size() + static_cast<size_t>(t)] =
        relationship;
}

ERelationship FactionManager::GetRelationship(Faction* from, Faction* to) const {
    // A thing with no faction at all (a map resource or a crate a shot
    // touches) is neither friend nor foe, asked about on every hit: it is
    // no error. A faction this manager never registered is one.
    if (!from || !to) return ERelationship::Neutral;
    const int32_t f = IndexOf(from), t = IndexOf(to);
    if (f < 0 || t < 0) {
        Logger::LogError("FactionManager.GetRelationship: faction not registered! Returning Neutral...");
        return ERelationship::Neutral;
    }
    return _runtimeFactionRelationships[static_cast<size_t>(f) * _runtimefactions.size() +
                                        static_cast<size_t>(t)];
}

// Only a found faction is kept: while the result is null, the next call looks it up again. Setting
// a null faction therefore returns the member to its design faction.
Faction* FactionMember::GetFaction() {
    if (m_faction) return m_faction;
    if (FactionManager* manager = FactionManager::Instance())
        m_faction = manager->GetFaction(_designTimeFaction);
    return m_faction;
}

ERelationship FactionMember::GetRelationshipToPlayers() {
    FactionManager* manager = FactionManager::Instance();
    // Without a manager the answer is Neutral, so the member counts as neither friendly nor
    // hostile to the players.
    if (!manager) return ERelationship::Neutral;
    return manager->GetRelationship(GetFaction(), manager->GetFaction(EDesignTimeFaction::Player));
}

namespace {

// Owns the assets through the map, while the list keeps the order of adding, which is the order
// for registration. The raw pointers in the list and in the relationships stay good because the
// assets live on the heap.
struct ShippedTable {
    std::map<EDesignTimeFaction, std::unique_ptr<FactionSO>> assets;
    std::vector<const FactionSO*> list;

    ShippedTable() {
        using E = EDesignTimeFaction;
        using R = ERelationship;
        // Call once per faction: a second call would replace the asset and free the one that the
        // list already points to.
        auto add = [this](E faction, R internal, R external) {
            assets[faction] = std::make_unique<FactionSO>(faction, internal, external);
            list.push_back(assets[faction].get());
            return assets[faction].get();
        };
        FactionSO* player = add(E::Player, R::Friendly, R::Neutral);
        FactionSO* enemy = add(E::Enemy, R::Friendly, R::Hostile);
        add(E::Obstacle, R::Neutral, R::Neutral);
        FactionSO* npcs = add(E::FriendlyNPCs, R::Friendly, R::Neutral);
        FactionSO* ghost = add(E::FriendlyGhost, R::Friendly, R::Neutral);
        // Enemies stand against everyone who moves; the players' allies
        // stand with them both ways.
        for (FactionSO* ally : {npcs, ghost}) {
            // The two allies get no entry for each other, so registering this list in its order
            // leaves them Neutral to one another, by their external default.
            ally->RelationshipsToOtherFactions = {{player, R::Friendly}, {enemy, R::Hostile}};
            player->RelationshipsToOtherFactions.push_back({ally, R::Friendly});
            enemy->RelationshipsToOtherFactions.push_back({ally, R::Hostile});
        }
    }
};

const ShippedTable& Table() {
    // Built on the first call and kept until the program ends, so the pointers handed out below
    // can be stored.
    static const ShippedTable table;
    return table;
}

}  // namespace

const std::vector<const FactionSO*>& ShippedDesignTimeFactions() {
    return Table().list;
}

const FactionSO* ShippedFaction(EDesignTimeFaction faction) {
    auto it = Table().assets.find(faction);
    return it == Table().assets.end() ? nullptr : it->second.get();
}

}  // namespace Quillmoor::Agents
