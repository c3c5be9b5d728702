// Script tasks: coroutine bodies, deferred calls into a waiting script,
// errors on every path, and the compiled-chunk cache.
#include <cstring>
#include <memory>
#include <string>

#include "platform/Task.h"
#include "script/LuaRequire.h"
#include "script/ScriptCode.h"
#include "script/ScriptTestSupport.h"

namespace {

// A body that waits for (message, command) pairs and runs each command, as
// the window script's message loop does.
const char kCommandLoop[] = R"(
return function()
  loops = 0
  while true do
    loops = loops + 1
    local message, command = coroutine.yield()
    if command then command() end
  end
end
)";

// Takes deferred calls as the window script does: resumes the waiting
// coroutine with a nil message and the closure as its command.
class TCommandScript : public TScript {
protected:
    // Reached with the deferred closure on top of the main stack. Pushing nil and moving it below
    // the closure leaves the pair nil and closure, which the waiting loop's coroutine.yield
    // receives as message and command. The call is taken only when that resume returns 0.
    bool TakeDeferredCall() override
    {
        lua_pushnil(GetState());
        lua_insert(GetState(), -2);
        return Resume(2) == 0;
    }
};

using ScriptTest = ScriptFixture;

// RunFile runs the chunk, which sets ticks to 0 and returns a function. That function is started
// as a coroutine and resumed once, so it has already counted its first tick and yielded before
// RunFile returns.
TEST_F(ScriptTest, ChunkReturningAFunctionKeepsRunningAsACoroutine)
{
    AddFile("scripts/ticker.lua", R"(
        ticks = 0
        return function()
          for i = 1, 3 do
            ticks = ticks + 1
            coroutine.yield()
          end
          finished = true
        end)");
    TScript script;
    // A fresh script has no body, so it is never due.
    EXPECT_EQ(script.GetWakeTime(), TAnimTask::kNever);
    ASSERT_TRUE(script.RunFile("scripts/ticker.lua"));

    // The body ran to its first yield and waits; the task is due at once.
    EXPECT_EQ(Eval(script, "return ticks"), "1");
    EXPECT_TRUE(script.IsWaiting());
    EXPECT_NE(script.GetThread(), nullptr);
    // A waiting body makes the task ready even on an idle pass.
    EXPECT_TRUE(script.IsReady(kPassIdle));

    // Each run of the task resumes it once and keeps it scheduled.
    EXPECT_TRUE(script.Run());
    EXPECT_EQ(Eval(script, "return ticks"), "2");
    // Three passes through the loop need three yields. Two Run calls after the start reach ticks
    // 3, and the body is still parked at its last yield.
    EXPECT_TRUE(script.Run());
    EXPECT_EQ(Eval(script, "return ticks"), "3");
    EXPECT_NE(script.GetWakeTime(), TAnimTask::kNever);

    // The body ends: the thread is let go and the task suspended, still
    // reporting true so it stays in its list.
    EXPECT_TRUE(script.Run());
    EXPECT_EQ(Eval(script, "return finished"), "true");
    EXPECT_FALSE(script.IsWaiting());
    EXPECT_EQ(script.GetThread(), nullptr);
    EXPECT_EQ(script.GetWakeTime(), TAnimTask::kNever);
    // A suspended task keeps returning true from Run. The resume log stays empty because no resume
    // failed.
    EXPECT_TRUE(script.Run());
    EXPECT_FALSE(mLog.Has("lua_resume"));
}

TEST_F(ScriptTest, ChunkReturningNothingJustRuns)
{
    // Neither chunk returns a function, so no coroutine is started. ran is 1 because plain.lua is
    // run once.
    AddFile("scripts/plain.lua", "ran = (ran or 0) + 1");
    AddFile("scripts/value.lua", "return 42");
    TScript script;
    EXPECT_TRUE(script.RunFile("scripts/plain.lua"));
    EXPECT_TRUE(script.RunFile("scripts/value.lua"));
    EXPECT_EQ(Eval(script, "return ran"), "1");
    EXPECT_FALSE(script.IsWaiting());
    EXPECT_EQ(script.GetThread(), nullptr);
    EXPECT_EQ(script.GetWakeTime(), TAnimTask::kNever);
    // The chunk's return value, 42 here, is not left on the main stack.
    EXPECT_EQ(lua_gettop(script.GetState()), 0);
}

