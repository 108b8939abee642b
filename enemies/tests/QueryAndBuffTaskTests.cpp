// The trees' perception and buff tasks, one table per family, each row a
// small tree on the host: the task under test, then an action that says it
// succeeded. The scene: the tree's character at the origin, a near target at
// (2, 0) and a far one at (-6, 0) (both "Burrower", hostile, with buffs), a
// player character at (0, 5) and a stone (a map resource) beside the near
// target.

#include <functional>
#include <string>
#include <vector>

#include "EnemyTestKit.h"
#include "agents/AgentFSM.h"
#include "agents/AgentManager.h"
#include "agents/player/Collection.h"
#include "combat/buffs/CharacterBuffController.h"
#include "core/data/BuffDefinitions.h"
#include "enemies/attacks/CharacterAttack.h"
#include "enemies/tasks/TaskBases.h"
#include "maps/resources/MapResource.h"
#include "maps/tiles/ResourceDataSO.h"
#include "platform/bt/TreeAsset.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"

namespace Quillmoor::Enemies::testing {
namespace {

using AgentHandle = loom::Handle<Agents::Agent>;

// Notes the tree's actions.
class TaskNotes final : public CharacterAttack {
public:
    // RunTable fetches this component from the spawned character to read the count, so the case
    // template has to carry it.
    LOOM_COMPONENT(TaskNotes)
    int yes = 0;
    // Adds one for "Yes" and nothing for any other action name. A count, not a flag, lets RunTable
    // tell a tree that succeeded once from one that ran through again.
    void Server_InvokeAction(std::string_view name) override { yes += name == "Yes"; }
};

// The targets' own definition, so a search by name tells them from the tree's character.
Agents::CharacterData& BurrowerData() {
    // Built on the first call from a copy of the kit's data, so renaming it leaves the shared
    // definition alone. Being static, it outlives the characters that are given its address.
    static Agents::CharacterData data = [] {
        Agents::CharacterData d = EnemyAssets::Shared().data;
        d._characterID = "e09";
        d._characterName = "Burrower";
        return d;
    }();
    return data;
}

// What the tables' resolver adds to the kit's: the stone's definition.
struct TaskAssets final : loom::AssetResolver {
    // Found under the key "stone" but carries the id "R_Stone": the scene's asset reference uses
    // the first, the rows' mapResourceIds the second.
    Maps::ResourceDataSO stone;
    TaskAssets() { stone.AssetID = "R_Stone"; }
    void* Resolve(std::type_index type, std::string_view key) override {
        // Both key and type must match, and the type asked for is the pointer type while the
        // address returned is that of the object. Anything else, such as the buff the rows name,
        // goes on to the kit's resolver.
        if (key == "stone" && type == std::type_index(typeid(Maps::ResourceDataSO*))) return &stone;
        return EnemyAssets::Shared().Resolve(type, key);
    }
    // One instance for the whole run, because the peers are handed its address and not a copy.
    static TaskAssets& Shared() {
        static TaskAssets assets;
        return assets;
    }
};

inline constexpr const char* kTaskTarget = "EnemiesTest.TaskTarget";

// The prefix keeps the rows' templates apart from others in the shared registry: "BuffAgent"
// becomes "EnemiesTest.TaskCase.BuffAgent".
std::string CaseTemplate(const std::string& name) {
    return "EnemiesTest.TaskCase." + name;
}

// The tree of one row: the task, then "Yes".
std::shared_ptr<const loom::bt::TreeAsset> CaseTree(const std::string& task) {
    // The tree's text refers to tasks by name, so they are registered before it is loaded. This
    // runs again for each tree.
    BehaviorTree::RegisterEnemyTasks();
    // Each tree declares the same variables, whether its row uses them or not, so a row can name
    // any of them without declaring it. The Sequence stops at the first child that fails, which is
    // why "Yes" is invoked only after the task under test has succeeded.
    auto load = loom::bt::TreeAsset::FromString(
        R"({"name": "Case", "variables": [{"name": "TargetAgents", "type": "AgentList"}, {"name": "TargetAgent", "type": "Agent"},
            {"name": "Other", "type": "Agent"}, {"name": "Target", "type": "Transform"},
            {"name": "TargetObject", "type": "GameObject"}, {"name": "Found", "type": "GameObject"},
            {"name": "Position", "type": "Vector3"}, {"name": "Position2", "type": "Vector2"}, {"name": "Guid", "type": "String"}],
            "root": {"task": "Sequence", "children": [)" +
        task + R"(, {"task": "InvokeAction", "properties": {"OnStartAction": "Yes"}}]}})");
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns the asset. The task's text in the message shows which row is malformed.
    EXPECT_TRUE(load) << task << ": " << load.error;
    return load.asset;
}

// The name alone decides whether a template exists, so row names must differ across both tables: a
// second row with a used name would silently run the first one's tree.
void RegisterCaseTemplate(const std::string& name, const std::string& task) {
    auto& registry = loom::TemplateRegistry::Instance();
    // The registry is a single instance that outlasts a test, so a repeated run finds its
    // templates here and does not load the tree again.
    if (registry.Has(CaseTemplate(name))) return;
    // The tree is loaded once, when the lambda is created, and shared by whatever is spawned from
    // the template. A load error therefore shows up at registration, not at spawn.
    registry.Register(CaseTemplate(name), [tree = CaseTree(task)](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<CharacterHealth>();
        root.AddComponent<TaskNotes>();
        // Kept in a variable because it needs the agent, which is added further down; the two are
        // joined in the last line.
        auto* aim = root.AddComponent<Agents::AgentAutoAim>();
        root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(tree);
        root.AddComponent<CharacterBehavior>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        auto* agent = root.AddComponent<CharacterAgent>();
        // The kit's own definition, not the Burrower one, so that FindNearestCharacter does not
        // match the tree's character, which stands at distance 0.
        agent->SetCharacterData(&EnemyAssets::Shared().data);
        aim->_agent = agent;
    });
}

// A bare character with no tree and no CharacterBehavior, so it does not act while a row runs. No
// state machine is added either, which the AnyAgentWithoutMachine row relies on.
void RegisterTaskTarget() {
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(kTaskTarget)) return;
    registry.Register(kTaskTarget, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        // With radius 0.3 the near target covers x from 1.7 to 2.3. The limits 3 and 1 in the
        // distance rows fall clear of it, so they hold whether centre or edge is measured.
        root.AddComponent<loom::physics::CircleCollider2D>()->SetRadius(0.3f);
        root.AddComponent<CharacterHealth>();
        // Only the targets get a buff controller here; the case template has none.
        root.AddComponent<CharacterBuffController>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&BurrowerData());
    });
}

