/*
 * Wraps a script task as a sprite script: it can copy its Lua globals table into another script's
 * coroutine as that coroutine's environment, take ownership of its script once the script leaves
 * its task list, and pass suspension on to the script. Copying globals works only between threads
 * of one Lua state, which is checked by comparing the registry pointers of the two threads.
 */
#include "ui/ScriptSpriteScript.h"

#include "platform/Log.h"
#include "platform/TaskList.h"
#include "script/Script.h"

namespace {

constexpr const char* kTempName = "_tempGlobalEnv";

// The registry identifies the Lua state a thread belongs to.
const void* Universe(lua_State* L)
{
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    const void* registry = lua_topointer(L, -1);
    lua_pop(L, 1);
    return registry;
}

} // namespace

TScriptSpriteScript::TScriptSpriteScript(TScript* script, TTaskList* tasks) : mScript(script), mTasks(tasks)
{
}

TScriptSpriteScript::~TScriptSpriteScript() = default;

void TScriptSpriteScript::HandGlobalsTo(TSpriteScript& starter)
{
    auto* other = dynamic_cast<TScriptSpriteScript*>(&starter);
    lua_State* to = other && other->mScript ? other->mScript->GetThread() : nullptr;
    // The source falls back to the main state when the script has no coroutine, but the target
    // must have a coroutine of its own.
    lua_State* from = mScript ? (mScript->GetThread() ? mScript->GetThread() : mScript->GetState()) : nullptr;
    if (!to || !from || Universe(to) != Universe(from)) {
        WriteLog("Animated sprite: the starting script has no running thread in the animating script's "
                 "state; its globals are not handed back");
        return;
    }
    lua_getglobal(from, "_G");
    lua_xmove(from, to, 1);
    lua_pushvalue(to, LUA_GLOBALSINDEX); // the starter's own globals keep the temporary
    lua_pushvalue(to, -2);
    lua_setglobal(to, kTempName);
    lua_getglobal(to, "setfenv");
    lua_pushinteger(to, 0);
    lua_getglobal(to, kTempName);
    // setfenv is called through pcall on the target thread, with the table fetched by its
    // temporary global name; on failure the error message is left on the stack, so it is logged
    // and popped.
    if (lua_pcall(to, 2, 0, 0) != 0) {
        WriteLog("Animated sprite: setfenv failed: %s", lua_tostring(to, -1));
        lua_pop(to, 1);
    }
    // After the push, index -2 is the starter's old globals table pushed earlier, so the temporary
    // is removed from that table; the final pop drops it and the copied "_G".
    lua_pushnil(to);
    lua_setfield(to, -2, kTempName);
    lua_pop(to, 2);
}

bool TScriptSpriteScript::LeaveTaskList()
{
    if (!mScript || !mTasks || !mTasks->Remove(mScript))
        return false;
    // The task list no longer holds the script, so mOwned deletes it together with this object;
    // when removal fails, ownership stays with the list and false is returned.
    mOwned.reset(mScript);
    return true;
}

void TScriptSpriteScript::Suspend()
{
    if (mScript)
        mScript->Suspend();
}