TEST_F(ScriptTest, CachedChunkIsNotCompiledAgainWhileItLives)
{
    // AddFile returns the stored text by reference, so changing it later changes what a new
    // compile reads.
    std::string& text = AddFile("scripts/version.lua", "version = 1");
    TScript script;
    std::shared_ptr<TScriptCode> held = TScriptCode::Load("scripts/version.lua", GetScriptSearchPath(), nullptr);
    ASSERT_TRUE(held);
    EXPECT_STREQ(held->GetClassName(), "TScriptCode");
    EXPECT_TRUE(held->IsKindOf(TAsset::ClassId));
    // A second load by the same name returns the same object while a shared_ptr to it lives, even
    // with an empty search path.
    EXPECT_EQ(TScriptCode::Load("scripts/version.lua", TString(), nullptr), held);

    // The file changes; the held chunk is what runs.
    text[text.size() - 1] = '2';
    ASSERT_TRUE(script.RunFile("scripts/version.lua"));
    // version is still 1, so RunFile used the cached chunk and did not read the edited text.
    EXPECT_EQ(Eval(script, "return version"), "1");

    // Once nobody holds it, the file is compiled again.
    held.reset();
    ASSERT_TRUE(script.RunFile("scripts/version.lua"));
    EXPECT_EQ(Eval(script, "return version"), "2");
}

TEST_F(ScriptTest, FailedCompileIsReportedAndNotCached)
{
    std::string& text = AddFile("scripts/broken.lua", "x = = 1");
    TString error;
    EXPECT_FALSE(TScriptCode::Load("scripts/broken.lua", TString(), &error));
    EXPECT_NE(std::string(error.c_str()).find("scripts/broken.lua:1:"), std::string::npos) << error.c_str();
    // An empty name also fails.
    EXPECT_FALSE(TScriptCode::Load("", TString(), &error));

    text = "x = 5.0";  // same length: the memory file still spans it
    // Loading under the broken name now compiles the new text, so the earlier failure was not kept
    // in the cache.
    std::shared_ptr<TScriptCode> fixed = TScriptCode::Load("scripts/broken.lua", TString(), nullptr);
    ASSERT_TRUE(fixed);
    EXPECT_GT(fixed->GetSize(), 0u);
    // The bytes are a compiled Lua binary chunk, which starts with the escape character.
    EXPECT_EQ(fixed->GetBytes()[0], '\033');
}

TEST_F(ScriptTest, CallToAWaitingScriptRunsInsideTheCoroutineWithSixArguments)
{
    AddFile("scripts/loop.lua", kCommandLoop);
    // TCommandScript takes the deferred call and feeds it to kCommandLoop as a command.
    TCommandScript script;
    ASSERT_TRUE(script.RunFile("scripts/loop.lua"));
    ASSERT_TRUE(script.IsWaiting());
    lua_State* L = script.GetState();
    ASSERT_EQ(Eval(script, R"(
        function Record(...)
          got = {...}
          count = select('#', ...)
          inside = coroutine.running() ~= nil
        end)"), "nil");

    lua_getglobal(L, "Record");
    for (int i = 1; i <= 7; ++i)
        lua_pushnumber(L, i);
    // Seven arguments are pushed with one result asked for. The call is deferred into the waiting
    // coroutine, and only the first six arguments reach Record, so count is 6.
    EXPECT_EQ(script.RunFunction(7, 1), 0);
    EXPECT_EQ(lua_gettop(L), 1);  // the one result asked for: nil
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);

    EXPECT_EQ(Eval(script, "return inside"), "true");
    EXPECT_EQ(Eval(script, "return table.concat(got, ',')"), "1,2,3,4,5,6");
    EXPECT_EQ(Eval(script, "return count"), "6");
    // loops is 2 because the loop was resumed once with nil and the command, ran it, went round
    // again and yielded.
    EXPECT_EQ(Eval(script, "return loops"), "2");
    EXPECT_TRUE(script.IsWaiting());
}