// What a row sees of the scene, on the host.
struct TaskScene {
    // Belongs to the current row's character: RunTable sets it before the arrangement and despawns
    // its owner after the check. The other pointers are set once in SetUp and serve the whole
    // table.
    CharacterBehavior* behavior = nullptr;
    CharacterAgent* near = nullptr;
    CharacterAgent* far = nullptr;
    Agents::Agent* player = nullptr;
    loom::GameObject* stone = nullptr;
    template <class T>
    T Get(const char* name) const {
        // The type cannot be deduced from the name, so callers spell it out, and it should be the
        // one the tree declares: a handle for agents, transforms and objects, not a raw pointer.
        return behavior->Server_TryGetVariable<T>(name);
    }
    template <class T>
    void Set(const char* name, T value) const {
        // The type comes from the argument, so callers wrap pointers in the matching handle first.
        // A refused value fails the row and names the variable, but the arrangement carries on.
        EXPECT_TRUE(behavior->Server_TrySetVariable(name, value)) << name;
    }
    // Rewrites the tree's own list in place and keeps the order given. Rows use that order to put
    // the farther agent first.
    void Targets(std::initializer_list<Agents::Agent*> agents) const {
        Agents::AgentList* list = behavior->Server_TryGetAgentListVariable("TargetAgents");
        ASSERT_NE(list, nullptr);
        list->clear();
        for (Agents::Agent* a : agents) list->push_back(AgentHandle(a));
    }
    // Meant for the near and far targets, whose template adds the controller; callers use the
    // result without testing it.
    static CharacterBuffController* Buffs(CharacterAgent* agent) {
        return agent->GetComponent<CharacterBuffController>();
    }
};

