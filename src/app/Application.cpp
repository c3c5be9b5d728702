/*
 * Builds and tears down the process-wide application handle around a TPlatformApp. The constructor
 * makes the handle current and makes the platform app the timer source. It then gives the window
 * manager and window script host objects that call back into the platform app. After that it loads
 * settings, asset folders, the manifest, string tables and version config, in that order. Most
 * other methods forward to the platform app or its subsystems. Shutdown undoes the set-up in a
 * fixed order and runs only once.
 */
#include "app/Application.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/EventPump.h"
#include "app/FrameStats.h"
#include "app/HostBridge.h"
#include "app/PlatformApp.h"
#include "os/system/Process.h"
#include "os/system/Time.h"
#include "os/window/MessageQueue.h"
#include "platform/AssetManager.h"
#include "platform/AssetNames.h"
#include "platform/CommandLine.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/TaskList.h"
#include "platform/Timer.h"
#include "render/Platform.h"
#include "render/Renderer.h"
#include "sound/Sound.h"
#include "sound/SoundManager.h"
#include "ui/Screen.h"
#include "ui/WindowManager.h"
#include "ui/WindowScript.h"

namespace {

// Set by the constructor. Shutdown clears it only while it still points at the instance being shut
// down.
TApplication* gInstance = nullptr;
// Read by GetTimer, which any thread may call.
std::atomic<TPlatformApp*> gTimerApp{nullptr};

// Application time: the application object's run time.
uint32_t ApplicationTime()
{
    TPlatformApp* app = gTimerApp.load();
    // With no platform app set (before construction or after Shutdown), it falls back to OS time
    // minus GetHostPausedTotal().
    return app ? app->GetRunTime() : OsTimeMs() - GetHostPausedTotal();
}

// What the window manager asks of the application.
class TAppWindowHost : public TWindowManagerHost {
public:
    explicit TAppWindowHost(TPlatformApp* app) : mApp(app) {}
    bool IsActive() const override { return mApp->IsActive(); }
    bool HasPqSwitch() const override { return ::HasPqSwitch(); }
    bool IsHosted() const override { return mApp->IsHosted(); }
    // This host never reports a pending flip.
    bool IsFlipPending() const override { return false; }
    // Quit goes through the OS message queue, so the event pump later sees it as a quit message.
    void RequestQuit(int32_t exitCode) override { OsPostQuitMessage(exitCode); }
    TTaskList* GetAppTasks() override { return mApp->GetTaskList(); }

    // Frame timing when QUILLORY_FRAME_STATS names a file; written at the end.
    void RecordFrames(const char* path)
    {
        // A null or empty path leaves mStats null, so the frame hooks and the destructor do
        // nothing.
        if (!path || !*path)
            return;
        mStatsPath = path;
        mStats = std::make_unique<TFrameStats>();
    }
    // Stats are written once, when the host is destroyed; Shutdown does that by resetting
    // mWindowHost.
    ~TAppWindowHost() override
    {
        if (mStats)
            mStats->Write(mStatsPath);
    }
    void OnFrameStart() override
    {
        if (mStats)
            mStats->Start(TFrameStats::NowUs(), TFrameStats::ThreadCpuUs());
    }
    void OnFramePresented() override
    {
        if (mStats)
            mStats->Presented(TFrameStats::NowUs(), TFrameStats::ThreadCpuUs());
    }

private:
    TPlatformApp* mApp;
    std::unique_ptr<TFrameStats> mStats;
    std::string mStatsPath;
};

// What the window script asks of the application.
class TAppScriptHost : public TWindowScriptHost {
public:
    explicit TAppScriptHost(TPlatformApp* app) : mApp(app) {}
    bool StringToClipboard(const TString& text) override { return mApp->StringToClipboard(text); }
    TString GetClipboardString() override { return mApp->GetClipboardString('\0'); }
    // All five args entries are read and passed on. Without a string table the result is an empty
    // string.
    TString GetString(const TString& key, const TString args[5]) override
    {
        TString text;
        if (TStringTable* strings = mApp->GetStringTable())
            strings->GetString(text, key, args[0], args[1], args[2], args[3], args[4]);
        return text;
    }
    bool OpenURL(const TString& url) override { return mApp->OpenURL(url); }
    bool IsCursorShown() const override { return mApp->IsCursorShown(); }
    void ShowCursor(bool show) override { mApp->ShowCursor(show); }
    void GetFlashLabels(std::vector<TString>& labels) override
    {
        if (TStringTable* strings = mApp->GetStringTable())
            strings->GetFlashLabels(labels);
    }

private:
    TPlatformApp* mApp;
};

} // namespace