TEST_F(ScriptTest, DeclinedDeferredCallRunsAtOnceOnTheMainState)
{
    AddFile("scripts/loop.lua", kCommandLoop);
    TScript script;
    ASSERT_TRUE(script.RunFile("scripts/loop.lua"));
    lua_State* L = script.GetState();
    Eval(script, "function Record(...) got = {...} inside = coroutine.running() ~= nil end");
    lua_getglobal(L, "Record");
    for (int i = 1; i <= 7; ++i)
        lua_pushnumber(L, i);
    // Plain TScript does not take the call, so Record runs on the main state: inside is false and
    // loops stays 1. It still receives only six of the seven arguments.
    EXPECT_EQ(script.RunFunction(7, 0), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(Eval(script, "return table.concat(got, ',')"), "1,2,3,4,5,6");
    EXPECT_EQ(Eval(script, "return inside"), "false");
    EXPECT_EQ(Eval(script, "return loops"), "1");

    // Two results are never deferred: the call is direct and keeps all
    // its arguments.
    Eval(script, "function Pair(...) return select('#', ...), coroutine.running() ~= nil end");
    lua_getglobal(L, "Pair");
    for (int i = 1; i <= 7; ++i)
        lua_pushnumber(L, i);
    // With two results the call goes straight to the function. Pair sees all 7 arguments and
    // reports that it is not inside a coroutine.
    ASSERT_EQ(script.RunFunction(7, 2), 0);
    EXPECT_EQ(lua_tonumber(L, -2), 7);
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 2);
}

TEST_F(ScriptTest, DeferredCallCanItselfWait)
{
    // A command that waits (as a modal loop does) suspends the coroutine
    // in the middle of the command; later runs of the task finish it.
    AddFile("scripts/loop.lua", kCommandLoop);
    TCommandScript script;
    ASSERT_TRUE(script.RunFile("scripts/loop.lua"));
    lua_State* L = script.GetState();
    // Modal yields between its two assignments to step. That yield suspends the whole command loop
    // in the middle of the command.
    Eval(script, "function Modal(name) step = name .. ' open' coroutine.yield() step = name .. ' closed' end");
    lua_getglobal(L, "Modal");
    lua_pushstring(L, "options");
    // RunFunction returns 0 even though the command has not finished.
    ASSERT_EQ(script.RunFunction(1, 0), 0);
    EXPECT_EQ(Eval(script, "return step"), "options open");
    EXPECT_TRUE(script.IsWaiting());
    // loops is still 1 because the loop has not got back to its own yield.
    EXPECT_EQ(Eval(script, "return loops"), "1");

    // This resume finishes Modal. The loop then counts a second pass and parks again.
    EXPECT_TRUE(script.Run());
    EXPECT_EQ(Eval(script, "return step"), "options closed");
    EXPECT_EQ(Eval(script, "return loops"), "2");
    EXPECT_TRUE(script.IsWaiting());
}

