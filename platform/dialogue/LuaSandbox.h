#pragma once
// Lua 5.4 for the conditions and scripts of content. Scripts arrive in
// downloaded bundles, so this is a security boundary:
//  - a script sees only safe base functions (no file, process, module
//    loading, byte code, debug or garbage-collector access) and the functions
//    the game registers;
//  - every run has an instruction budget and the state a memory cap, so a
//    script can neither hang the game nor exhaust its memory;
//  - every failure comes back as a ScriptResult naming the script, never as a
//    crash or an exception.
// Pattern matching (string.find/match/gmatch/gsub) is left out: it runs in C
// where the instruction budget cannot interrupt it.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogue/Value.h"

struct lua_State;
struct lua_Debug;

namespace loom::dialogue {

struct ScriptResult {
    bool ok = false;
    Value value;        // the first value the script returned
    std::string error;  // "<script name>: <reason>" when !ok
};

// A function the game offers to scripts. Throwing any std::exception fails
// the calling script with that message.
using ScriptFunction = std::function<Value(const std::vector<Value>& args)>;

struct SandboxLimits {
    int64_t instructionBudget = 1'000'000;  // virtual-machine instructions per run
    size_t memoryLimit = 8u << 20;          // bytes for the whole state
};

class LuaSandbox {
public:
    explicit LuaSandbox(SandboxLimits limits = {});
    ~LuaSandbox();
    LuaSandbox(const LuaSandbox&) = delete;
    LuaSandbox& operator=(const LuaSandbox&) = delete;

    // `name` must be a Lua identifier; registering a name again replaces the
    // function. A name of a base function cannot be taken.
    bool RegisterFunction(const std::string& name, ScriptFunction function);
    void UnregisterFunction(std::string_view name);
    bool HasFunction(std::string_view name) const;

    // Runs a chunk of statements; `name` identifies it in errors and logs.
    ScriptResult Run(std::string_view code, std::string_view name);
    // Evaluates a condition expression; true when it yields neither nil nor
    // false. A failing condition is false and logs its error.
    ScriptResult Evaluate(std::string_view expression, std::string_view name);
    bool IsTrue(std::string_view expression, std::string_view name);
    // Compiles without running: content is checked when it is loaded.
    bool Check(std::string_view code, std::string_view name, std::string* error) const;
    bool CheckExpression(std::string_view expression, std::string_view name, std::string* error) const;

    // Variables shared by scripts (as Variable["name"]) and code. Scripts
    // cannot store more than the memory limit in them.
    Value GetVariable(std::string_view name) const;
    void SetVariable(const std::string& name, Value value);
    void ClearVariables() {
        variables_.clear();
        variablesSize_ = 0;
    }
    const std::map<std::string, Value, std::less<>>& variables() const { return variables_; }

    const SandboxLimits& limits() const { return limits_; }
    size_t memoryInUse() const { return memoryInUse_; }

private:
    struct RunRequest;
    static void* Allocate(void* ud, void* ptr, size_t oldSize, size_t newSize);
    static int RunProtected(lua_State* L);
    static int SetUp(lua_State* L);
    static int LookUpRegistered(lua_State* L);
    static int CallRegistered(lua_State* L);
    static int VariableIndex(lua_State* L);
    static int VariableNewIndex(lua_State* L);
    static int Print(lua_State* L);
    static int ProtectedCall(lua_State* L);
    static int ProtectedCallWithHandler(lua_State* L);
    static void CountHook(lua_State* L, lua_Debug* ar);
    static LuaSandbox& From(lua_State* L);
    ScriptResult Execute(std::string_view code, std::string_view name);
    size_t SizeOf(const std::string& name) const;
    size_t VariablesSize() const { return variablesSize_; }

    SandboxLimits limits_;
    lua_State* L_ = nullptr;
    std::string broken_;  // why the state could not be set up, if it could not
    size_t memoryInUse_ = 0;
    int64_t used_ = 0;
    int64_t budget_ = 0;
    bool aborted_ = false;  // budget or memory exhausted: no pcall may swallow it
    std::string running_;   // name of the running script, for print
    std::map<std::string, ScriptFunction, std::less<>> functions_;
    std::map<std::string, Value, std::less<>> variables_;
    size_t variablesSize_ = 0;  // roughly, in bytes: scripts may not grow it past the memory limit
};

}  // namespace loom::dialogue
