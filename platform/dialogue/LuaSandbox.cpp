#include "platform/dialogue/LuaSandbox.h"

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/engine/Log.h"

namespace loom::dialogue {
namespace {

// The hook fires every kHookStep instructions; the budget is checked then.
constexpr int kHookStep = 100;
constexpr int64_t kCloseBudget = 100'000;

const char* const kBaseFunctions[] = {"assert", "error",    "ipairs",   "next",         "pairs",
                                      "select", "tonumber", "tostring", "type",         "rawequal",
                                      "rawlen", "rawget",   "rawset",   "setmetatable", "getmetatable"};
const char* const kLibraries[] = {"string", "table", "math", "utf8"};
// Removed from the libraries above: byte code output, and pattern matching,
// which runs in C beyond the reach of the instruction budget.
const char* const kRemovedStringFunctions[] = {"dump", "find", "match", "gmatch", "gsub"};
const char* const kReservedNames[] = {
    "assert",   "error",  "ipairs", "next",   "pairs",        "select",       "tonumber", "tostring", "type",
    "rawequal", "rawlen", "rawget", "rawset", "setmetatable", "getmetatable", "pcall",    "xpcall",   "print",
    "string",   "table",  "math",   "utf8",   "Variable",     "_VERSION",     "_ENV",     "_G"};

bool IsIdentifier(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Never calls metamethods: a __tostring of a script would run unprotected.
std::string ErrorText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
        size_t len = 0;
        const char* s = lua_tolstring(L, index, &len);
        return std::string(s, len);
    }
    return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

void PushValue(lua_State* L, const Value& v) {
    std::visit(
        [L](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                lua_pushnil(L);
            else if constexpr (std::is_same_v<T, bool>)
                lua_pushboolean(L, x);
            else if constexpr (std::is_same_v<T, int64_t>)
                lua_pushinteger(L, static_cast<lua_Integer>(x));
            else if constexpr (std::is_same_v<T, double>)
                lua_pushnumber(L, x);
            else
                lua_pushlstring(L, x.data(), x.size());
        },
        v);
}

// False for values that have no Value form (tables, functions, ...).
bool ToValue(lua_State* L, int index, Value* out) {
    switch (lua_type(L, index)) {
        case LUA_TNIL:
            *out = std::monostate{};
            return true;
        case LUA_TBOOLEAN:
            *out = lua_toboolean(L, index) != 0;
            return true;
        case LUA_TNUMBER:
            if (lua_isinteger(L, index))
                *out = static_cast<int64_t>(lua_tointeger(L, index));
            else
                *out = static_cast<double>(lua_tonumber(L, index));
            return true;
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, index, &len);
            *out = std::string(s, len);
            return true;
        }
        default:
            return false;
    }
}

void IgnoreWarning(void*, const char*, int) {}

size_t SizeOfValue(const Value& v) {
    constexpr size_t kEntry = 64;  // map node and bookkeeping, roughly
    if (auto* s = std::get_if<std::string>(&v)) return kEntry + s->size();
    return kEntry;
}

}  // namespace

struct LuaSandbox::RunRequest {
    std::string_view code;
    std::string chunkName;
    Value result;
    bool resultUnsupported = false;
};

LuaSandbox& LuaSandbox::From(lua_State* L) {
    return **static_cast<LuaSandbox**>(lua_getextraspace(L));
}

void* LuaSandbox::Allocate(void* ud, void* ptr, size_t oldSize, size_t newSize) {
    auto* self = static_cast<LuaSandbox*>(ud);
    if (!ptr) oldSize = 0;  // then oldSize only tells the kind of object
    if (newSize == 0) {
        std::free(ptr);
        self->memoryInUse_ -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize && self->memoryInUse_ - oldSize + newSize > self->limits_.memoryLimit) {
        self->aborted_ = self->aborted_ || self->budget_ > 0;
        return nullptr;  // Lua raises a memory error
    }
    void* block = std::realloc(ptr, newSize);
    if (block) self->memoryInUse_ = self->memoryInUse_ - oldSize + newSize;
    return block;
}

void LuaSandbox::CountHook(lua_State* L, lua_Debug*) {
    auto& self = From(L);
    self.used_ += kHookStep;
    if (self.used_ > self.budget_) {
        self.aborted_ = true;
        luaL_error(L, "instruction budget of %I exceeded",
                   static_cast<lua_Integer>(self.limits_.instructionBudget));
    }
}

