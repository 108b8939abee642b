/*
 * Hands a dialogue manager that already holds the hub database a table of malformed or clashing
 * documents and requires every one to be refused with an error that says what is wrong and where.
 * One manager serves the whole table, so a document that got in would show in the final count of
 * databases. A path that cannot be read is tried last.
 */
#include <gtest/gtest.h>

#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/Log.h"

namespace loom::dialogue {
namespace {

// A row pairs the document text with a fragment that an error in the log must contain; the rest of
// the message is left open.
struct BadDocument {
    const char* json;
    const char* error;
};

TEST(DialogueContent, BadDocumentsAreRefusedByNameAndNothingLoadedIsLost) {
    DialogueManager manager;
    // The last three rows depend on this load: they clash with its database name, its quest "bone"
    // and its conversation "DefaultBark/Greet".
    ASSERT_TRUE(manager.LoadDatabase(QUILLMOOR_TEST_DATA "/hub.json"));
    const BadDocument documents[] = {
        {"{", "is not valid JSON"},
        {R"([])", "must be an object"},
        {R"({"conversations": []})", "needs \"name\""},
        {R"({"name": "d", "conversations": [{"title": "t", "entries": [{"id": 1}]}]})",
         "needs the start entry 0"},
        {R"({"name": "d", "conversations": [{"title": "t", "entries": [{"id": 0, "links": [4]}]}]})",
         "links to the missing entry 4"},
        {R"({"name": "d", "conversations": [{"title": "t", "entries": [{"id": 0}, {"id": 0}]}]})",
         "repeats the id 0"},
        {R"({"name": "d", "conversations": [{"title": "t", "entries": [{"id": 0, "condition": "1 +"}]}]})",
         "(t) entry 0 condition does not compile"},
        {R"({"name": "d", "conversations": [{"title": "t", "entries": [{"id": 0, "script": "end end"}]}]})",
         "(t) entry 0 script does not compile"},
        {R"({"name": "d", "conversations": [{"title": "t", "entries": [{"id": 0, "text": 5}]}]})",
         "field \"text\" must be a string"},
        {R"({"name": "d", "quests": [{"id": "q", "state": "done"}]})", "unknown state \"done\""},
        {R"({"name": "d", "quests": [{"id": "q", "counters": [{"name": "c", "value": 5, "max": 2}]}]})",
         "needs min <= value <= max"},
        {R"({"name": "d", "quests": [{"id": "q", "counters": [{"name": "c", "messages": [{"message": "m", "script": "end"}]}]}]})",
         "counter 0 message 0 script does not compile"},
        {R"({"name": "d", "quests": [{"id": "q", "content": {"active": [{"category": "hud", "kind": "poem"}]}}]})",
         "unknown kind \"poem\""},
        {R"({"name": "d", "quests": [{"id": "q", "content": {"active": [{"category": "map", "kind": "body"}]}}]})",
         "unknown category \"map\""},
        {R"({"name": "d", "quests": [{"id": "q", "content": {"later": []}}]})", "unknown state \"later\""},
        {R"({"name": "d", "quests": [{"id": "q", "content": {"active": [{"category": "hud", "kind": "body", "node": "N"}]}}]})",
         "unknown node \"N\""},
        {R"({"name": "d", "quests": [{"id": "q", "nodes": [{"id": "N", "content": {"done": []}}]}]})",
         "unknown state \"done\""},
        {R"({"name": "hub"})", "a database of that name is loaded"},
        {R"({"name": "d", "quests": [{"id": "bone"}]})", "the quest \"bone\" is in \"hub\" already"},
        {R"({"name": "d", "conversations": [{"title": "DefaultBark/Greet", "entries": [{"id": 0}]}]})",
         "is in \"hub\" already"},
    };
    for (const auto& d : documents) {
        // A fresh capture for each row, so an error logged for an earlier document cannot satisfy
        // this one.
        ScopedLogCapture log;
        EXPECT_FALSE(manager.LoadDatabaseText(d.json, "bundles/step1/dialogue.json")) << d.json;
        EXPECT_TRUE(log->Contains(LogLevel::Error, d.error)) << d.json;
        // Any of three names will do: the source name passed to the load, the document's own name
        // "d", or "hub" for a clash with what is loaded.
        bool named = log->Contains("bundles/step1/dialogue.json") || log->Contains("\"hub\"") ||
                     log->Contains("database \"d\"");
        EXPECT_TRUE(named) << d.json;
    }
    // A count of 1 shows that no refused document was kept, and the lookup shows that the hub's
    // own content survived the refusals.
    EXPECT_EQ(manager.databases().size(), 1u);
    EXPECT_NE(manager.FindConversation("onboarding001/Start"), nullptr);

    ScopedLogCapture log;
    // Reading a file can fail before there is any text to parse, and that error must name the file
    // too.
    EXPECT_FALSE(manager.LoadDatabase(QUILLMOOR_TEST_DATA "/missing.json"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "missing.json cannot be read"));
}

}  // namespace
}  // namespace loom::dialogue
