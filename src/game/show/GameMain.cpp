#include "game/show/GameMain.h"

#include <unistd.h>

#include <string>

#include "app/Application.h"
#include "app/PlatformApp.h"
#include "game/show/GameLoop.h"
#include "game/show/GameSettings.h"
#include "game/show/GameSingletons.h"
#include "game/show/ShowController.h"
#include "game/show/ShowScriptLua.h"
#include "game/show/answer/QWindow.h"
#include "game/show/event/EventTrigger.h"
#include "game/base/MTRandom.h"
#include "game/base/event/ShowLinks.h"
#include "game/show/screens/ChoosePlayer.h"
#include "game/show/screens/Credits.h"
#include "game/show/screens/CustomTextEdit.h"
#include "game/show/screens/LoadingScreen.h"
#include "game/show/screens/MainMenu.h"
#include "game/show/screens/OptionMenu.h"
#include "game/show/states/ShowStates.h"
#include "game/show/vo/VOPlayer.h"
#include "game/show/vo/VOTable.h"
#include "game/stage/StageLua.h"
#include "game/stage/StageWindow.h"
#include "game/stage/TextureUpdater.h"
#include "game/stage/effects/Confetti.h"
#include "game/stage/anim/AnimManager.h"
#include "game/stage/anim/ShowAnimLua.h"
#include "platform/Log.h"
#include "platform/PlatformEvent.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "ui/ModalWindow.h"
#include "ui/Slider.h"
#include "ui/WindowManager.h"
#include "ui/WindowScript.h"

void RegisterGameWindowTypes(TWindowManager* windows)
{
    if (!windows)
        return;
    RegisterOptionMenu(windows);
    windows->RegisterWindowType(TString("Slider"), &TSlider::GetCreator);
    windows->RegisterWindowType(TString("Demo"), &KDemo::GetCreator);
    Quillory::RegisterLoadingScreen(windows);
    RegisterCreditsWindow(windows);
    RegisterMainMenu(windows);
    RegisterChoosePlayer(windows);
    // In place of the framework's own "TextEdit".
    RegisterCustomTextEdit(windows);
}

namespace {

// The show's random seed: how long the top modal screen has been up.
uint32_t TopModalTime()
{
    if (TWindowManager* manager = GetWindowManager())
        if (TModalWindow* top = manager->GetTopModal())
            return top->GetClock().GetTime();
    return 0;
}

// The voice-over table named by the string table; the player is made now so
// that the stage finds it when it opens and gives it the subtitles' parent.
void LoadVoiceOver(TStringTable* strings)
{
    TString file;
    if (strings && strings->GetString(file, TString("_VO_FILE")))
        KVO::VOTable::Instance()->Load(file);
    else
        WriteLog("GameMain: the string table names no voice-over table (\"_VO_FILE\")");
    KVO::VOPlayer::Instance();
}

constexpr const char* kMainScript = "scripts/mainloop.lua";

// The game cannot go on: it says why (standard error and the log) and
// ends with -1.
void Stop(TApplication* application, const TString& reason)
{
    if (TPlatformApp* app = application->GetPlatformApp())
        app->RequestExit(-1, reason.c_str());
}

// Where the assets are looked for, for a player who started the game in
// the wrong folder.
std::string AssetFolder()
{
    char folder[4096];
    return getcwd(folder, sizeof folder) ? std::string(folder) + "/assets" : std::string("assets");
}

// Every screen is the main script's: the game starts only when it runs
// and waits for the player.
bool StartMainScript(TApplication* application, TWindowScript* script)
{
    if (script && script->RunFile(TString(kMainScript)) && script->IsWaiting())
        return true;
    TString why = script ? script->GetLastError() : TString("there is no window script");
    if (why.IsEmpty())
        why = "it gives no function to run";
    Stop(application, StrFormat("cannot start: the main script %s does not run (%s; the assets are read from %s)",
                                kMainScript, why.c_str(), AssetFolder().c_str()));
    return false;
}

// The main script ended (an error in it, or its function returned): no
// screen answers the player any more.
void MainScriptEnded(TApplication* application, const TWindowScript& script)
{
    const TString& why = script.GetLastError();
    Stop(application, StrFormat("cannot go on: the main script %s has ended%s%s", kMainScript,
                                why.IsEmpty() ? "" : ": ", why.c_str()));
}

} // namespace

void GameMain(TApplication* application, const char* commandLine)
{
    (void)commandLine;
    if (!application)
        return;

    TString title;
    TStringTable* strings = application->GetStringTable();
    if (strings && strings->GetString(title, TString("windowtitle")))
        application->SetWindowTitle(title);
    else
        application->SetWindowTitle(GetConfig(TString("gamename")));

    // The settings come first: they open the display in the player's mode.
    GameSettings::Create()->ApplyStartup();
    // After a display restore the studio screens get their pictures back.
    application->AddRestoreTask(new KUtil::TextureUpdater());
    MTRandom::SetSeedSource(&TopModalTime);
    KEvent::SetConfettiFactory([](uint16_t count) { return ConfettiCanon::Create(count); });
    LoadVoiceOver(strings);
    // Question records make their answer windows from here on.
    KQuestion::RegisterAnswerWindows();
    // A stage that opens starts a show, which runs through these states.
    KShow::RegisterShowStates();
    ShowController::Instance();
    // From here on the screens are driven by the main script.
    TWindowManager* windows = application->GetWindowManager();
    TWindowScript* script = GetWindowScript();
    if (windows)
        RegisterGameWindowTypes(windows);
    if (script) {
        RegisterShowAnimationLua(script->GetState());
        RegisterStageLua(script->GetState());
        RegisterShowScriptLua(script->GetState());
    }
    bool scriptRuns = StartMainScript(application, script);

    // Every drawn frame runs an event pass, then the 2D animations' update.
    std::unique_ptr<KEvent::EventTrigger> trigger;
    if (TTaskList* tasks = application->GetTaskList())
        trigger.reset(KEvent::InstallEventTrigger(*tasks, [] { KAnim::AnimManager::Instance()->Update(); }));

    TGameLoop loop(windows);
    loop.Start();
    TPlatformEvent event;
    application->GetEvent(event);
    while (loop.Handle(event)) {
        if (scriptRuns && !script->IsWaiting()) {
            scriptRuns = false;
            MainScriptEnded(application, *script);
        }
        application->GetEvent(event);
    }

    trigger.reset();
    KEvent::SetConfettiFactory(nullptr);
    MTRandom::SetSeedSource(nullptr);
    DestroyGameSingletons();
}
