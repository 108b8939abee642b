/*
 * Turns a target search condition into behavior tree JSON and back, and decides which agents a
 * target-seeking task looks through and from which point. NearestPlayerSearchList asks
 * BossRoomPlayersAround first and falls back to the task's own list only on null, so null and an
 * empty list mean different things here. NearestAgentFrom then moves the condition to the
 * character before it searches the list it is given. The helpers for name, attack and position
 * accept missing objects and answer with an empty or zero value.
 */
#include "enemies/tasks/TaskSupport.h"

#include "agents/AgentServices.h"
#include "core/data/BuffDefinitions.h"
#include "maps/model/Map.h"
#include "maps/steps/BossRoomSteps.h"
#include "net/context/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace loom::bt {

Json VariableTraits<Quillmoor::Agents::FindAgentCondition>::ToJson(
    const Quillmoor::Agents::FindAgentCondition& c) {
    Json out = {{"IsAliveOnly", c.IsAliveOnly}, {"Radius", c.Radius}};
    // An unset filter is left out of the object, while a set but empty one is written as [], so
    // both read back as they were.
    if (c.UndesiredBuffCategories) {
        Json categories = Json::array();
        for (auto category : *c.UndesiredBuffCategories) categories.push_back(static_cast<int>(category));
        out["UndesiredBuffCategories"] = categories;
    }
    return out;
}

bool VariableTraits<Quillmoor::Agents::FindAgentCondition>::FromJson(
    const Json& j, Quillmoor::Agents::FindAgentCondition& out, std::string& error) {
    // Parsing fills a fresh condition and touches out only on success. A missing key keeps its
    // default, and a failed parse leaves the caller's condition as it was.
    Quillmoor::Agents::FindAgentCondition parsed;
    if (j.is_null()) {
        out = parsed;
        return true;
    }
    if (!j.is_object()) {
        error = "expected a search condition object";
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        // The type test is part of the match, so a known key with the wrong type, such as
        // "Radius": "4", ends in the last branch and is refused like an unknown key.
        if (key == "IsAliveOnly" && value.is_boolean()) {
            parsed.IsAliveOnly = value.get<bool>();
        } else if (key == "Radius" && value.is_number()) {
            parsed.Radius = value.get<float>();
        } else if (key == "UndesiredBuffCategories" && value.is_array()) {
            std::vector<Quillmoor::EBuffCategory> categories;
            for (const Json& category : value) {
                // Only integers pass: 2 is accepted, 2.0 is refused.
                if (!category.is_number_integer()) {
                    error = "a buff category is a number";
                    return false;
                }
                categories.push_back(static_cast<Quillmoor::EBuffCategory>(category.get<int>()));
            }
            parsed.UndesiredBuffCategories = std::move(categories);
        } else {
            error = "unknown or malformed search condition key \"" + key + "\"";
            return false;
        }
    }
    out = std::move(parsed);
    return true;
}

}  // namespace loom::bt

namespace Quillmoor::BehaviorTree {

std::string ObjectName(const loom::bt::Task& task) {
    return task.gameObject() ? task.gameObject()->name() : std::string();
}

Agents::ICharacterAttack* AttackOf(const Agents::CharacterAgent* agent) {
    Agents::ICharacterAttack* attack = nullptr;
    if (agent) agent->TryGetCharacterAttack(attack);
    return attack;
}

loom::Vector3 PositionOf(const Agents::CharacterAgent* character) {
    return character && character->gameObject() ? character->gameObject()->transform()->position()
                                                : loom::Vector3{0.0f, 0.0f, 0.0f};
}

Agents::AgentList& TargetAgentsOf(const Enemies::SharedAgentList& list) {
    return Agents::CharacterBehaviorUtilities::GetTargetAgents(&list.variable().mutableValue(),
                                                               list.isNone());
}

const Agents::AgentList* BossRoomPlayersAround(const Agents::CharacterAgent* character) {
    Maps::Map* map = Maps::Models::GameContext::CurrentMap();
    if (!map || !character) return nullptr;
    const loom::Transform* anchor = character->PropDisplay();
    const loom::Vector3 at = anchor ? anchor->position() : PositionOf(character);
    const Maps::TilePtr tile = map->GetTileByWorldPosition(at);
    if (!tile || tile->AreaType != Maps::AreaType::BossRoom) return nullptr;
    Maps::IBossBattleManager* battle = Maps::IBossBattleManager::Instance();
    // An empty list, not null, stands for a boss room whose players are not available. Null would
    // send NearestPlayerSearchList back to the task's own list. It is static so that the returned
    // pointer stays valid.
    static const Agents::AgentList kNobody;
    const Agents::AgentList* players = battle ? battle->Server_PlayersInBossRoom() : nullptr;
    return players ? players : &kNobody;
}

const Agents::AgentList& NearestPlayerSearchList(const Agents::CharacterAgent* character,
                                                 const Enemies::SharedAgentList& own) {
    if (const Agents::AgentList* bossRoom = BossRoomPlayersAround(character)) return *bossRoom;
    return TargetAgentsOf(own);
}

Agents::Agent* NearestAgentFrom(const Agents::CharacterAgent* character, const Agents::AgentList& list,
                                Agents::FindAgentCondition& condition) {
    // This changes the caller's condition. Without a character the reference point is the origin,
    // as PositionOf returns zeros.
    condition.UpdateReferencePosition(PositionOf(character));
    return Agents::CharacterBehaviorUtilities::TryFindNearestAgent(&list, &condition);
}

}  // namespace Quillmoor::BehaviorTree
