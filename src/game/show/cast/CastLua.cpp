/*
 * Exposes the cast to Lua. Both functions reach the characters through the cast manager, and
 * registering on a null state does nothing.
 */
#include "game/show/cast/CastLua.h"

#include "game/show/cast/KChild.h"
#include "game/show/cast/KChildManager.h"
#include "platform/Log.h"
#include "ui/LuaBinding.h"

namespace {

int32_t LoadCast()
{
    Quillory::KChildManager* cast = Quillory::KChildManager::Instance();
    int32_t shown = 0;
    for (size_t i = 0; i < cast->GetClassmateCount(); ++i)
        shown += cast->GetChild(int32_t(i))->GetMeshFrame() != nullptr;
    if (cast->GetHost() && cast->GetHost()->GetMeshFrame())
        ++shown;
    return shown;
}

bool PlayCastAnimation(int32_t who, const TString& name)
{
    Quillory::KChild* child = Quillory::KChildManager::Instance()->GetChild(who);
    if (!child) {
        WriteLog("PlayCastAnimation: no character %d", who);
        return false;
    }
    // True when an animation event was made, at priority 0.
    return child->PlayAnim(name, 0) != nullptr;
}

} // namespace

void RegisterCastLua(lua_State* L)
{
    if (!L)
        return;
    LuaBind<&LoadCast>(L, "LoadCast");
    LuaBind<&PlayCastAnimation>(L, "PlayCastAnimation");
}
