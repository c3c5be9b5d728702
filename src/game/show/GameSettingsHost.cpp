/*
 * Gives settings code the running application's display, sound manager, window manager and string
 * table, looked up through TApplication::Current() on every call. With no application, the display
 * calls do nothing or return false. The sound and window managers then fall back to their global
 * getters, and GetString returns the label itself.
 */
#include "game/show/GameSettingsHost.h"

#include "app/Application.h"
#include "platform/StringTable.h"
#include "sound/SoundManager.h"
#include "ui/WindowManager.h"

void GameSettingsHost::CreateDisplay(int32_t width, int32_t height, bool fullScreen)
{
    if (TApplication* app = TApplication::Current())
        app->CreateDisplay(width, height, fullScreen);
}

bool GameSettingsHost::IsFullScreen()
{
    TApplication* app = TApplication::Current();
    return app && app->IsFullScreen();
}

bool GameSettingsHost::SetFullScreen(bool fullScreen)
{
    TApplication* app = TApplication::Current();
    return app && app->SetFullScreen(fullScreen);
}

TSoundManager* GameSettingsHost::GetSoundManager()
{
    TApplication* app = TApplication::Current();
    TSoundManager* sound = app ? app->GetSoundManager() : nullptr;
    // An application without its own sound manager still gets the global one, so the result is
    // null only when both are null.
    return sound ? sound : TSoundManager::Current();
}

TWindowManager* GameSettingsHost::GetWindowManager()
{
    TApplication* app = TApplication::Current();
    TWindowManager* windows = app ? app->GetWindowManager() : nullptr;
    return windows ? windows : ::GetWindowManager();
}

TString GameSettingsHost::GetString(const TString& label)
{
    TApplication* app = TApplication::Current();
    TStringTable* strings = app ? app->GetStringTable() : nullptr;
    TString text;
    // The five empty strings fill the lookup's remaining parameters. Without a table, the label
    // comes back untranslated.
    if (strings)
        strings->GetString(text, label, TString(), TString(), TString(), TString(), TString());
    else
        text = label;
    return text;
}
