/*
 * Loads a dialogue database from JSON text and refuses it as a whole at the first broken rule.
 * LoadFile reads the file and hands its text to Parse, which walks actors, conversations and
 * quests in turn; small readers check the type of each field, and scripts go through the Lua
 * sandbox as they are met. Failures travel as exceptions that carry the path of the bad item, and
 * Parse turns them into an error text and an empty result. The state and kind words used in the
 * JSON come from the ToString functions, and the Find functions search the loaded lists.
 */
#include "platform/dialogue/DialogueDatabase.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/dialogue/LuaSandbox.h"

namespace loom::dialogue {
namespace {

using nlohmann::json;

// Marks a broken content rule, as opposed to a JSON library error, so that Parse can word the two
// differently.
struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads one object and names the path of the bad field when it fails.
class Reader {
public:
    // Keeps a reference to the JSON value, which must therefore outlive the reader. The object
    // check here lets the other methods search by key without testing the type again.
    Reader(const json& j, std::string path) : j_(j), path_(std::move(path)) {
        if (!j_.is_object()) Fail("must be an object");
    }
    [[noreturn]] void Fail(const std::string& what) const { throw ContentError(path_ + " " + what); }
    const std::string& path() const { return path_; }

    // "Required" demands only that the key is present. An empty string still passes, so callers
    // that need some text test for that themselves. A present value of the wrong type, null
    // included, fails even when the field is optional.
    std::string String(const char* key, bool required = false, std::string fallback = {}) const {
        auto it = j_.find(key);
        if (it == j_.end()) {
            if (required) Fail(std::string("needs \"") + key + "\"");
            return fallback;
        }
        if (!it->is_string()) Fail(std::string("field \"") + key + "\" must be a string");
        return it->get<std::string>();
    }
    bool Bool(const char* key, bool fallback) const {
        auto it = j_.find(key);
        if (it == j_.end()) return fallback;
        if (!it->is_boolean()) Fail(std::string("field \"") + key + "\" must be true or false");
        return it->get<bool>();
    }
    int64_t Int(const char* key, bool required, int64_t fallback = 0) const {
        auto it = j_.find(key);
        if (it == j_.end()) {
            if (required) Fail(std::string("needs \"") + key + "\"");
            return fallback;
        }
        // A number written as 2.0 is refused, because the parser stores it as floating point.
        if (!it->is_number_integer()) Fail(std::string("field \"") + key + "\" must be an integer");
        return it->get<int64_t>();
    }
    double Number(const char* key, double fallback) const {
        auto it = j_.find(key);
        if (it == j_.end()) return fallback;
        if (!it->is_number()) Fail(std::string("field \"") + key + "\" must be a number");
        return it->get<double>();
    }
    // Null means the field is absent, while an empty array gives a valid pointer. The pointer
    // refers into the parsed document and lives only as long as that does.
    const json* Array(const char* key) const {
        auto it = j_.find(key);
        if (it == j_.end()) return nullptr;
        if (!it->is_array()) Fail(std::string("field \"") + key + "\" must be an array");
        return &*it;
    }
    std::vector<int> IntList(const char* key) const {
        std::vector<int> out;
        if (const json* a = Array(key)) {
            for (const auto& v : *a) {
                // The range is tested in 64 bits before the value is narrowed to int; otherwise
                // 4294967296 could turn into entry 0.
                if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > INT32_MAX)
                    Fail(std::string("field \"") + key + "\" must list entry ids");
                out.push_back(v.get<int>());
            }
        }
        return out;
    }
    LocalizedText Localized(const char* key) const {
        LocalizedText out;
        auto it = j_.find(key);
        // A missing field is not an error and gives an empty set of texts.
        if (it == j_.end()) return out;
        if (!it->is_object()) Fail(std::string("field \"") + key + "\" must map language codes to texts");
        for (auto& [code, text] : it->items()) {
            if (!text.is_string())
                Fail(std::string("field \"") + key + "\" must map language codes to texts");
            out[code] = text.get<std::string>();
        }
        return out;
    }

private:
    const json& j_;
    std::string path_;
};

// Tests a snippet while loading, so that a bad one stops the load with its location in the
// message. An empty snippet means there is none and passes. Conditions are checked as expressions,
// other scripts as whole chunks.
void CheckScript(const LuaSandbox& scripts, const std::string& code, bool expression,
                 const std::string& where) {
    if (code.empty()) return;
    std::string error;
    bool ok = expression ? scripts.CheckExpression(code, where, &error) : scripts.Check(code, where, &error);
    if (!ok) throw ContentError(where + " does not compile: " + error);
}

// Works in two passes: the first reads the entries and gathers their ids, the second checks links
// and responses against that set. One pass would not do, since an entry may point to one that
// comes later in the array.
Conversation ReadConversation(const json& j, const std::string& path, const LuaSandbox& scripts) {
    Reader r(j, path);
    Conversation c;
    c.title = r.String("title", true);
    if (c.title.empty()) r.Fail("needs a title");
    c.actor = r.String("actor");
    c.conversant = r.String("conversant");
    const json* entries = r.Array("entries");
    // A missing array and an empty one are refused alike; the null test must come first.
    if (!entries || entries->empty()) r.Fail("needs entries");
    std::set<int> ids;
    for (size_t i = 0; i < entries->size(); ++i) {
        // Errors name the entry by its position, because its id has not been read yet.
        Reader e((*entries)[i], path + " entry " + std::to_string(i));
        DialogueEntry entry;
        int64_t id = e.Int("id", true);
        if (id < 0 || id > INT32_MAX) e.Fail("needs an id from 0");
        entry.id = static_cast<int>(id);
        // Ids must be unique because FindEntry returns the first match, which would hide a second
        // entry with the same id.
        if (!ids.insert(entry.id).second) e.Fail("repeats the id " + std::to_string(entry.id));
        entry.speaker = e.String("speaker");
        entry.listener = e.String("listener");
        entry.text = e.String("text");
        entry.localizedText = e.Localized("localizedText");
        entry.condition = e.String("condition");
        entry.script = e.String("script");
        entry.links = e.IntList("links");
        entry.responses = e.IntList("responses");
        entry.showInvalid = e.Bool("showInvalid", false);
        // From here the id is known, so script errors name the conversation's title and the
        // entry's id instead of its position.
        std::string where = path + " (" + c.title + ") entry " + std::to_string(entry.id);
        CheckScript(scripts, entry.condition, true, where + " condition");
        CheckScript(scripts, entry.script, false, where + " script");
        c.entries.push_back(std::move(entry));
    }
    if (!ids.count(0)) r.Fail("needs the start entry 0");
    for (const auto& entry : c.entries) {
        for (int link : entry.links)
            if (!ids.count(link))
                r.Fail("entry " + std::to_string(entry.id) + " links to the missing entry " +
                       std::to_string(link));
        // A link may lead back to entry 0, but a response may not, as that is the start entry.
        for (int response : entry.responses)
            if (!ids.count(response) || response == 0)
                r.Fail("entry " + std::to_string(entry.id) + " offers the missing response " +
                       std::to_string(response));
    }
    return c;
}

// Reads the items for one state in array order. `names` holds the quest's nodes as "node:" plus
// the id, and `ownNode` is the node an item belongs to when it names none.
std::vector<QuestContentDefinition> ReadContentList(const json& list, const std::string& path,
                                                    const std::set<std::string>& names,
                                                    const std::string& ownNode) {
    if (!list.is_array()) throw ContentError(path + " must be a list");
    std::vector<QuestContentDefinition> out;
    for (size_t i = 0; i < list.size(); ++i) {
        Reader c(list[i], path + " item " + std::to_string(i));
        QuestContentDefinition item;
        const std::string category = c.String("category", true);
        if (category == "dialogue")
            item.category = QuestContentCategory::Dialogue;
        else if (category == "journal")
            item.category = QuestContentCategory::Journal;
        else if (category == "hud")
            item.category = QuestContentCategory::HUD;
        else if (category == "alert")
            item.category = QuestContentCategory::Alert;
        else
            c.Fail("has the unknown category \"" + category + "\"");
        const std::string kind = c.String("kind", true);
        bool known = false;
        // Compares with the words ToString gives, so the accepted spellings are kept in one place.
        // A new kind must be added to this list as well as to ToString, or it is reported as
        // unknown.
        for (auto k : {QuestContentKind::HeadingText, QuestContentKind::BodyText, QuestContentKind::Button,
                       QuestContentKind::Icon, QuestContentKind::AudioClip, QuestContentKind::Generic}) {
            if (kind == ToString(k)) {
                item.kind = k;
                known = true;
            }
        }
        if (!known) c.Fail("has the unknown kind \"" + kind + "\"");
        item.text = c.String("text");
        // Content of the quest itself passes an empty `ownNode`, so its node stays empty unless
        // the item names one, and the check below is skipped.
        item.node = c.String("node", false, ownNode);
        if (!item.node.empty() && !names.count("node:" + item.node))
            c.Fail("names the unknown node \"" + item.node + "\"");
        item.image = c.String("image");
        out.push_back(std::move(item));
    }
    return out;
}

// "content": { "<state>": [ … ] } with the states `parse` knows.
template <class State, class Parse>
std::map<State, std::vector<QuestContentDefinition>> ReadContent(const json& j, const std::string& path,
                                                                 Parse parse,
                                                                 const std::set<std::string>& names,
                                                                 const std::string& ownNode) {
    std::map<State, std::vector<QuestContentDefinition>> out;
    auto it = j.find("content");
    if (it == j.end()) return out;
    if (!it->is_object()) throw ContentError(path + " field \"content\" must be an object of states");
    for (const auto& [key, list] : it->items()) {
        // `parse` returns an optional state, which lets the same template read both quest and node
        // content.
        auto state = parse(key);
        if (!state) throw ContentError(path + " content names the unknown state \"" + key + "\"");
        out[*state] = ReadContentList(list, path + " content " + key, names, ownNode);
    }
    return out;
}

// Reads a quest in an order that matters: all node ids first, then the content that may name them,
// then the counters. Any failure throws, so a half-read quest is never returned.
QuestDefinition ReadQuest(const json& j, const std::string& path, const LuaSandbox& scripts) {
    Reader r(j, path);
    QuestDefinition q;
    q.id = r.String("id", true);
    if (q.id.empty()) r.Fail("needs an id");
    q.displayName = r.String("displayName", false, q.id);
    q.group = r.String("group");
    q.trackInHud = r.Bool("trackInHud", true);
    std::string state = r.String("state", false, "waitingToStart");
    auto parsed = ParseQuestState(state);
    if (!parsed) r.Fail("has the unknown state \"" + state + "\"");
    q.state = *parsed;
    q.offerConversation = r.String("offerConversation");
    q.activeConversation = r.String("activeConversation");
    q.cooldownSeconds = r.Number("cooldownSeconds", 0.0);
    // The negated comparison would also refuse a NaN, which "cooldown < 0" would let through.
    if (!(q.cooldownSeconds >= 0.0)) r.Fail("needs a cooldown of 0 seconds or more");
    // Shared by nodes and counters. The prefixes keep them apart, so a node and a counter may both
    // be called "wolves", but two nodes may not.
    std::set<std::string> names;
    if (const json* nodes = r.Array("nodes")) {
        for (size_t i = 0; i < nodes->size(); ++i) {
            Reader n((*nodes)[i], path + " node " + std::to_string(i));
            QuestNodeDefinition node;
            node.id = n.String("id", true);
            if (node.id.empty() || !names.insert("node:" + node.id).second) n.Fail("needs a unique id");
            node.text = n.String("text");
            std::string s = n.String("state", false, "inactive");
            auto ns = ParseQuestNodeState(s);
            if (!ns) n.Fail("has the unknown state \"" + s + "\"");
            node.state = *ns;
            q.nodes.push_back(std::move(node));
        }
        // Content may name any node of the quest, so it is read once all are known.
        for (size_t i = 0; i < nodes->size(); ++i) {
            // The index fits both lists because the first loop either adds exactly one node for
            // each array element or throws.
            q.nodes[i].content = ReadContent<QuestNodeState>((*nodes)[i], path + " node " + std::to_string(i),
                                                             ParseQuestNodeState, names, q.nodes[i].id);
        }
    }
    q.content = ReadContent<QuestState>(j, path, ParseQuestState, names, "");
    if (const json* counters = r.Array("counters")) {
        for (size_t i = 0; i < counters->size(); ++i) {
            Reader c((*counters)[i], path + " counter " + std::to_string(i));
            QuestCounterDefinition counter;
            counter.name = c.String("name", true);
            if (counter.name.empty() || !names.insert("counter:" + counter.name).second)
                c.Fail("needs a unique name");
            // Missing bounds default to the whole 64-bit range and so restrict nothing.
            counter.min = c.Int("min", false, INT64_MIN);
            counter.max = c.Int("max", false, INT64_MAX);
            counter.value = c.Int("value", false, 0);
            // The default value is checked too: a counter with a min of 1 and no "value" starts at
            // 0 and is refused.
            if (counter.min > counter.max || counter.value < counter.min || counter.value > counter.max)
                c.Fail("needs min <= value <= max");
            if (const json* messages = c.Array("messages")) {
                for (size_t k = 0; k < messages->size(); ++k) {
                    // Extends the counter's own path, so an error reads like "<source> quest 0
                    // counter 1 message 2".
                    Reader m((*messages)[k], c.path() + " message " + std::to_string(k));
                    CounterUpdate u;
                    u.message = m.String("message", true);
                    if (u.message.empty()) m.Fail("needs a message");
                    u.parameter = m.String("parameter");
                    // A message that gives neither operation nor value adds 1 each time it
                    // applies.
                    std::string op = m.String("operation", false, "add");
                    if (op == "add")
                        u.operation = CounterUpdate::Operation::Add;
                    else if (op == "set")
                        u.operation = CounterUpdate::Operation::Set;
                    else
                        m.Fail("has the unknown operation \"" + op + "\"");
                    u.value = m.Int("value", false, 1);
                    u.script = m.String("script");
                    CheckScript(scripts, u.script, false, m.path() + " script");
                    counter.messages.push_back(std::move(u));
                }
            }
            q.counters.push_back(std::move(counter));
        }
    }
    return q;
}

}  // namespace