TEST_F(ScriptTest, FailingCallWithSeveralResultsLogsTheHint)
{
    TScript script;
    lua_State* L = script.GetState();
    Eval(script, "function Fail() error('boom') end");
    const struct {
        int results;
        bool hint;
    } cases[] = {{2, true}, {3, true}, {1, false}, {0, false}, {LUA_MULTRET, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.results);
        mLog.Restart();
        lua_getglobal(L, "Fail");
        // Every case fails with LUA_ERRRUN and leaves the error text as the top stack value,
        // whatever number of results was asked for.
        EXPECT_EQ(script.RunFunction(0, c.results), LUA_ERRRUN);
        // The handler logged the error and handed its text on.
        EXPECT_STREQ(lua_tostring(L, -1), "[string \"function Fail() error('boom') end\"]:1: boom");
        lua_settop(L, 0);
        // The error is logged exactly once per call.
        EXPECT_EQ(mLog.Count("Lua error: [string \"function Fail() error('boom') end\"]:1: boom"), 1);
        std::string hint = "TScript::RunFunction failure. Too many return results? (" + std::to_string(c.results) +
                           ", FAILURE CODE 2)";
        EXPECT_EQ(mLog.Has(hint), c.hint);
    }
    // No function at all.
    EXPECT_EQ(script.RunFunction(0, 0), LUA_ERRRUN);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptTest, ErrorInsideTheCoroutineDoesNotStopLaterOnes)
{
    AddFile("scripts/fails.lua", "return function() coroutine.yield() error('inside') end");
    AddFile("scripts/fails-at-once.lua", "return function() error('at once') end");
    AddFile("scripts/next.lua", "return function() started = true coroutine.yield() resumed = true end");
    TScript script;

    ASSERT_TRUE(script.RunFile("scripts/fails.lua"));
    EXPECT_TRUE(script.IsWaiting());
    // The first Run resumes the body past its yield into the error. The error is logged with
    // "ERROR" and also kept as the last error.
    EXPECT_TRUE(script.Run());
    EXPECT_TRUE(mLog.Has("lua_resume ERROR: scripts/fails.lua:1: inside"));
    EXPECT_EQ(script.GetLastError(), "scripts/fails.lua:1: inside");
    // After the failure the thread is released and the task is no longer scheduled.
    EXPECT_FALSE(script.IsWaiting());
    EXPECT_EQ(script.GetThread(), nullptr);
    EXPECT_EQ(script.GetWakeTime(), TAnimTask::kNever);

    // A body failing at its first resume logs the starter's line.
    EXPECT_TRUE(script.RunFile("scripts/fails-at-once.lua"));
    EXPECT_TRUE(mLog.Has("lua_resume error: scripts/fails-at-once.lua:1: at once"));
    EXPECT_EQ(script.GetLastError(), "scripts/fails-at-once.lua:1: at once");
    EXPECT_EQ(script.GetThread(), nullptr);

    // A later body starts and is resumed as usual.
    ASSERT_TRUE(script.RunFile("scripts/next.lua"));
    // A later RunFile that succeeds clears the last error.
    EXPECT_EQ(script.GetLastError(), "");
    EXPECT_EQ(Eval(script, "return started"), "true");
    EXPECT_TRUE(script.IsWaiting());
    EXPECT_TRUE(script.Run());
    EXPECT_EQ(Eval(script, "return resumed"), "true");
}

// RunFile(name) for scripts.
int RunScriptFile(lua_State* L)
{
    TScript* script = TScript::FromState(L);
    lua_pushboolean(L, script && script->RunFile(luaL_checkstring(L, 1)));
    return 1;
}

TEST_F(ScriptTest, SecondBodyWhileOneIsAliveIsRefused)
{
    // The running body runs a file whose chunk returns another body.
    AddFile("scripts/first.lua", R"(
        return function()
          ran = RunScriptFile('scripts/second.lua')
          while true do first = (first or 0) + 1 coroutine.yield() end
        end)");
    AddFile("scripts/second.lua", "return function() second = true end");
    TScript script;
    lua_register(script.GetState(), "RunScriptFile", RunScriptFile);
    // first.lua's body calls RunScriptFile while it is running. second.lua's chunk runs and
    // returns a function, but starting it is refused: the refusal is logged once, RunScriptFile
    // still yields true, and second is never set.
    ASSERT_TRUE(script.RunFile("scripts/first.lua"));
    EXPECT_EQ(Eval(script, "return ran"), "true");
    EXPECT_EQ(mLog.Count("lua_resume error: cannot resume non-suspended coroutine"), 1);
    EXPECT_EQ(Eval(script, "return second"), "nil");

    // The first body goes on.
    EXPECT_TRUE(script.IsWaiting());
    EXPECT_TRUE(script.Run());
    // first is 2: one pass at the start and one from this Run.
    EXPECT_EQ(Eval(script, "return first"), "2");
}

