/*
 * Builds and tears down the process's one application object, which GetPlatformApp hands out while
 * it lives. The constructor installs the display host, makes the managers, fixes the folders and
 * moves into the module folder, claims the single-instance lock unless several copies are allowed,
 * and reads the version texts. Tear-down is the idempotent Shutdown followed by
 * FreeWindowsAndSound and FreeStringsAndAssets, each nulling what it deletes so a repeat does
 * nothing. Times come from a clock a test may replace, and the run time has the host's pause total
 * taken off.
 */
#include "app/PlatformApp.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

#include "app/AppDisplayHost.h"
#include "app/AppText.h"
#include "app/HostBridge.h"
#include "os/system/Folders.h"
#include "os/system/Instance.h"
#include "os/system/Process.h"
#include "os/system/Time.h"
#include "os/window/MessageQueue.h"
#include "platform/AssetManager.h"
#include "platform/CommandLine.h"
#include "platform/Log.h"
#include "platform/StringTable.h"
#include "platform/TaskList.h"
#include "platform/Version.h"
#include "render/Model.h"
#include "render/Texture.h"
#include "sound/SoundManager.h"
#include "ui/WindowManager.h"

namespace {

// Set first in the constructor, so it already points at the object when a refused start returns
// early; the destructor clears it only if it still points at that object.
TPlatformApp* gPlatformApp = nullptr;
// Read by GetRunTime, which any thread may call.
std::atomic<uint32_t (*)()> gClock{nullptr};

// The pointer is loaded on each call, so a clock set through SetApplicationClock takes effect at
// once on any thread.
uint32_t ClockMs()
{
    uint32_t (*clock)() = gClock.load();
    return clock ? clock() : OsTimeMs();
}

constexpr char kDefaultGameName[] = "Kavrel Application";

const TVersionBlock kVersionBlock = {
    QUILLORY_PRODUCT_NAME,
    QUILLORY_BUILD_TAG,
    {QUILLORY_VERSION_MAJOR, QUILLORY_VERSION_MINOR, QUILLORY_VERSION_PATCH, QUILLORY_VERSION_BUILD},
};

// Starts with a 4096-byte buffer and doubles it only while getcwd fails with ERANGE; the last size
// tried is 2 MiB, because the loop gives up once a failed size is above 1 MiB. Any other error
// gives an empty string.
TString CurrentFolder()
{
    std::string folder(4096, '\0');
    while (!getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE || folder.size() > (1u << 20))
            return TString();
        folder.resize(folder.size() * 2);
    }
    return TString(folder.c_str());
}

} // namespace

void SetApplicationClock(uint32_t (*clock)())
{
    gClock.store(clock);
}

TPlatformApp* GetPlatformApp()
{
    return gPlatformApp;
}

const TVersionBlock* GetVersionBlock()
{
    return &kVersionBlock;
}

void ReadVersionBlock(const TVersionBlock* block, TString& gameName, TString& version, TString& buildTag)
{
    gameName = TString();
    version = TString();
    buildTag = TString();
    if (block) {
        version.Format("%d.%d.%d.%d", int(block->version[0]), int(block->version[1]),
                       int(block->version[2]), int(block->version[3]));
        const char* name = block->productName ? block->productName : "";
        while (*name == ' ' || *name == '\t' || *name == '\r' || *name == '\n')
            ++name;
        gameName = name;
        buildTag = block->internalName ? block->internalName : "";
    }
    // A null block, a null product name or one made only of blanks all end here with the default
    // name.
    if (gameName.IsEmpty())
        gameName = kDefaultGameName;
}

// Uses a non-throwing allocation, so a failure shows up as a logged null rather than an exception.
TPlatformApp* CreateApplication(const char* commandLine, int32_t showCommand, bool allowMultiple)
{
    std::srand((OsTimeMs() * 8627u) % 104729u);
    TPlatformApp* app = new (std::nothrow) TPlatformApp(commandLine, showCommand, allowMultiple);
    if (!app)
        WriteLog("Cannot allocate the application object");
    return app;
}