TApplication* TApplication::Current()
{
    return gInstance;
}

TApplication::TApplication(TPlatformApp* app)
{
    // The restore list exists before gInstance is set, so Current() never returns an instance
    // without one.
    mRestoreTasks = std::make_unique<TTaskList>();
    gInstance = this;
    mApp = app;
    gTimerApp = app;
    // From here GetTimer reads the platform app's run time through ApplicationTime.
    SetTimerSource(&ApplicationTime);

    // The window script runs as a task of the application task list, which
    // owns it and frees it after the window manager.
    auto windowHost = std::make_unique<TAppWindowHost>(app);
    // getenv gives null when the variable is unset, and RecordFrames then leaves stats off.
    windowHost->RecordFrames(std::getenv("QUILLORY_FRAME_STATS"));
    mWindowHost = std::move(windowHost);
    mScriptHost = std::make_unique<TAppScriptHost>(app);
    TWindowManager* windows = app->GetWindowManager();
    TTaskList* tasks = app->GetTaskList();
    if (windows) {
        windows->SetHost(mWindowHost.get());
        // A script is made only when a task list exists to own it. Otherwise windows->Init still
        // runs, with a null script.
        TWindowScript* script = tasks ? new TWindowScript(mScriptHost.get()) : nullptr;
        // No movie control exists here: movies never start, splashes show
        // their pictures.
        if (script)
            script->SetMovieControlFactory(&MakeNullMovieControl);
        windows->Init(script);
        if (script)
            tasks->Add(script);
    }

    LoadSettingsFile("::assets/settings.xml");
    const TAppFolders& folders = app->GetFolders();
    SetAssetFolders(folders.user, folders.common, folders.desktop);
    if (IsEnabled("firstpeek"))
        SetFirstPeek(true);
    LoadAssetManifest();

    if (TStringTable* strings = app->GetStringTable()) {
        // A failed reload is only logged, and label translation is not switched on. Extra tables
        // and the count line still follow.
        if (strings->Reload("strings.xml")) {
            if (windows)
                windows->SetTranslateLabels(true);
        } else {
            WriteLog("No string table \"strings.xml\"");
        }
        LoadExtraStringTables(*strings);
        WriteLog("%u strings loaded; user folder %s", unsigned(strings->GetCount()), folders.user.c_str());
    }

    const TVersionTexts& texts = app->GetVersionTexts();
    SetConfig("buildtag", texts.buildTag);
    WriteLog("%s, version %s.", texts.gameName.c_str(), texts.version.c_str());
    SetConfig("gamename", texts.gameName);
    SetConfig("version", texts.version);
}

TApplication::~TApplication()
{
    Shutdown();
}

void TApplication::Shutdown()
{
    // A second call, such as the destructor after an explicit Shutdown, returns here.
    if (mShutDown)
        return;
    mShutDown = true;
    TPlatformApp* app = mApp;

    // The cursor thread goes first, then what draws or plays; the vector-
    // font renderer belongs to the display set-up, which has not made one
    // yet.
    if (app)
        app->FreeWindowsAndSound();
    TRenderer::Shutdown();
    // The display layer goes with the renderer, before the window it uses.
    delete GetPlatform();
    // The global is cleared only while it still refers to this object.
    if (gInstance == this)
        gInstance = nullptr;
    if (app) {
        app->FreeStringsAndAssets();
        app->Shutdown();
        // The timer source is dropped before app is deleted, so ApplicationTime falls back to OS
        // time rather than reading a freed object.
        if (gTimerApp.load() == app) {
            SetTimerSource(nullptr);
            gTimerApp.store(nullptr);
        }
        delete app;
        mApp = nullptr;
    }
    ClearConfig();
    ClearRegisteredFiles();
    // Restore tasks are cleared before the list is freed. The host objects go last, so any frame
    // stats file is written at the very end of shut-down.
    if (mRestoreTasks)
        mRestoreTasks->Clear();
    mRestoreTasks.reset();
    mWindowHost.reset();
    mScriptHost.reset();
}

void TApplication::CreateMainWindow()
{
    mApp->CreateMainWindow();
}

void TApplication::CreateDisplay(int32_t width, int32_t height, bool fullScreen)
{
    TWindowManager* windows = mApp->GetWindowManager();
    // A root screen is made only when none exists. A later call leaves the existing root's size
    // unchanged.
    if (windows && !windows->GetRootWindow()) {
        TScreen* screen = new TScreen();
        windows->SetRootWindow(screen);
        screen->SetSize(width, height);
    }
    mApp->SetupDisplay(width, height, fullScreen);
    TRenderer* renderer = TRenderer::Get();
    // The top clip rectangle is replaced by the whole screen; for example, 1280x720 pushes
    // TRect(0, 0, 1280, 720).
    renderer->PopClipRect();
    renderer->PushClipRect(TRect(0, 0, width, height));
}