TEST_F(ScriptTest, ResumeFromInsideTheRunningBodyIsRefused)
{
    TScript script;
    lua_State* L = script.GetState();
    lua_pushlightuserdata(L, &script);
    // The closure keeps the script's address as its only upvalue and calls Resume on that script
    // from inside the running body.
    lua_pushcclosure(
        L,
        [](lua_State* T) -> int {
            auto* s = static_cast<TScript*>(lua_touserdata(T, lua_upvalueindex(1)));
            // The resume argument goes on the main state, not on the coroutine's state T.
            lua_pushstring(s->GetState(), "ignored");
            lua_pushinteger(T, s->Resume(1));
            return 1;
        },
        1);
    lua_setglobal(L, "ResumeSelf");
    // DoLuaString starts the returned function, and it calls ResumeSelf on its first resume.
    ASSERT_EQ(script.DoLuaString("return function() local a, b = 'kept', ResumeSelf() status = a .. ' ' .. b end"),
              0);
    // The nested Resume is refused with code 2, and the body goes on with a still holding 'kept'.
    EXPECT_EQ(Eval(script, "return status"), "kept 2");
    EXPECT_TRUE(mLog.Has("lua_resume ERROR: cannot resume non-suspended coroutine"));
    // The refused resume's argument is not left on the main stack.
    EXPECT_EQ(lua_gettop(L), 0);
    // Nothing to resume any more.
    EXPECT_EQ(script.Resume(0), LUA_ERRRUN);
    EXPECT_TRUE(mLog.Has("lua_resume ERROR: cannot resume dead coroutine"));
}

TEST_F(ScriptTest, ScriptFileErrorsNameFileAndLine)
{
    const struct {
        const char* name;
        const char* text;
        const char* logged;
    } cases[] = {
        {"scripts/syntax.lua", "local a = 1\nlocal b = = 2\n", "Lua error: scripts/syntax.lua:2: unexpected symbol near `='"},
        {"scripts/runtime.lua", "local t = nil\n\nreturn t.field\n", "Lua error: scripts/runtime.lua:3: attempt to index local `t' (a nil value)"},
        {"scripts/deep.lua", "local function down(n) return 1 + down(n + 1) end\nreturn down(1)\n", "Lua error: scripts/deep.lua:1: stack overflow"},
        {"scripts/deepbody.lua", "local function down(n) return 1 + down(n + 1) end\nreturn function() down(1) end\n", "lua_resume error: scripts/deepbody.lua:1: stack overflow"},
    };
    TScript script;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddFile(c.name, c.text);
        mLog.Restart();
        script.RunFile(c.name);
        EXPECT_TRUE(mLog.Has(c.logged)) << mLog.Text();
        // The last error is the logged text without its prefix.
        EXPECT_NE(std::string(c.logged).find(script.GetLastError().c_str()), std::string::npos)
            << script.GetLastError().c_str();
        EXPECT_FALSE(script.GetLastError().IsEmpty());
        // A failure leaves nothing on the main stack.
        EXPECT_EQ(lua_gettop(script.GetState()), 0);
    }
    // Errors in the chunk itself make RunFile return false. The runtime failure is also logged
    // with its status code.
    EXPECT_FALSE(script.RunFile("scripts/syntax.lua"));
    EXPECT_FALSE(script.RunFile("scripts/runtime.lua"));
    EXPECT_TRUE(mLog.Has("Failed to run script scripts/runtime.lua: 2"));

    // An empty name fails quietly; a file that is not there is a script
    // error like the others.
    mLog.Restart();
    // An empty name returns false before anything is logged.
    EXPECT_FALSE(script.RunFile(""));
    EXPECT_EQ(mLog.Text(), "");
    EXPECT_FALSE(script.RunFile("scripts/absent.lua"));
    EXPECT_TRUE(mLog.Has("Lua error: cannot open scripts/absent.lua")) << mLog.Text();
    EXPECT_EQ(script.GetLastError(), "cannot open scripts/absent.lua");

    // The state goes on.
    AddFile("scripts/good.lua", "good = true");
    EXPECT_TRUE(script.RunFile("scripts/good.lua"));
    EXPECT_EQ(Eval(script, "return good"), "true");
}