// Either function may be left empty, written {} in the tables, and RunTable then skips it. A row
// with no check is judged by its success alone.
struct Row {
    const char* name;
    // One JSON object, pasted as the first child of the Sequence in CaseTree.
    std::string task;
    // Runs on the host after the targets' buffs are cleared and before the tree is switched on, so
    // the task finds the variables already filled.
    std::function<void(const TaskScene&)> arrange;
    bool succeeds;
    std::function<void(const TaskScene&)> check;
};

struct TaskTables : EnemyPeers {
    void SetUp() override {
        // The two Spawn calls below look this template up by name.
        RegisterTaskTarget();
        EnemyPeers::SetUp();
        // Done for both peers and before the stone is created, because its "stone" key is known
        // only to this resolver.
        for (size_t peer : {0u, 1u}) At(peer, [] { loom::AssetResolver::SetCurrent(&TaskAssets::Shared()); });
        // The distances from the origin are 2 and 6, so the nearest target is never in doubt.
        scene.near = Spawn(kTaskTarget, 2.0f, 0.0f);
        scene.far = Spawn(kTaskTarget, -6.0f, 0.0f);
        At(0, [&] {
            // Spawned for the host's own player. At distance 5 it lies outside both limits used by
            // the distance rows.
            auto* object = peers[0].runner->Spawn(kPlayer, {0.0f, 5.0f, 0.0f}, loom::Quaternion::identity(),
                                                  peers[0].runner->localPlayer());
            scene.player = object->GetComponent<Agents::Agent>();
            // Created directly in the host's scene and not spawned through the runner, which is
            // enough because the tasks and checks run on the host.
            scene.stone = loom::GameObject::Create("Stone", peers[0].runner->scene());
            scene.stone->transform()->SetPosition({2.5f, 0.5f, 0.0f});
            scene.stone->AddComponent<loom::physics::BoxCollider2D>()->SetSize({0.5f, 0.5f});
            scene.stone->AddComponent<Maps::MapResource>()->resourceDataSO =
                loom::AssetRef<Maps::ResourceDataSO>("stone");
        });
        // Lets the spawned objects settle before the first row uses them.
        devices->RunFrames(5);
    }
    void TearDown() override {
        // The manager's lists are static and would carry this scene's agents into the next test.
        At(0, [] { Agents::AgentManager::Reset(); });
        for (size_t peer : {0u, 1u})
            At(peer, [] { loom::AssetResolver::SetCurrent(&EnemyAssets::Shared()); });
    }
    // Takes the same request path for targets and case characters, always at z 0.
    CharacterAgent* Spawn(const char* name, float x, float y) {
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition({x, y, 0.0f});
        return SpawnEnemy(request, name);
    }
    // Runs each row on a character of its own: the row's arrangement, three
    // frames of its tree, its check.
    void RunTable(const std::vector<Row>& rows) {
        // The targets, player and stone are shared by the rows, so what one row changes has to be
        // undone before the next. Buffs are cleared here; other changes are the row's own to undo.
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            RegisterCaseTemplate(row.name, row.task);
            CharacterAgent* owner = Spawn(CaseTemplate(row.name).c_str(), 0.0f, 0.0f);
            ASSERT_NE(owner, nullptr);
            // Gives the new character two frames before its behavior is fetched and its variables
            // are written.
            devices->RunFrames(2);
            At(0, [&] {
                scene.behavior = owner->GetComponent<CharacterBehavior>();
                // Earlier rows leave buffs behind. BuffNearestPlayer ends with one on the near
                // target, and BuffNoPlayer right after it expects none there.
                for (CharacterAgent* target : {scene.near, scene.far})
                    TaskScene::Buffs(target)->Network_RemoveAllBuffs();
                if (row.arrange) row.arrange(scene);
                // Switched on last, so the task's first run already sees the arrangement. A failed
                // ASSERT leaves only this lambda; the frames and the check below still run.
                ASSERT_TRUE(scene.behavior->Server_TryToggleBehaviorTree(true));
            });
            devices->RunFrames(3);
            At(0, [&] {
                // Exactly one "Yes" in three frames: a tree that started over after succeeding
                // would count higher and fail the row.
                EXPECT_EQ(owner->GetComponent<TaskNotes>()->yes, row.succeeds ? 1 : 0);
                // Before the despawn, because the check reads variables through the row's
                // behavior.
                if (row.check) row.check(scene);
                // Left in place, this character would stand at the origin, nearer to the next
                // row's character than either target.
                peers[0].runner->Despawn(owner->object());
            });
            devices->RunFrames(1);
        }
    }
    TaskScene scene;
};