int LuaSandbox::SetUp(lua_State* L) {
    // Open the libraries, copy what is allowed into the base environment, then
    // empty the global table: scripts only ever see the base environment.
    luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
    luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
    luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
    luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
    luaL_requiref(L, LUA_UTF8LIBNAME, luaopen_utf8, 1);
    lua_settop(L, 0);

    lua_newtable(L);         // 1: base environment
    lua_pushglobaltable(L);  // 2
    for (const char* name : kBaseFunctions) {
        lua_getfield(L, 2, name);
        lua_setfield(L, 1, name);
    }
    lua_getfield(L, 2, "_VERSION");
    lua_setfield(L, 1, "_VERSION");
    for (const char* name : kLibraries) {
        lua_getfield(L, 2, name);
        lua_setfield(L, 1, name);
    }
    lua_getfield(L, 1, "string");
    for (const char* name : kRemovedStringFunctions) {
        lua_pushnil(L);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
    // Strings index the string table through their metatable; hide it so a
    // script cannot reach or replace it.
    lua_pushliteral(L, "");
    if (lua_getmetatable(L, -1)) {
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_pushcfunction(L, &LuaSandbox::ProtectedCall);
    lua_setfield(L, 1, "pcall");
    lua_pushcfunction(L, &LuaSandbox::ProtectedCallWithHandler);
    lua_setfield(L, 1, "xpcall");
    lua_pushcfunction(L, &LuaSandbox::Print);
    lua_setfield(L, 1, "print");

    lua_newtable(L);  // Variable proxy
    lua_newtable(L);
    lua_pushcfunction(L, &LuaSandbox::VariableIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &LuaSandbox::VariableNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_setfield(L, 1, "Variable");

    lua_newtable(L);  // registered functions are found on demand
    lua_pushcfunction(L, &LuaSandbox::LookUpRegistered);
    lua_setfield(L, -2, "__index");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, 1);

    // Empty the real global table: nothing outside the base environment.
    lua_pushnil(L);
    while (lua_next(L, 2) != 0) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_pushnil(L);
        lua_rawset(L, 2);
    }
    lua_pushvalue(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, "loom.base");
    // The loaded-modules table would still hold io-free libraries, but nothing
    // can reach it without debug or require; drop it all the same.
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    return 0;
}

LuaSandbox::LuaSandbox(SandboxLimits limits) : limits_(limits) {
    L_ = lua_newstate(&LuaSandbox::Allocate, this);
    if (!L_) {
        broken_ = "cannot create the script state";
        return;
    }
    *static_cast<LuaSandbox**>(lua_getextraspace(L_)) = this;
    lua_setwarnf(L_, &IgnoreWarning, nullptr);
    lua_pushcfunction(L_, &LuaSandbox::SetUp);
    if (lua_pcall(L_, 0, 0, 0) != LUA_OK) {
        broken_ = "cannot set up the script state: " + ErrorText(L_, -1);
        lua_settop(L_, 0);
    }
    lua_sethook(L_, &LuaSandbox::CountHook, LUA_MASKCOUNT, kHookStep);
}

LuaSandbox::~LuaSandbox() {
    if (!L_) return;
    // Finalizers set by scripts run now; they get a bounded budget too.
    used_ = 0;
    budget_ = kCloseBudget;
    aborted_ = false;
    lua_close(L_);
}

bool LuaSandbox::RegisterFunction(const std::string& name, ScriptFunction function) {
    if (!IsIdentifier(name) || !function ||
        std::any_of(std::begin(kReservedNames), std::end(kReservedNames),
                    [&](const char* r) { return name == r; })) {
        Log::Error("Script function name \"" + name + "\" refused: not an identifier, or a base name");
        return false;
    }
    functions_[name] = std::move(function);
    return true;
}

void LuaSandbox::UnregisterFunction(std::string_view name) {
    if (auto it = functions_.find(name); it != functions_.end()) functions_.erase(it);
}

bool LuaSandbox::HasFunction(std::string_view name) const {
    return functions_.find(name) != functions_.end();
}

int LuaSandbox::LookUpRegistered(lua_State* L) {
    // (table, key): a closure naming the function, so that unregistering it
    // takes effect even for a script that kept the closure.
    if (lua_type(L, 2) != LUA_TSTRING) return 0;
    auto& self = From(L);
    size_t len = 0;
    const char* key = lua_tolstring(L, 2, &len);
    if (self.functions_.find(std::string_view(key, len)) == self.functions_.end()) return 0;
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, &LuaSandbox::CallRegistered, 1);
    return 1;
}