void TApplication::SetCursorImage(TTextureRef texture, int32_t hotX, int32_t hotY)
{
    mApp->SetCursorImage(std::move(texture), hotX, hotY);
}

void TApplication::ShowCursor(bool show)
{
    mApp->ShowCursor(show);
}

void TApplication::SetWindowTitle(const TString& title)
{
    mApp->SetWindowTitle(title);
}

bool TApplication::IsActive() const
{
    return mApp->IsActive();
}

bool TApplication::IsFullScreen() const
{
    return mApp->IsFullScreen();
}

bool TApplication::SetFullScreen(bool fullScreen)
{
    return mApp->SetFullScreen(fullScreen);
}

void TApplication::GetEvent(TPlatformEvent& event)
{
    PollPlatformEvent(event);
}

void TApplication::Sleep(int32_t ms)
{
    OsSleepMs(ms);
}

bool TApplication::OpenURL(const TString& url)
{
    return mApp->OpenURL(url);
}

void TApplication::PostQuit(int32_t exitCode)
{
    OsPostQuitMessage(exitCode);
}

void TApplication::OutOfVideoMemory()
{
    if (TPlatform* platform = GetPlatform())
        platform->OutOfVideoMemory();
}

bool TApplication::IsFlipDone() const
{
    TPlatform* platform = GetPlatform();
    // With no platform the flip counts as done.
    return !platform || platform->IsFlipDone();
}

void TApplication::NewGuid(TGuid& guid)
{
    OsGuid made;
    if (!OsNewGuid(&made)) {
        // getrandom failed: still unique within the process.
        static uint32_t counter = 0;
        uint32_t now = OsTimeMs();
        // The words are the time in ms, a per-process counter, the process id and a fixed
        // constant.
        guid = TGuid{{now, ++counter, uint32_t(getpid()), 0x51756c6cu}};
        return;
    }
    // Packs each group of four bytes little-endian: bytes 01 02 03 04 give the word 0x04030201.
    for (int i = 0; i < 4; ++i)
        guid.words[i] = uint32_t(made.bytes[i * 4]) | uint32_t(made.bytes[i * 4 + 1]) << 8 |
                        uint32_t(made.bytes[i * 4 + 2]) << 16 | uint32_t(made.bytes[i * 4 + 3]) << 24;
}

TStringTable* TApplication::GetStringTable() const
{
    // These getters check mApp, so they return null after Shutdown.
    return mApp ? mApp->GetStringTable() : nullptr;
}

void TApplication::InitSound()
{
    // Only the first call creates a manager; later calls find it and do nothing. The handler it
    // installs forwards to this object's OutOfVideoMemory.
    if (!mApp->GetSoundManager()) {
        auto* sound = new TSoundManager();
        mApp->SetSoundManager(sound);
        sound->SetOutOfVideoMemoryHandler([this] { OutOfVideoMemory(); });
        RegisterSoundAssetLoader();
        sound->Init();
    }
}

TSoundManager* TApplication::GetSoundManager() const
{
    return mApp ? mApp->GetSoundManager() : nullptr;
}

TWindowManager* TApplication::GetWindowManager() const
{
    return mApp ? mApp->GetWindowManager() : nullptr;
}

TAssetManager* TApplication::GetAssetManager() const
{
    return mApp ? mApp->GetAssetManager() : nullptr;
}

TTaskList* TApplication::GetTaskList() const
{
    return mApp ? mApp->GetTaskList() : nullptr;
}

void TApplication::AddTask(TTask* task)
{
    if (TTaskList* tasks = GetTaskList())
        tasks->Add(task);
}

bool TApplication::RemoveTask(TTask* task)
{
    TTaskList* tasks = GetTaskList();
    return tasks && tasks->Remove(task);
}

void TApplication::AddRestoreTask(TTask* task)
{
    // Ownership passes either way: after Shutdown has reset the list, the task is deleted at once.
    if (mRestoreTasks)
        mRestoreTasks->Add(task);
    else
        delete task;
}

TString TApplication::GetClipboardString() const
{
    return mApp->GetClipboardString();
}

bool StringToClipboard(const TString& text)
{
    TApplication* application = TApplication::Current();
    // This fails before construction and after Shutdown, when Current() is null.
    if (!application || !application->GetPlatformApp())
        return false;
    return application->GetPlatformApp()->StringToClipboard(text);
}