// The show command is not kept: the display set-up shows the window.
TPlatformApp::TPlatformApp(const char* commandLine, int32_t, bool allowMultiple)
{
    gPlatformApp = this;
    mDisplayHost = std::make_unique<TAppDisplayHost>(this);
    SetDisplayHost(mDisplayHost.get());
    // GetRunTime subtracts this, so the run time counts from construction.
    mStartTime = ClockMs();
    mTaskList = std::make_unique<TTaskList>();
    mText = std::make_unique<TAppText>();
    mWindowManager = new TWindowManager();
    mAssetManager = new TAssetManager();
    SetAssetManager(mAssetManager);
    RegisterTextureAssetLoader();
    RegisterModelAssetLoader();
    mStringTable = new TStringTable();

    SetCommandLineText(commandLine ? commandLine : "");

    TAppFolders& folders = mFolders;
    folders.executable = OsExecutablePath().c_str();
    folders.startup = CurrentFolder();
    // Without an executable folder the start-up folder stands in, with a "/" added when missing:
    // "/home/x" becomes "/home/x/", and an empty start-up folder becomes "/".
    if (std::string folder = OsExecutableFolder(); !folder.empty()) {
        folders.module = folder.c_str();
    } else {
        folders.module = folders.startup;
        if (folders.module.IsEmpty() || folders.module[folders.module.Length() - 1] != '/')
            folders.module += '/';
    }
    // A failed change is only logged; start-up goes on in whatever folder is current.
    if (chdir(folders.module.c_str()) != 0)
        WriteLog("Cannot make %s the current folder", folders.module.c_str());

    if (!allowMultiple) {
        // The lock's name comes from the executable path, or from the module folder when that path
        // is empty.
        std::string path = folders.executable.IsEmpty() ? folders.module.c_str() : folders.executable.c_str();
        switch (OsClaimInstance(OsInstanceName(path))) {
        case OsInstanceClaim::First:
            mInstanceHeld = true;
            break;
        case OsInstanceClaim::AlreadyRunning:
            // The first copy has been asked to come to the front.
            mRefused = true;
            mExitCode = 0;
            return;
        case OsInstanceClaim::Failed:
            // Without a lock file there is no telling; run rather than refuse.
            WriteLog("Cannot take the single-instance lock");
            break;
        }
    }

    // All three data folders start as the module folder until they are looked up.
    SetDataFolders(folders.module, folders.module, folders.module);
    ReadVersionBlock(GetVersionBlock(), mVersionTexts.gameName, mVersionTexts.version, mVersionTexts.buildTag);
}

TPlatformApp::~TPlatformApp()
{
    Shutdown();
    // What TApplication::Shutdown has not already freed (start-up ended
    // before the application handle existed).
    FreeWindowsAndSound();
    FreeStringsAndAssets();
    // The display host is uninstalled only when it is still this object's, so a host installed by
    // someone else is left in place.
    if (&GetDisplayHost() == mDisplayHost.get())
        SetDisplayHost(nullptr);
    if (gPlatformApp == this)
        gPlatformApp = nullptr;
}

void TPlatformApp::SetHosting(OsWindow parent, bool testMode)
{
    // Hosting follows the parent alone: a null parent means not hosted.
    mHosted = parent != nullptr;
    mExternalWindowParent = parent;
    mTest = testMode;
}

void TPlatformApp::SetDataFolders(const TString& user, const TString& common, const TString& desktop)
{
    mFolders.user = user;
    mFolders.common = common;
    mFolders.desktop = desktop;
}

uint32_t TPlatformApp::GetRunTime() const
{
    // Unsigned arithmetic keeps this right across a wrap of the 32-bit clock: a start of
    // 4294967000 and a clock of 296 give 592 ms before the pause total is taken off.
    return ClockMs() - mStartTime - GetHostPausedTotal();
}

void TPlatformApp::SetSoundManager(TSoundManager* sound)
{
    // Giving back the manager already held must not delete it; passing null deletes the current
    // one and leaves none.
    if (sound == mSoundManager)
        return;
    delete mSoundManager;
    mSoundManager = sound;
}

void TPlatformApp::FreeWindowsAndSound()
{
    // The cursor thread reads the window manager and the display layer: it
    // ends before either goes.
    StopCursorThread();
    // Nulling after the delete is what lets a second call pass harmlessly.
    delete mWindowManager;
    mWindowManager = nullptr;
    if (mTaskList)
        mTaskList->Clear();
    SetSoundManager(nullptr);
    // Text draws through the renderer, which goes next.
    if (mText)
        mText->Free();
}

void TPlatformApp::FreeStringsAndAssets()
{
    delete mStringTable;
    mStringTable = nullptr;
    // The global pointer is cleared before the delete, so it never points at a freed manager.
    if (::GetAssetManager() == mAssetManager)
        SetAssetManager(nullptr);
    delete mAssetManager;
    mAssetManager = nullptr;
}

void TPlatformApp::Shutdown()
{
    // mShutDown makes every later call, including the destructor's, return here.
    if (mShutDown)
        return;
    mShutDown = true;

    mCursorTexture.reset();
    StopCursorThread();
    if (mInstanceHeld) {
        OsReleaseInstance();
        mInstanceHeld = false;
    }
    // The external parent belongs to the host and is never destroyed; the window is detached from
    // this object before it is destroyed.
    if (mMainWindow && mMainWindow != mExternalWindowParent) {
        OsSetWindowUserData(mMainWindow, nullptr);
        OsDestroyWindow(mMainWindow);
    }
    mMainWindow = nullptr;
    // The video system is shut down only when it is running.
    if (OsVideoReady())
        OsShutdownVideo();
}

void TPlatformApp::RequestExit(int code, const char* reason)
{
    // A null reason is reported as "cannot go on".
    WriteError("%s: %s", mVersionTexts.gameName.c_str(), reason ? reason : "cannot go on");
    mExitCode = code;
    OsPostQuitMessage(code);
}

bool TPlatformApp::OpenURL(const TString& url)
{
    bool started;
    if (!mHosted) {
        started = OsOpenUrl(url.c_str());
    } else {
        TString program;
        // When hosted, the "-host=" program is used if the command line names one; otherwise no
        // program is passed.
        bool given = ParseHostProgram(GetCommandLineText().c_str(), program);
        started = OsOpenUrl(url.c_str(), given ? program.c_str() : nullptr);
    }
    if (!started)
        WriteLog("Cannot open %s", url.c_str());
    return started;
}