TEST_F(ScriptTest, DoLuaStringReportsParsingAndRunningErrors)
{
    TScript script;
    lua_State* L = script.GetState();
    Eval(script, "function LuaErrorMessage(m) reported = m end");
    // This value sits under whatever DoLuaString does, and the stack must come back to exactly one
    // entry.
    lua_pushstring(L, "below");  // left alone

    const struct {
        const char* code;
        const char* message;
    } cases[] = {
        {"x = = 1", "Lua Error: [string \"x = = 1\"]:1: unexpected symbol near `='\n\twhen parsing"},
        {"error('late')", "Lua Error: [string \"error('late')\"]:1: late\n\twhen running"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        mLog.Restart();
        // On failure, DoLuaString passes the message to the script's LuaErrorMessage. The message
        // says whether the failure came while parsing or while running, and it is logged with the
        // code appended.
        EXPECT_NE(script.DoLuaString(c.code), 0);
        EXPECT_EQ(Eval(script, "return reported"), c.message);
        EXPECT_TRUE(mLog.Has(std::string("DoLuaString ") + c.message + " " + c.code)) << mLog.Text();
        EXPECT_EQ(lua_gettop(L), 1);
    }

    // A length cuts the text; success returns 0.
    EXPECT_EQ(script.DoLuaString("value = 7 garbage", 9), 0);
    EXPECT_EQ(Eval(script, "return value"), "7");

    // A failing LuaErrorMessage is logged, not raised.
    Eval(script, "function LuaErrorMessage(m) error('handler broke') end");
    EXPECT_NE(script.DoLuaString("error('again')"), 0);
    EXPECT_TRUE(mLog.Has("handler broke"));
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
}

TEST_F(ScriptTest, DoLuaStringStartsAReturnedFunction)
{
    TScript script;
    // A returned function is started as a coroutine, just as RunFile does, and the main stack is
    // left empty.
    EXPECT_EQ(script.DoLuaString("return function() phase = 1 coroutine.yield() phase = 2 end"), 0);
    EXPECT_TRUE(script.IsWaiting());
    EXPECT_EQ(lua_gettop(script.GetState()), 0);
    EXPECT_TRUE(script.Run());
    EXPECT_EQ(Eval(script, "return phase"), "2");
}

TEST_F(ScriptTest, StateIsSetUpForScripts)
{
    TScript script;
    lua_State* L = script.GetState();
    // The state maps back to its script, and the _SCRIPT global holds the script's address as
    // userdata.
    EXPECT_EQ(TScript::FromState(L), &script);
    lua_getglobal(L, "_SCRIPT");
    EXPECT_EQ(lua_touserdata(L, -1), static_cast<void*>(&script));
    lua_pop(L, 1);

    const struct {
        const char* code;
        const char* result;
    } cases[] = {
        {"return type(coroutine.create)", "function"},
        {"return ('x'):rep(2) .. string.lualex('\\\\65')", "xxA"},
        {"return table.concat({1, 2}, '-')", "1-2"},
        {"return type(require) .. ' ' .. type(_LOADED)", "function table"},
        {"return math", "nil"},
        {"return io", "nil"},
        {"return select('#', DebugOut('any text'))", "0"},
        {"return select('#', DebugOut())", "0"},
        {"return _ALERT('from a script')", "from a script"},
    };
    // The base, string, table and coroutine libraries and require are present, and math and io are
    // absent. DebugOut returns nothing, and _ALERT returns its message and logs it as a Lua error.
    for (const auto& c : cases)
        EXPECT_EQ(Eval(script, c.code), c.result) << c.code;
    EXPECT_TRUE(mLog.Has("Lua error: from a script"));
}

TEST_F(ScriptTest, DumpTableWritesNestedTablesToDebugOut)
{
    TScript script;
    // DumpTable writes through the global DebugOut, so replacing that global with a Lua function
    // captures the text.
    Eval(script, "function DebugOut(s) dumped = s end");
    Eval(script, "DumpTable({name = 'quiz'})");
    EXPECT_EQ(Eval(script, "return dumped"), "Dump Table: \n  name -> quiz\n\n");
    Eval(script, "DumpTable({inner = {1}})");
    // A nested table opens a brace, lists its entries two spaces deeper, and closes at the outer
    // indent.
    EXPECT_EQ(Eval(script, "return dumped"), "Dump Table: \n  inner -> {\n    1 -> 1\n\n  }\n");

    // A table that holds itself stops past indent 10.
    Eval(script, "local t = {} t.self = t DumpTable(t)");
    std::string dumped = Eval(script, "return dumped");
    EXPECT_NE(dumped.find(std::string(12, ' ') + "self -> ...\n"), std::string::npos) << dumped;
    EXPECT_EQ(dumped.find(std::string(14, ' ') + "self"), std::string::npos) << dumped;
}

// A native function that takes a table argument as an auto-released handle,
// calls back into the script, and reads the handle afterwards.
int ReadAfterCallback(lua_State* L)
{
    // The handle comes from argument 1 on the calling state. It is used only after the nested call
    // below has finished.
    TLuaTable* table = TLuaTable::FromStack(L, 1);
    TScript* script = TScript::FromState(L);
    if (!table || !script)
        return 0;
    // Callback is called on the script's main state, and it forces a full garbage collection while
    // the handle is still held.
    lua_State* M = script->GetState();
    lua_getglobal(M, "Callback");
    script->RunFunction(0, 0);
    // "gone" is the default GetString returns when index 1 cannot be read. The test expects
    // "kept", so the table survived the collection.
    LuaPushString(L, table->GetString(1, "gone"));
    return 1;
}

TEST_F(ScriptTest, HandlesOfANativeCallOutliveNestedCalls)
{
    TScript script;
    lua_State* L = script.GetState();
    lua_register(L, "ReadAfterCallback", ReadAfterCallback);
    Eval(script, "function Callback() collectgarbage('collect') end");
    EXPECT_EQ(Eval(script, "return ReadAfterCallback({'kept'})"), "kept");
    // The handle is still counted after the native call returns.
    EXPECT_EQ(script.GetAutoReleaseCount(), 1u);

    // The next outermost call lets it go.
    lua_getglobal(L, "Callback");
    // A new outermost RunFunction releases the handles left by the earlier call.
    EXPECT_EQ(script.RunFunction(0, 0), 0);
    EXPECT_EQ(script.GetAutoReleaseCount(), 0u);
}

class CountingOwner : public TScriptStateOwner {
public:
    // Keeps a reference, so the counter must outlive the owner.
    explicit CountingOwner(int& deleted) : mDeleted(deleted) {}
    ~CountingOwner() override { ++mDeleted; }

private:
    int& mDeleted;
};

TEST_F(ScriptTest, OwnedStateOutlivesTheScript)
{
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    int deleted = 0;
    {
        // The script is built on an outside state and takes ownership of the owner object.
        TScript script(L, std::make_unique<CountingOwner>(deleted));
        EXPECT_EQ(script.GetState(), L);
        ASSERT_EQ(script.DoLuaString("return function() coroutine.yield() end"), 0);
        EXPECT_TRUE(script.IsWaiting());
    }
    // Destroying the script deletes the owner once but leaves the state open.
    EXPECT_EQ(deleted, 1);
    // The state is open, no longer names the script and holds no thread.
    EXPECT_EQ(TScript::FromState(L), nullptr);
    lua_getglobal(L, "_SCRIPT");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    // After the script is gone, a full collection and a new chunk both run on the state, and
    // DumpTable is still defined. The test closes the state itself.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(luaL_dostring(L, "return DumpTable ~= nil"), 0);
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_close(L);
}

} // namespace