TEST_F(TaskTables, ThePerceptionTasksFindCompareAndCopyWhatTheTreeAsksFor) {
    using loom::Vector2;
    using loom::Vector3;
    const std::vector<Row> rows = {
        {"WithinDistanceNear",
         R"({"task": "IsTargetWithinDistance", "properties": {"Distance": 3, "Target": {"variable": "Target"}}})",
         [](const TaskScene& s) { s.Set("Target", loom::Handle<loom::Transform>(s.near->transform())); },
         true,
         {}},
        {"WithinDistanceFar",
         R"({"task": "IsTargetWithinDistance", "properties": {"Distance": 3, "Target": {"variable": "Target"}}})",
         [](const TaskScene& s) { s.Set("Target", loom::Handle<loom::Transform>(s.far->transform())); },
         false,
         {}},
        {"NearestPosition",
         R"({"task": "GetNearestAgentPosition", "properties": {"Position": {"variable": "Position"},
            "TargetAgents": {"variable": "TargetAgents"}}})",
         [](const TaskScene& s) {
             // The far target comes first, so a task that simply took the first entry would store
             // (-6, 0) and fail the check.
             s.Targets({s.far, s.near});
         },
         true,
         [](const TaskScene& s) { EXPECT_EQ(s.Get<Vector3>("Position"), s.near->transform()->position()); }},
        {"NearestTransform",
         R"({"task": "GetNearestAgentTransform", "properties": {"NearestAgentTransform": {"variable": "Target"},
            "TargetAgents": {"variable": "TargetAgents"}}})",
         [](const TaskScene& s) {
             s.Targets({s.far, s.near});
         },
         true,
         [](const TaskScene& s) {
             // Compares the object itself and not its position, so another transform at the same
             // place would not pass.
             EXPECT_EQ(s.Get<loom::Handle<loom::Transform>>("Target").Get(), s.near->transform());
         }},
        {"AgentAlive",
         R"({"task": "IsAgentInState", "properties": {"Target": {"variable": "TargetAgent"}, "PlayerState": "Alive"}})",
         [](const TaskScene& s) { s.Set("TargetAgent", AgentHandle(s.player)); },
         true,
         {}},
        {"AgentDead",
         R"({"task": "IsAgentInState", "properties": {"Target": {"variable": "TargetAgent"}, "PlayerState": "Dead"}})",
         [](const TaskScene& s) { s.Set("TargetAgent", AgentHandle(s.player)); },
         false,
         {}},
        {"AnyAgentAlive", R"({"task": "IsAnyAgentInState", "properties": {"AgentState": "Alive",
            "Agents": {"variable": "TargetAgents"}, "TargetAgent": {"variable": "TargetAgent"}}})",
         [](const TaskScene& s) { s.Targets({s.player}); }, true,
         [](const TaskScene& s) { EXPECT_EQ(s.Get<AgentHandle>("TargetAgent").Get(), s.player); }},
        {"AnyAgentWithoutMachine",
         R"({"task": "IsAnyAgentInState", "properties": {"AgentState": "Alive",
            "Agents": {"variable": "TargetAgents"}, "TargetAgent": {"variable": "TargetAgent"}}})",
         [](const TaskScene& s) {
             // The player is alive, and alone in the list it succeeds in the row above. Failure
             // here pins down that an agent without a state machine ends the search instead of
             // being skipped.
             s.Targets({s.near, s.player});
         },
         false,
         {}},
        {"SameAgent",
         R"({"task": "CompareSharedAgent", "properties": {"variable": {"variable": "TargetAgent"},
            "compareTo": {"variable": "Other"}}})",
         [](const TaskScene& s) {
             s.Set("TargetAgent", AgentHandle(s.near));
             s.Set("Other", AgentHandle(s.near));
         },
         true,
         {}},
        {"OtherAgent",
         R"({"task": "CompareSharedAgent", "properties": {"variable": {"variable": "TargetAgent"},
            "compareTo": {"variable": "Other"}}})",
         [](const TaskScene& s) {
             // Both targets share one definition and one name, so the comparison has to be between
             // agents, not between characters.
             s.Set("TargetAgent", AgentHandle(s.near));
             s.Set("Other", AgentHandle(s.far));
         },
         false,
         {}},
        {"LeftOfTarget",
         R"({"task": "CompareTransformPosition", "properties": {"compareAxis": 0, "operation": 0,
            "compareTo": {"variable": "Target"}}})",
         [](const TaskScene& s) { s.Set("Target", loom::Handle<loom::Transform>(s.near->transform())); },
         true,
         {}},
        {"RightOfTarget",
         R"({"task": "CompareTransformPosition", "properties": {"compareAxis": 0, "operation": 5,
            "compareTo": {"variable": "Target"}}})",
         [](const TaskScene& s) { s.Set("Target", loom::Handle<loom::Transform>(s.near->transform())); },
         false,
         {}},
        {"BelowDestination",
         R"({"task": "CompareTransformPosition", "properties": {"compareAxis": 1, "operation": 1,
            "compareToDestination": {"variable": "Position"}}})",
         [](const TaskScene& s) {
             // Both heights are 0, so the row expects operation 1 to accept equal values. It also
             // covers comparing with a stored position where the rows above use a transform.
             s.Set("Position", Vector3{0.0f, 0.0f, 0.0f});
         },
         true,
         {}},
        {"ToNull",
         R"({"task": "SetSharedAgentToNull", "properties": {"Agent": {"variable": "TargetAgent"}}})",
         [](const TaskScene& s) { s.Set("TargetAgent", AgentHandle(s.near)); }, true,
         [](const TaskScene& s) { EXPECT_EQ(s.Get<AgentHandle>("TargetAgent").Get(), nullptr); }},
        {"ToGameObject",
         R"({"task": "SetSharedAgentToSharedGameObject", "properties": {"Agent": {"variable": "TargetAgent"},
            "TargetGameObject": {"variable": "TargetObject"}}})",
         [](const TaskScene& s) { s.Set("TargetAgent", AgentHandle(s.near)); }, true,
         [](const TaskScene& s) {
             // The handle must lead to the object that carries the agent.
             EXPECT_EQ(s.Get<loom::Handle<loom::GameObject>>("TargetObject").Get(), s.near->gameObject());
         }},
        {"NoAgentToGameObject",
         R"({"task": "SetSharedAgentToSharedGameObject", "properties": {"Agent": {"variable": "TargetAgent"},
            "TargetGameObject": {"variable": "TargetObject"}}})",
         {},
         false,
         {}},
        {"ToTransform",
         R"({"task": "SetSharedAgentToSharedTransform", "properties": {"Agent": {"variable": "TargetAgent"},
            "TargetTransform": {"variable": "Target"}}})",
         [](const TaskScene& s) { s.Set("TargetAgent", AgentHandle(s.far)); }, true,
         [](const TaskScene& s) {
             EXPECT_EQ(s.Get<loom::Handle<loom::Transform>>("Target").Get(), s.far->transform());
         }},
        {"TransformPosition",
         R"({"task": "GetTransformPosition", "properties": {"TargetTransform": {"variable": "Target"},
            "storeVector2Result": {"variable": "Position2"}, "storeVector3Result": {"variable": "Position"}}})",
         [](const TaskScene& s) { s.Set("Target", loom::Handle<loom::Transform>(s.far->transform())); }, true,
         [](const TaskScene& s) {
             // One task fills both variables: the position with z, and the same without it. Exact
             // equality works because the target has stayed where it was spawned.
             EXPECT_EQ(s.Get<Vector3>("Position"), (Vector3{-6.0f, 0.0f, 0.0f}));
             EXPECT_EQ(s.Get<Vector2>("Position2"), (Vector2{-6.0f, 0.0f}));
         }},
        {"EnemyInThree", R"({"task": "IsEnemyWithinDistance", "properties": {"Distance": 3}})", {}, true, {}},
        {"EnemyInOne", R"({"task": "IsEnemyWithinDistance", "properties": {"Distance": 1}})", {}, false, {}},
        {"NearestByName",
         R"({"task": "FindNearestCharacter", "properties": {"TargetCharacterName": "Burrower",
            "ResultTargetAgent": {"variable": "TargetAgent"}}})",
         {},
         true,
         [](const TaskScene& s) { EXPECT_EQ(s.Get<AgentHandle>("TargetAgent").Get(), s.near); }},
        {"NobodyByName",
         R"({"task": "FindNearestCharacter", "properties": {"TargetCharacterName": "Nobody",
            "ResultTargetAgent": {"variable": "TargetAgent"}}})",
         {},
         false,
         {}},
        {"HelpedWithoutTarget",
         R"({"task": "GetTargetCollectMapResourcePosition", "properties": {"HelpTarget": {"variable": "Target"},
            "MapResourcePosition": {"variable": "Position"}, "MapResource": {"variable": "Found"}}})",
         {},
         false,
         {}},
        {"HelpedCollectingNothing",
         R"({"task": "GetTargetCollectMapResourcePosition", "properties": {"HelpTarget": {"variable": "Target"},
            "MapResourcePosition": {"variable": "Position"}, "MapResource": {"variable": "Found"}}})",
         [](const TaskScene& s) { s.Set("Target", loom::Handle<loom::Transform>(s.player->transform())); },
         false,
         {}},
        {"StoneAroundTarget",
         R"({"task": "FindNearestMapResourceAroundTarget", "properties": {"mapResourceIds": ["R_Stone"],
            "target": {"variable": "TargetObject"}, "size": [3, 3], "nearestMapResource": {"variable": "Found"}}})",
         [](const TaskScene& s) {
             // This task takes the object, not its transform. The stone lies 0.5 away from the
             // target on each axis, well within the 3 by 3 area.
             s.Set("TargetObject", loom::Handle<loom::GameObject>(s.near->gameObject()));
         },
         true,
         [](const TaskScene& s) {
             EXPECT_EQ(s.Get<loom::Handle<loom::GameObject>>("Found").Get(), s.stone);
         }},
        {"OtherResourceAroundTarget",
         R"({"task": "FindNearestMapResourceAroundTarget", "properties": {"mapResourceIds": ["R_Gold"],
            "target": {"variable": "TargetObject"}, "size": [3, 3], "nearestMapResource": {"variable": "Found"}}})",
         [](const TaskScene& s) {
             // Same target and area as the row above, so only the id differs: the stone is there,
             // but "R_Stone" is not in the list.
             s.Set("TargetObject", loom::Handle<loom::GameObject>(s.near->gameObject()));
         },
         false,
         {}},
    };
    RunTable(rows);
}

