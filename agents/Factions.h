#pragma once
// Who is friend and foe. FactionManager, a service of the services host, keeps
// the factions registered at run time and a square matrix of how each stands
// towards each (not symmetric: [a, b] and [b, a] are separate); FactionSO
// describes a faction of the design, FactionMember names an object's faction.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/IGlobalService.h"
#include "platform/engine/Component.h"

namespace Quillmoor::Agents {

enum class ERelationship : int32_t { Friendly = 0, Hostile = 1, Neutral = 2 };
const char* ToString(ERelationship relationship);

enum class EDesignTimeFaction : int32_t {
    Player = 0,
    Enemy = 1,
    Obstacle = 2,
    FriendlyNPCs = 3,
    FriendlyGhost = 4
};
const char* ToString(EDesignTimeFaction faction);

class FactionSO;

struct RelationshipToFaction {
    const FactionSO* TargetFaction = nullptr;
    ERelationship Relationship = ERelationship::Neutral;
};

// A faction of the design (a data asset).
class FactionSO {
public:
    FactionSO() = default;
    FactionSO(EDesignTimeFaction faction, ERelationship internal, ERelationship external)
        : DefaultInternalRelationship(internal),
          DefaultExternalRelationship(external),
          _designTimeFactionName(faction) {}

    EDesignTimeFaction DesignTimeFaction() const { return _designTimeFactionName; }
    std::string FactionName() const { return ToString(_designTimeFactionName); }

    ERelationship DefaultInternalRelationship = ERelationship::Friendly;
    ERelationship DefaultExternalRelationship = ERelationship::Neutral;
    std::vector<RelationshipToFaction> RelationshipsToOtherFactions;

private:
    EDesignTimeFaction _designTimeFactionName = EDesignTimeFaction::Player;
};

// One registered faction; its position in the manager's list is its row and
// column of the matrix.
class Faction {
public:
    explicit Faction(std::string name) : _factionName(std::move(name)) {}
    const std::string& FactionName() const { return _factionName; }

private:
    friend class FactionManager;
    std::string _factionName;
    int32_t _cachedIndex = -1;
};

class FactionManager : public loom::Component, public IGlobalService {
public:
    LOOM_COMPONENT(FactionManager)

    // The services host's manager (Global::FactionManager), or null.
    static FactionManager* Instance();

    // The design's factions, registered in this order when the host starts.
    void SetDesignTimeFactions(std::vector<const FactionSO*> factions) {
        _designTimeFactions = std::move(factions);
    }
    const std::vector<const FactionSO*>& DesignTimeFactions() const { return _designTimeFactions; }

    Faction* RegisterFaction(const std::string& factionName, ERelationship defaultInternalRelationship,
                             ERelationship defaultExternalRelationship);
    Faction* GetFaction(EDesignTimeFaction designTimeFaction) const;
    Faction* GetFaction(std::string_view factionName) const;
    Faction* GetFaction(const FactionSO* factionSO) const;
    void SetRelationship(Faction* from, Faction* to, ERelationship relationship);
    ERelationship GetRelationship(Faction* from, Faction* to) const;
    size_t FactionCount() const { return _runtimefactions.size(); }

    void OnEarlyInitialize() override;
    void OnLateInitialize() override { RegisterAllDesignTimeFactions(); }
    void OnTick() override {}
    void OnDeinitialize() override {}

private:
    void RegisterAllDesignTimeFactions();
    // The faction's row and column, found on first use; -1 for a faction
    // that is not registered here.
    int32_t IndexOf(Faction* faction) const;

    std::vector<std::unique_ptr<Faction>> _runtimefactions;
    std::vector<const FactionSO*> _designTimeFactions;
    std::vector<ERelationship> _runtimeFactionRelationships;  // n x n, row = from
    std::map<EDesignTimeFaction, Faction*> _runtimeFactions;
};

// The faction of an agent or of anything else that takes part in hits.
class FactionMember : public loom::Component {
public:
    LOOM_COMPONENT(FactionMember)

    void SetDesignTimeFaction(const FactionSO* faction) { _designTimeFaction = faction; }
    const FactionSO* DesignTimeFaction() const { return _designTimeFaction; }

    // The runtime faction, looked up once from the design's faction; a set
    // faction moves the member to another at run time.
    Faction* GetFaction();
    void SetFaction(Faction* faction) { m_faction = faction; }

    // How this member's faction stands towards the players (one direction).
    ERelationship GetRelationshipToPlayers();
    bool IsFriendlyToPlayers() { return GetRelationshipToPlayers() == ERelationship::Friendly; }
    bool IsHostileToPlayers() { return GetRelationshipToPlayers() == ERelationship::Hostile; }

private:
    const FactionSO* _designTimeFaction = nullptr;
    Faction* m_faction = nullptr;
};

// The shipped faction table: one asset per design-time faction, with their
// defaults and explicit relationships.
const std::vector<const FactionSO*>& ShippedDesignTimeFactions();
const FactionSO* ShippedFaction(EDesignTimeFaction faction);

}  // namespace Quillmoor::Agents