int LuaSandbox::CallRegistered(lua_State* L) {
    auto& self = From(L);
    // No C++ object may be alive when Lua raises an error (it unwinds with
    // longjmp), so the call runs in its own scope and the error is raised after.
    char error[256] = {0};
    bool failed = false;
    {
        size_t len = 0;
        const char* key = lua_tolstring(L, lua_upvalueindex(1), &len);
        std::string name(key, len);
        auto it = self.functions_.find(name);
        if (it == self.functions_.end()) {
            std::snprintf(error, sizeof error, "function %s is not registered", name.c_str());
            failed = true;
        } else {
            std::vector<Value> args(static_cast<size_t>(lua_gettop(L)));
            for (int i = 0; i < static_cast<int>(args.size()) && !failed; ++i) {
                if (!ToValue(L, i + 1, &args[static_cast<size_t>(i)])) {
                    std::snprintf(error, sizeof error, "argument %d of %s: a %s cannot be passed", i + 1,
                                  name.c_str(), luaL_typename(L, i + 1));
                    failed = true;
                }
            }
            if (!failed) {
                try {
                    ScriptFunction fn = it->second;  // the function may unregister itself
                    Value result = fn(args);
                    lua_settop(L, 0);
                    PushValue(L, result);
                } catch (const std::exception& e) {
                    std::snprintf(error, sizeof error, "%s: %s", name.c_str(), e.what());
                    failed = true;
                }
            }
        }
    }
    if (failed) return luaL_error(L, "%s", error);
    return 1;
}

int LuaSandbox::VariableIndex(lua_State* L) {
    auto& self = From(L);
    if (lua_type(L, 2) != LUA_TSTRING) return 0;
    size_t len = 0;
    const char* key = lua_tolstring(L, 2, &len);
    auto it = self.variables_.find(std::string_view(key, len));
    if (it == self.variables_.end()) return 0;
    PushValue(L, it->second);
    return 1;
}

int LuaSandbox::VariableNewIndex(lua_State* L) {
    auto& self = From(L);
    if (lua_type(L, 2) != LUA_TSTRING) return luaL_error(L, "a variable name must be a string");
    // As in CallRegistered: no C++ object may be alive when the error is raised.
    const char* error = nullptr;
    {
        Value value;
        if (!ToValue(L, 3, &value)) {
            error = "a variable holds nil, a boolean, a number or a string";
        } else {
            size_t len = 0;
            const char* key = lua_tolstring(L, 2, &len);
            std::string name(key, len);
            // Variables live outside the script heap; the same cap holds for them.
            size_t after = self.VariablesSize() - self.SizeOf(name) +
                           (IsNil(value) ? 0 : name.size() + SizeOfValue(value));
            if (after > self.limits_.memoryLimit)
                error = "the variables are full";
            else
                self.SetVariable(name, std::move(value));
        }
    }
    if (error) return luaL_error(L, "%s", error);
    return 0;
}

int LuaSandbox::Print(lua_State* L) {
    auto& self = From(L);
    std::string line = self.running_ + ": ";
    for (int i = 1; i <= lua_gettop(L); ++i) {
        if (i > 1) line += '\t';
        int t = lua_type(L, i);
        if (t == LUA_TSTRING || t == LUA_TNUMBER)
            line += lua_tostring(L, i);
        else if (t == LUA_TBOOLEAN)
            line += lua_toboolean(L, i) ? "true" : "false";
        else
            line += luaL_typename(L, i);
    }
    Log::Info(line);
    return 0;
}

int LuaSandbox::ProtectedCall(lua_State* L) {
    luaL_checkany(L, 1);
    int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    if (From(L).aborted_) return lua_error(L);  // out of budget or memory: no catching that
    lua_pushboolean(L, status == LUA_OK);
    lua_insert(L, 1);
    return lua_gettop(L);
}

int LuaSandbox::ProtectedCallWithHandler(lua_State* L) {
    int n = lua_gettop(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 1);  // f
    lua_copy(L, 2, 1);    // handler at 1
    lua_replace(L, 2);    // f at 2
    int status = lua_pcall(L, n - 2, LUA_MULTRET, 1);
    if (From(L).aborted_) return lua_error(L);
    lua_pushboolean(L, status == LUA_OK);
    lua_replace(L, 1);
    return lua_gettop(L);
}