TEST_F(TaskTables, TheBuffTasksGiveRemoveAndTestTheBuffOnTheAgentTheTreeNames) {
    // 9 is the id of the kit's buff, the definition the rows add under the key "buff"; the two
    // must agree. The rows capture this lambda by reference, which holds because RunTable finishes
    // before the test returns.
    auto has = [](CharacterAgent* agent) { return TaskScene::Buffs(agent)->Network_HasBuff(9); };
    const std::vector<Row> rows = {
        {"BuffNearestPlayer", R"({"task": "AddBuffToNearestPlayer", "properties": {"_buffData": "buff",
            "_buffGuid": {"variable": "Guid"}, "_targetWithBuff": {"variable": "Target"}}})",
         [](const TaskScene& s) {
             // The targets fight on the players' side for this row.
             Agents::AgentManager::TryAddAgentToPlayerSideAgents(s.far);
             // Added second though it is nearer, 2 against 6, so the order of joining cannot
             // explain the choice.
             Agents::AgentManager::TryAddAgentToPlayerSideAgents(s.near);
         },
         true,
         [&](const TaskScene& s) {
             EXPECT_TRUE(has(s.near)) << "the nearer of the players' side";
             EXPECT_FALSE(has(s.far));
             EXPECT_EQ(s.Get<loom::Handle<loom::Transform>>("Target").Get(), s.near->transform());
             loom::Guid id{};
             // Asks the controller for the id directly, so the text in the tree's variable is
             // checked against a separate source.
             ASSERT_TRUE(TaskScene::Buffs(s.near)->Network_TryGetFirstExistingBuffInstanceGuid(9, id));
             EXPECT_EQ(s.Get<std::string>("Guid"), id.ToString()) << "the instance's id, in text";
             // RunTable clears buffs but not the players' side, and the next row needs these two
             // off it to find nobody to buff.
             Agents::AgentManager::TryRemoveAgentFromPlayerSideAgents(s.far);
             Agents::AgentManager::TryRemoveAgentFromPlayerSideAgents(s.near);
         }},
        {"BuffNoPlayer",
         R"({"task": "AddBuffToNearestPlayer", "properties": {"_buffData": "buff",
            "_buffGuid": {"variable": "Guid"}, "_targetWithBuff": {"variable": "Target"}}})",
         {},
         false,
         [&](const TaskScene& s) { EXPECT_FALSE(has(s.near)); }},
        {"BuffAgent",
         R"({"task": "AddBuffToAgent", "properties": {"_buffData": "buff", "_target": {"variable": "Target"},
            "_buffGuid": {"variable": "Guid"}}})",
         [](const TaskScene& s) { s.Set("Target", loom::Handle<loom::Transform>(s.far->transform())); }, true,
         [&](const TaskScene& s) {
             EXPECT_TRUE(has(s.far));
             // The usual text form of such an id: 32 hexadecimal digits and 4 hyphens.
             EXPECT_EQ(s.Get<std::string>("Guid").size(), 36u);
         }},
        {"BuffNoAgent",
         R"({"task": "AddBuffToAgent", "properties": {"_buffData": "buff", "_target": {"variable": "Target"},
            "_buffGuid": {"variable": "Guid"}}})",
         {},
         false,
         {}},
        {"RemoveBuff",
         R"({"task": "RemoveBuffFromTarget", "properties": {"_removeBuffs": [{"BuffData": "buff"},
            {"Guid": "not-an-id"}], "_target": {"variable": "Target"}}})",
         [](const TaskScene& s) {
             // Given here because RunTable has just cleared the targets' buffs. Without it the
             // check would pass even if the task removed nothing.
             ASSERT_TRUE(TaskScene::Buffs(s.near)->Network_TryAddBuff(&EnemyAssets::Shared().buff, 1));
             s.Set("Target", loom::Handle<loom::Transform>(s.near->transform()));
         },
         true,
         [&](const TaskScene& s) {
             // The list's second entry is text that is no id, yet the row still expects success.
             EXPECT_FALSE(has(s.near)) << "the buff by its definition; the bad id is passed over";
         }},
        {"NearestHasBuff",
         R"({"task": "DoesNearestAgentHasBuff", "properties": {"_buffData": "buff", "_compareTo": true,
            "_useTargetAgents": true, "_targetAgents": {"variable": "TargetAgents"}, "_resultAgent": {"variable": "TargetAgent"}}})",
         [](const TaskScene& s) {
             // Only the nearer target has the buff and it is listed second, so the task has to
             // choose by distance before it tests.
             ASSERT_TRUE(TaskScene::Buffs(s.near)->Network_TryAddBuff(&EnemyAssets::Shared().buff, 1));
             s.Targets({s.far, s.near});
         },
         true, [](const TaskScene& s) { EXPECT_EQ(s.Get<AgentHandle>("TargetAgent").Get(), s.near); }},
        {"NearestLacksBuff",
         R"({"task": "DoesNearestAgentHasBuff", "properties": {"_buffData": "buff", "_compareTo": true,
            "_useTargetAgents": true, "_targetAgents": {"variable": "TargetAgents"}, "_resultAgent": {"variable": "TargetAgent"}}})",
         [](const TaskScene& s) {
             // The buff is on the farther target, so a task that accepted any listed agent with it
             // would succeed here and fail the row.
             ASSERT_TRUE(TaskScene::Buffs(s.far)->Network_TryAddBuff(&EnemyAssets::Shared().buff, 1));
             s.Targets({s.far, s.near});
         },
         false,
         {}},
        {"NearestLacksBuffAsAsked",
         R"({"task": "DoesNearestAgentHasBuff", "properties": {"_buffData": "buff", "_compareTo": false,
            "_useTargetAgents": true, "_targetAgents": {"variable": "TargetAgents"}, "_resultAgent": {"variable": "TargetAgent"}}})",
         [](const TaskScene& s) {
             // Neither target has the buff now, and with _compareTo false its absence is the
             // match. The nearest agent is still stored as the result.
             s.Targets({s.far, s.near});
         },
         true, [](const TaskScene& s) { EXPECT_EQ(s.Get<AgentHandle>("TargetAgent").Get(), s.near); }},
    };
    RunTable(rows);
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
