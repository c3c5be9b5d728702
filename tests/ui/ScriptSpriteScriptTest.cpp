// Script tasks attached to an animated sprite, on a real Lua state: when the
// sprite goes, the animating script's globals become those of the starting
// script's thread, and the animating script leaves the task list, owned and
// then deleted by the sprite.
#include <memory>
#include <string>

#include "platform/TaskList.h"
#include "render/AnimatedSprite.h"
#include "script/ScriptTestSupport.h"
#include "ui/ScriptSpriteScript.h"

namespace {

// The starter waits for ever; the animating script's coroutine runs in a
// global table of its own.
const char kStarter[] = "return function() while true do coroutine.yield() end end";
const char kAnimating[] = R"(
return function()
  local env = {mine = 'animating', setfenv = setfenv}
  env._G = env
  setfenv(0, env)
  while true do coroutine.yield() end
end)";

// Keeps the shared state open: the starter closes it.
class SharedState : public TScriptStateOwner {};

class ScriptSpriteScriptTest : public ScriptFixture {
protected:
    static void Start(TScript& script, const char* code)
    {
        lua_State* L = script.GetState();
        ASSERT_EQ(luaL_loadstring(L, code), 0);
        ASSERT_EQ(script.RunFunction(0, 1), 0);
        lua_pop(L, 1);
        ASSERT_TRUE(script.IsWaiting());
    }
    // A global of the thread as text ("nil" when unset).
    static std::string Global(lua_State* L, const char* name)
    {
        lua_getglobal(L, name);
        std::string text = lua_isnil(L, -1) ? "nil" : lua_typename(L, lua_type(L, -1));
        if (lua_type(L, -1) == LUA_TSTRING)
            text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
};

TEST_F(ScriptSpriteScriptTest, TheSpriteHandsTheAnimatingGlobalsToTheStarterAndRetiresTheAnimatingScript)
{
    TScript starter;
    Start(starter, kStarter);
    auto* animating = new TScript(starter.GetState(), std::make_unique<SharedState>());
    Start(*animating, kAnimating);
    TTaskList tasks;
    tasks.Add(animating);

    TScriptSpriteScript starting(&starter, &tasks);
    TAnimatedSpriteRef sprite = TAnimatedSprite::Create(0);
    sprite->SetStartingScript(&starting);
    sprite->SetAnimatingScript(new TScriptSpriteScript(animating, &tasks));
    lua_State* thread = starter.GetThread();
    ASSERT_EQ(Global(thread, "mine"), "nil");

    sprite.reset();
    // The starting thread now reads the animating script's globals; the
    // temporary name is gone from both tables.
    EXPECT_EQ(Global(thread, "mine"), "animating");
    EXPECT_EQ(Global(thread, "_tempGlobalEnv"), "nil");
    EXPECT_EQ(Global(starter.GetState(), "_tempGlobalEnv"), "nil");
    EXPECT_EQ(Global(starter.GetState(), "mine"), "nil");
    // The animating script left the list (and went with the sprite); the
    // starter, never listed, is untouched and still waits.
    EXPECT_EQ(tasks.GetCount(), 0u);
    EXPECT_TRUE(starter.IsWaiting());
    EXPECT_FALSE(mLog.Has("Animated sprite")) << mLog.Text();
}

TEST_F(ScriptSpriteScriptTest, ScriptsOfAnotherStateOrWithoutAThreadKeepTheirGlobals)
{
    TScript starter;
    Start(starter, kStarter);
    TScript stranger; // a Lua state of its own
    Start(stranger, kAnimating);
    TScript idle; // no coroutine
    TTaskList tasks;

    TScriptSpriteScript starting(&starter, &tasks);
    TScriptSpriteScript strange(&stranger, &tasks);
    TScriptSpriteScript idler(&idle, &tasks);
    strange.HandGlobalsTo(starting);
    strange.HandGlobalsTo(idler);
    EXPECT_EQ(Global(starter.GetThread(), "mine"), "nil");
    EXPECT_EQ(mLog.Count("globals are not handed back"), 2);

    // Not listed: not taken, and not owned.
    EXPECT_FALSE(strange.LeaveTaskList());
    strange.Suspend();
    EXPECT_EQ(stranger.GetWakeTime(), TAnimTask::kNever);
}

} // namespace