// These words are also the spelling ParseQuestState accepts, so changing one changes which
// databases load.
const char* ToString(QuestState state) {
    switch (state) {
        case QuestState::WaitingToStart:
            return "waitingToStart";
        case QuestState::Active:
            return "active";
        case QuestState::Success:
            return "success";
        case QuestState::Failure:
            return "failure";
        case QuestState::Abandoned:
            return "abandoned";
        case QuestState::Disabled:
            return "disabled";
    }
    return "?";
}

const char* ToString(QuestContentKind kind) {
    switch (kind) {
        case QuestContentKind::HeadingText:
            return "heading";
        case QuestContentKind::BodyText:
            return "body";
        case QuestContentKind::Button:
            return "button";
        case QuestContentKind::Icon:
            return "icon";
        case QuestContentKind::AudioClip:
            return "audio";
        case QuestContentKind::Generic:
            return "generic";
    }
    return "generic";
}

const char* ToString(QuestNodeState state) {
    switch (state) {
        case QuestNodeState::Inactive:
            return "inactive";
        case QuestNodeState::Active:
            return "active";
        // In a "state" field this is the quoted word; a bare JSON true is refused, since the field
        // must be a string.
        case QuestNodeState::True:
            return "true";
    }
    return "?";
}

// Tries each listed state against its ToString word. The match is exact, so "Active" with a
// capital finds nothing. A new state has to be listed here too before it can be read.
std::optional<QuestState> ParseQuestState(std::string_view text) {
    for (auto s : {QuestState::WaitingToStart, QuestState::Active, QuestState::Success, QuestState::Failure,
                   QuestState::Abandoned, QuestState::Disabled})
        if (text == ToString(s)) return s;
    return std::nullopt;
}

