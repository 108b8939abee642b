#pragma once
// One content document of actors, conversations and quests, as loaded from
// JSON under content/. Documents come from downloaded bundles: Load checks
// every field, every link and every condition and script (compiled, not run)
// and refuses the whole document with an error naming it and the bad item.
//
// The document:
//   { "name": "hub",
//     "actors": [ { "name": "Warrior", "displayName": "…", "isPlayer": false,
//                   "localizedName": { "fr": "…" } } ],
//     "conversations": [ { "title": "onboarding001/Start", "actor": "Player",
//                          "conversant": "Warrior", "entries": [ … ] } ],
//     "quests": [ … ] }
// An entry: { "id": 1, "speaker": "Warrior", "listener": "Player",
//             "text": "…", "localizedText": { "fr": "…" },
//             "condition": "<Lua expression>", "script": "<Lua statements>",
//             "links": [2], "responses": [3, 4], "showInvalid": false }
// Entry 0 is the start of the conversation and shows nothing. A line with
// responses offers those entries (the player's lines) as choices; otherwise
// the first link whose condition holds is shown next, and the conversation
// ends when none does. A chosen response runs its script and follows its links.
// A quest: { "id": "m00g000", "displayName": "…", "group": "Core",
//            "state": "unassigned", "trackInHud": true,
//            "offerConversation": "…", "activeConversation": "…",
//            "cooldownSeconds": 0,
//            "nodes": [ { "id": "EatFruit", "text": "…", "state": "inactive",
//                         "content": { "active": [ <content> ] } } ],
//            "content": { "active": [ <content> ], "success": [ … ], "failure": [ … ] },
//            "counters": [ { "name": "Kills", "value": 0, "min": 0, "max": 10,
//                            "messages": [ { "message": "Dead", "parameter": "Bug",
//                                            "operation": "add", "value": 1 } ] } ] }
// Content is what a quest shows in one place while it (or its node) is in a
// state: { "category": "hud", "kind": "heading", "text": "…", "node": "EatFruit",
//          "image": "ui://…" }; categories "dialogue", "journal", "hud", "alert";
// kinds "heading", "body", "button", "icon", "audio", "generic". A node named
// by content must be a node of the quest; node content names its own node
// when it names none.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loom::dialogue {

class LuaSandbox;

enum class QuestState { WaitingToStart, Active, Success, Failure, Abandoned, Disabled };
enum class QuestNodeState { Inactive, Active, True };

const char* ToString(QuestState state);
const char* ToString(QuestNodeState state);
std::optional<QuestState> ParseQuestState(std::string_view text);
std::optional<QuestNodeState> ParseQuestNodeState(std::string_view text);

using LocalizedText = std::map<std::string, std::string, std::less<>>;  // language code → text

struct Actor {
    std::string name;
    std::string displayName;
    LocalizedText localizedName;
    bool isPlayer = false;
};

struct DialogueEntry {
    int id = 0;
    std::string speaker;
    std::string listener;
    std::string text;
    LocalizedText localizedText;
    std::string condition;
    std::string script;
    std::vector<int> links;
    std::vector<int> responses;
    bool showInvalid = false;  // as a response: listed but disabled when its condition fails
};

struct Conversation {
    std::string title;
    std::string actor;
    std::string conversant;
    std::vector<DialogueEntry> entries;
    const DialogueEntry* FindEntry(int id) const;
};

struct CounterUpdate {
    enum class Operation { Add, Set };
    std::string message;
    std::string parameter;  // empty: any parameter
    Operation operation = Operation::Add;
    int64_t value = 1;
    // Run when this message counts, after the counter changed: how a quest
    // answers a message (send the next one, change its own state).
    std::string script;
};

struct QuestCounterDefinition {
    std::string name;
    int64_t value = 0;
    int64_t min = INT64_MIN;
    int64_t max = INT64_MAX;
    std::vector<CounterUpdate> messages;
};

enum class QuestContentCategory { Dialogue = 0, Journal = 1, HUD = 2, Alert = 3 };
enum class QuestContentKind { HeadingText, BodyText, Button, Icon, AudioClip, Generic };
const char* ToString(QuestContentKind kind);

struct QuestContentDefinition {
    QuestContentCategory category = QuestContentCategory::HUD;
    QuestContentKind kind = QuestContentKind::BodyText;
    std::string text;
    std::string node;   // a node of the quest, or empty
    std::string image;  // for icons
};

struct QuestNodeDefinition {
    std::string id;
    std::string text;
    QuestNodeState state = QuestNodeState::Inactive;
    std::map<QuestNodeState, std::vector<QuestContentDefinition>> content;
};

struct QuestDefinition {
    std::string id;
    std::string displayName;
    std::string group;
    bool trackInHud = true;
    QuestState state = QuestState::WaitingToStart;
    std::string offerConversation;
    std::string activeConversation;
    double cooldownSeconds = 0.0;
    std::vector<QuestNodeDefinition> nodes;
    std::vector<QuestCounterDefinition> counters;
    std::map<QuestState, std::vector<QuestContentDefinition>> content;
};

struct DialogueDatabase {
    std::string name;
    std::vector<Actor> actors;
    std::vector<Conversation> conversations;
    std::vector<QuestDefinition> quests;

    const Conversation* FindConversation(std::string_view title) const;
    const QuestDefinition* FindQuest(std::string_view id) const;
    const Actor* FindActor(std::string_view name) const;

    // `source` names the document in errors (its path or bundle name).
    // `scripts` compiles conditions and scripts to check them.
    static std::optional<DialogueDatabase> Parse(std::string_view json, std::string_view source,
                                                 const LuaSandbox& scripts, std::string* error);
    static std::optional<DialogueDatabase> LoadFile(const std::string& path, const LuaSandbox& scripts,
                                                    std::string* error);
};

}  // namespace loom::dialogue