int LuaSandbox::RunProtected(lua_State* L) {
    auto* request = static_cast<RunRequest*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    // Text only: byte code can break the virtual machine's invariants.
    if (luaL_loadbufferx(L, request->code.data(), request->code.size(), request->chunkName.c_str(), "t") !=
        LUA_OK) {
        return lua_error(L);
    }
    // Each run writes its globals into a fresh table that reads through to
    // the base environment, so one script cannot replace what another sees.
    lua_newtable(L);
    lua_newtable(L);
    lua_getfield(L, LUA_REGISTRYINDEX, "loom.base");
    lua_setfield(L, -2, "__index");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    if (!lua_setupvalue(L, 1, 1)) lua_pop(L, 1);
    lua_call(L, 0, 1);
    if (!ToValue(L, -1, &request->result)) request->resultUnsupported = true;
    return 0;
}

ScriptResult LuaSandbox::Execute(std::string_view code, std::string_view name) {
    ScriptResult result;
    std::string label(name.empty() ? std::string_view("script") : name);
    if (!broken_.empty()) {
        result.error = label + ": " + broken_;
        return result;
    }
    RunRequest request{code, "=" + label, {}, false};
    running_ = label;
    used_ = 0;
    budget_ = limits_.instructionBudget;
    aborted_ = false;
    lua_settop(L_, 0);
    lua_pushcfunction(L_, &LuaSandbox::RunProtected);
    lua_pushlightuserdata(L_, &request);
    int status = lua_pcall(L_, 1, 0, 0);
    if (status == LUA_OK) {
        result.ok = true;
        result.value = request.resultUnsupported ? Value{true} : std::move(request.result);
    } else if (status == LUA_ERRMEM) {
        result.error =
            label + ": out of script memory (limit " + std::to_string(limits_.memoryLimit) + " bytes)";
    } else {
        std::string text = ErrorText(L_, -1);
        // Messages from inside the chunk already start with its name.
        result.error = text.rfind(label, 0) == 0 ? text : label + ": " + text;
    }
    lua_settop(L_, 0);
    // Instructions outside a run (finalizers started by a later allocation)
    // have no budget left.
    budget_ = 0;
    used_ = 1;
    aborted_ = false;
    // Give back what the run left behind.
    lua_gc(L_, LUA_GCCOLLECT);
    running_.clear();
    return result;
}

ScriptResult LuaSandbox::Run(std::string_view code, std::string_view name) {
    return Execute(code, name);
}

ScriptResult LuaSandbox::Evaluate(std::string_view expression, std::string_view name) {
    std::string code = "return (";
    code.append(expression);
    code.append("\n)");
    return Execute(code, name);
}

bool LuaSandbox::IsTrue(std::string_view expression, std::string_view name) {
    ScriptResult r = Evaluate(expression, name);
    if (!r.ok) {
        Log::Error("Condition failed: " + r.error);
        return false;
    }
    return IsTruthy(r.value);
}

bool LuaSandbox::Check(std::string_view code, std::string_view name, std::string* error) const {
    if (!broken_.empty()) {
        if (error) *error = broken_;
        return false;
    }
    std::string chunk = "=" + std::string(name);
    int status = luaL_loadbufferx(L_, code.data(), code.size(), chunk.c_str(), "t");
    bool ok = status == LUA_OK;
    if (!ok && error) *error = ErrorText(L_, -1);
    lua_pop(L_, 1);
    return ok;
}

bool LuaSandbox::CheckExpression(std::string_view expression, std::string_view name,
                                 std::string* error) const {
    std::string code = "return (";
    code.append(expression);
    code.append("\n)");
    return Check(code, name, error);
}

size_t LuaSandbox::SizeOf(const std::string& name) const {
    auto it = variables_.find(name);
    return it == variables_.end() ? 0 : name.size() + SizeOfValue(it->second);
}

Value LuaSandbox::GetVariable(std::string_view name) const {
    auto it = variables_.find(name);
    return it == variables_.end() ? Value{} : it->second;
}

void LuaSandbox::SetVariable(const std::string& name, Value value) {
    variablesSize_ -= SizeOf(name);
    if (IsNil(value)) {
        variables_.erase(name);
    } else {
        variablesSize_ += name.size() + SizeOfValue(value);
        variables_[name] = std::move(value);
    }
}

}  // namespace loom::dialogue
