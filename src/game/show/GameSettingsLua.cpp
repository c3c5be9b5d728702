/*
 * Publishes twelve GameSettings member functions to a Lua state, each under its own name and bound
 * to this settings object, so scripts act on this instance.
 */
#include "game/show/GameSettings.h"

#include "ui/LuaBinding.h"

void GameSettings::RegisterLua(lua_State* L)
{
    // A null state publishes nothing rather than binding into it.
    if (!L)
        return;
    using S = GameSettings;
    LuaBind<&S::ToggleFullScreen>(L, "ToggleFullScreen", this);
    LuaBind<&S::ToggleSoundMute>(L, "ToggleSoundMute", this);
    LuaBind<&S::SetCurrentGameMode>(L, "SetCurrentGameMode", this);
    LuaBind<&S::GetNumUsers>(L, "GetNumUsers", this);
    LuaBind<&S::CreateNewUser>(L, "CreateNewUser", this);
    LuaBind<&S::SetCurrentUser>(L, "SetCurrentUser", this);
    LuaBind<&S::ChangeCurrentUserName>(L, "ChangeCurrentUserName", this);
    LuaBind<&S::DeleteUser>(L, "DeleteUser", this);
    LuaBind<&S::IsNameInUse>(L, "IsNameInUse", this);
    LuaBind<&S::QuitToMainMenu>(L, "QuitToMainMenu", this);
    LuaBind<&S::IsNameTaken>(L, "IsNameTaken", this);
    LuaBind<&S::CanSave>(L, "CanSave", this);
}
