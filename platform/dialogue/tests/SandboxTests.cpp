/*
 * Runs Lua scripts against LuaSandbox, and once through DialogueManager, to pin down what a script
 * may reach, how it is stopped and what its error says. Each test builds its own sandbox or
 * manager, so no test depends on another. Within a test the same state is used again after
 * failures on purpose, because a failed script must not spoil the runs that follow.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/dialogue/DialogueManager.h"
#include "platform/dialogue/LuaSandbox.h"
#include "platform/engine/Log.h"

namespace loom::dialogue {
namespace {

// One script that must fail. The error is matched as a substring, so the wording around it may
// change without breaking the test.
struct Escape {
    const char* code;
    const char* error;  // part of the expected error
};

TEST(LuaSandbox, EveryEscapeRouteFailsWithTheScriptNameAndTheStateGoesOn) {
    // Low limits make the runaway scripts end quickly. 4u << 20 is 4,194,304, which the 64 * 1024
    // * 1024 character string below exceeds in a single step.
    LuaSandbox lua({.instructionBudget = 200'000, .memoryLimit = 4u << 20});
    // "index a boolean" shows that getmetatable handed out a boolean instead of the real table.
    // The f() case is a tail call, which uses no stack in Lua, so only the instruction budget can
    // end it. The __tostring case loops if the error object is ever turned into text through its
    // metatable, hence the expected message that just names its type.
    const Escape escapes[] = {
        {"io.open('/etc/passwd')", "global 'io'"},
        {"os.execute('true')", "global 'os'"},
        {"require('os')", "global 'require'"},
        {"package.loadlib('x', 'y')", "global 'package'"},
        {"dofile('/etc/passwd')", "global 'dofile'"},
        {"loadfile('/etc/passwd')", "global 'loadfile'"},
        {"load('return 1')", "global 'load'"},
        {"debug.getregistry()", "global 'debug'"},
        {"collectgarbage('stop')", "global 'collectgarbage'"},
        {"string.dump(function() end)", "field 'dump'"},
        {"('x'):find('.-.-.-b')", "method 'find'"},
        {"getmetatable('').__index.dump = 1", "index a boolean"},
        {"getmetatable(Variable).x = 1", "index a boolean"},
        {"while true do end", "instruction budget"},
        {"local function f() return f() end return f()", "instruction budget"},
        // The budget cannot be caught and retried.
        {"while true do pcall(function() while true do end end) end", "instruction budget"},
        {"while true do xpcall(function() while true do end end, function(e) return e end) end",
         "instruction budget"},
        {"local t = {} for i = 1, 1e9 do t[i] = ('x'):rep(1024) .. i end", "out of script memory"},
        {"local s = ('x'):rep(64 * 1024 * 1024)", "out of script memory"},
        {"error(setmetatable({}, {__tostring = function() while true do end end}))",
         "error object is a table"},
        {"for i = 1, 1e6 do Variable['k' .. i] = ('x'):rep(4096) end", "variables are full"},
    };
    for (const auto& e : escapes) {
        // All the scripts share one sandbox, so damage done by one would show up in the checks of
        // a later one.
        ScriptResult r = lua.Run(e.code, "bundle/evil.lua");
        EXPECT_FALSE(r.ok) << e.code;
        // rfind with position 0 can match only at the start, so the result 0 means that the error
        // begins with the script name.
        EXPECT_EQ(r.error.rfind("bundle/evil.lua", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(e.error), std::string::npos) << e.code << " -> " << r.error;
        // The state still works after each one.
        EXPECT_EQ(lua.Run("return 1 + 1", "check").value, Value{int64_t{2}});
    }
    // 1u << 20 is 1,048,576, a quarter of the limit. The table that grew until memory ran out must
    // have been given back by now.
    EXPECT_LT(lua.memoryInUse(), 1u << 20);
}

TEST(LuaSandbox, ByteCodeIsRefused) {
    LuaSandbox lua;
    // Lua takes a chunk that starts with the byte 0x1b as precompiled, so this short header is
    // enough to be refused and no valid body is needed.
    std::string chunk = "\x1bLua\x54";
    ScriptResult r = lua.Run(chunk, "bundle/bytecode");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("attempt to load a binary chunk"), std::string::npos) << r.error;
}

TEST(LuaSandbox, SafeFunctionsVariablesAndRegisteredFunctionsWork) {
    LuaSandbox lua;
    // The sort gives 1, 2, 3. pcall calls error directly, so no script position is put before
    // 'caught', and math.max(4, 9) gives the final 9.
    ScriptResult r = lua.Run(
        "local t = {3, 1, 2} table.sort(t)\n"
        "local ok, err = pcall(error, 'caught')\n"
        "return string.format('%d%d%d %s %s %d', t[1], t[2], t[3], tostring(ok), err, math.max(4, 9))",
        "safe");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, Value{std::string("123 false caught 9")});

    // Host and scripts share these variables: 10 set here plus 5 added in Lua reads back as 15.
    lua.SetVariable("gold", int64_t{10});
    ASSERT_TRUE(lua.Run("Variable['gold'] = Variable['gold'] + 5; Variable['name'] = 'Mirel'", "vars").ok);
    EXPECT_EQ(lua.GetVariable("gold"), Value{int64_t{15}});
    EXPECT_EQ(lua.GetVariable("name"), Value{std::string("Mirel")});
    // A table is not accepted as a variable's value, and the assignment fails the run.
    EXPECT_FALSE(lua.Run("Variable['t'] = {}", "vars").ok);

    // Globals of one run do not leak into the next.
    ASSERT_TRUE(lua.Run("print = nil; leaked = 1", "first").ok);
    EXPECT_TRUE(IsNil(lua.Run("return leaked", "second").value));
    EXPECT_TRUE(lua.Run("print('still here')", "second").ok);

    struct Npc {
        std::string followed;
    } npc;
    // The lambda holds npc by reference, so it must not be called after npc is gone. Its exception
    // has to come back as a failed run with the message in the error, not escape from Run.
    EXPECT_TRUE(lua.RegisterFunction("FollowPlayer", [&npc](const std::vector<Value>& args) -> Value {
        if (args.size() != 2) throw std::invalid_argument("FollowPlayer(string, bool)");
        npc.followed = AsString(args[0]);
        return true;
    }));
    // pcall is already a sandbox function, and a name with spaces could not be called as a plain
    // global. Both registrations answer false.
    EXPECT_FALSE(lua.RegisterFunction("pcall", [](const std::vector<Value>&) -> Value { return {}; }));
    EXPECT_FALSE(lua.RegisterFunction("not a name", [](const std::vector<Value>&) -> Value { return {}; }));
    EXPECT_EQ(lua.Run("return FollowPlayer('npc_2', true)", "s").value, Value{true});
    EXPECT_EQ(npc.followed, "npc_2");
    ScriptResult bad = lua.Run("FollowPlayer('x')", "s");
    EXPECT_NE(bad.error.find("FollowPlayer(string, bool)"), std::string::npos) << bad.error;
    // Two arguments are passed, so the count check in the lambda would let this through. The error
    // comes from converting the table.
    EXPECT_NE(lua.Run("FollowPlayer({}, true)", "s").error.find("a table cannot be passed"),
              std::string::npos);

    // A function kept by a script stops working once it is unregistered.
    lua.UnregisterFunction("FollowPlayer");
    EXPECT_FALSE(lua.Run("FollowPlayer('x', true)", "s").ok);
}

TEST(LuaSandbox, ConditionsAreExpressionsAndFailClosed) {
    ScopedLogCapture log;
    LuaSandbox lua;
    lua.SetVariable("level", int64_t{3});
    EXPECT_TRUE(lua.IsTrue("Variable['level'] >= 3", "c"));
    EXPECT_FALSE(lua.IsTrue("Variable['level'] > 3", "c"));
    // The missing variable is nil, and adding 1 to it is a Lua error. The condition then counts as
    // false, and the log names the condition.
    EXPECT_FALSE(lua.IsTrue("Variable['missing'] + 1 > 0", "quests/c1"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "quests/c1"));
    std::string error;
    EXPECT_FALSE(lua.CheckExpression("1 +", "c", &error));
    // A trailing comment would swallow anything placed after the expression on the same line, such
    // as a closing bracket.
    EXPECT_TRUE(lua.CheckExpression("true -- a comment", "c", &error));
}

TEST(LuaSandbox, AConversationScriptThatLoopsIsStoppedAndTheConversationGoesOn) {
    ScopedLogCapture log;
    struct NullUI : IDialogueUI {
        void Open() override {}
        void Close() override {}
        void ShowSubtitle(const Subtitle& s) override { shown = s.formattedText; }
        void HideSubtitle(const Subtitle&) override {}
        void ShowResponses(const Subtitle&, const std::vector<Response>&, float) override {}
        void HideResponses() override {}
        void ShowAlert(const std::string&, float) override {}
        void HideAlert() override {}
        std::string shown;
    } ui;
    // The budget is what ends the endless script of entry 1, so the test finishes soon after that
    // entry is reached.
    DialogueManager manager({.instructionBudget = 50'000});
    ASSERT_TRUE(manager.LoadDatabaseText(R"({"name": "evil", "conversations": [{"title": "loop", "entries": [
        {"id": 0, "links": [1]},
        {"id": 1, "text": "Hang?", "script": "while true do end"}]}]})",
                                         "bundle/evil.json"));
    // Entry 0 links to entry 1, and the subtitle is checked right after this call, so the
    // conversation must reach entry 1 before StartConversation returns.
    ASSERT_NE(manager.StartConversation("loop", nullptr, nullptr, &ui), nullptr);
    EXPECT_EQ(ui.shown, "Hang?");
    // The log line must name the conversation, the entry and the cause, so that a content author
    // can find the script.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "loop entry 1 script: instruction budget"));
}

}  // namespace
}  // namespace loom::dialogue
