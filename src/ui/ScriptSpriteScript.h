#pragma once
#include <memory>

#include "render/SpriteScript.h"

class TScript;
class TTaskList;

// A script task attached to an animated sprite as its starting or animating
// script. The script stays owned by the task list it runs on; once the
// sprite takes it off that list, this object owns it and deletes it with
// itself (the sprite then owns this object). Main thread only.
class TScriptSpriteScript : public TSpriteScript {
public:
    TScriptSpriteScript(TScript* script, TTaskList* tasks);
    ~TScriptSpriteScript() override;

    // On starter's Lua thread: the global "_G" of this script's thread
    // (its coroutine, else its state) is stored there as "_tempGlobalEnv",
    // "setfenv" is called with 0 and that table, and "_tempGlobalEnv" is
    // cleared. Logged and skipped when starter is no script of this kind,
    // has no coroutine, or lives in another Lua state.
    void HandGlobalsTo(TSpriteScript& starter) override;
    bool LeaveTaskList() override;
    void Suspend() override;

    TScript* GetScript() const { return mScript; }

private:
    TScript* mScript;
    TTaskList* mTasks;
    std::unique_ptr<TScript> mOwned; // set once off the task list
};