std::optional<QuestNodeState> ParseQuestNodeState(std::string_view text) {
    for (auto s : {QuestNodeState::Inactive, QuestNodeState::Active, QuestNodeState::True})
        if (text == ToString(s)) return s;
    return std::nullopt;
}

// Searches from the front and returns null when no entry has the id. The pointer refers into
// `entries` and is lost once that vector reallocates or the conversation goes away.
const DialogueEntry* Conversation::FindEntry(int id) const {
    for (const auto& e : entries)
        if (e.id == id) return &e;
    return nullptr;
}

// Titles are compared exactly, capitals included. Parse refuses repeated titles, so in a parsed
// database the first match is the only one.
const Conversation* DialogueDatabase::FindConversation(std::string_view title) const {
    for (const auto& c : conversations)
        if (c.title == title) return &c;
    return nullptr;
}

const QuestDefinition* DialogueDatabase::FindQuest(std::string_view id) const {
    for (const auto& q : quests)
        if (q.id == id) return &q;
    return nullptr;
}

const Actor* DialogueDatabase::FindActor(std::string_view name) const {
    for (const auto& a : actors)
        if (a.name == name) return &a;
    return nullptr;
}

// Returns either a complete database or nothing. `source` is only a label that starts the error
// messages. `error` may be null, and it is left untouched on success.
std::optional<DialogueDatabase> DialogueDatabase::Parse(std::string_view text, std::string_view source,
                                                        const LuaSandbox& scripts, std::string* error) {
    std::string where(source);
    try {
        // Malformed text throws here and is reported by the second handler below.
        json j = json::parse(text.begin(), text.end());
        Reader r(j, where);
        DialogueDatabase db;
        db.name = r.String("name", true);
        if (db.name.empty()) r.Fail("needs a name");
        // One set serves actors, conversations and quests; the prefixes let an actor and a quest
        // share a name.
        std::set<std::string> seen;
        if (const json* actors = r.Array("actors")) {
            for (size_t i = 0; i < actors->size(); ++i) {
                Reader a((*actors)[i], where + " actor " + std::to_string(i));
                Actor actor;
                actor.name = a.String("name", true);
                if (actor.name.empty() || !seen.insert("actor:" + actor.name).second)
                    a.Fail("needs a unique name");
                // Without a display name the unique name is shown, so the field is never missing,
                // though the file may set it to an empty string.
                actor.displayName = a.String("displayName", false, actor.name);
                actor.localizedName = a.Localized("localizedName");
                actor.isPlayer = a.Bool("isPlayer", false);
                db.actors.push_back(std::move(actor));
            }
        }
        if (const json* conversations = r.Array("conversations")) {
            for (size_t i = 0; i < conversations->size(); ++i) {
                Conversation c = ReadConversation((*conversations)[i],
                                                  where + " conversation " + std::to_string(i), scripts);
                // The title is known only after the conversation has been read, so repeats are
                // caught here and not in ReadConversation.
                if (!seen.insert("conversation:" + c.title).second)
                    throw ContentError(where + " repeats the conversation \"" + c.title + "\"");
                db.conversations.push_back(std::move(c));
            }
        }
        if (const json* quests = r.Array("quests")) {
            for (size_t i = 0; i < quests->size(); ++i) {
                QuestDefinition q = ReadQuest((*quests)[i], where + " quest " + std::to_string(i), scripts);
                if (!seen.insert("quest:" + q.id).second)
                    throw ContentError(where + " repeats the quest \"" + q.id + "\"");
                db.quests.push_back(std::move(q));
            }
        }
        return db;
    } catch (const ContentError& e) {
        if (error) *error = e.what();
    } catch (const json::exception& e) {
        if (error) *error = where + " is not valid JSON: " + e.what();
    }
    return std::nullopt;
}

std::optional<DialogueDatabase> DialogueDatabase::LoadFile(const std::string& path, const LuaSandbox& scripts,
                                                           std::string* error) {
    // Binary mode keeps the bytes as they are on platforms that would otherwise translate line
    // ends.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + " cannot be read";
        return std::nullopt;
    }
    std::stringstream buffer;
    // An empty file leaves the buffer empty, which Parse then reports as invalid JSON.
    buffer << in.rdbuf();
    // The path doubles as the source label, so each content error starts with the file it came
    // from.
    return Parse(buffer.str(), path, scripts, error);
}

}  // namespace loom::dialogue
