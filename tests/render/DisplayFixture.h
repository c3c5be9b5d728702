/*
 * Each test gets a fresh, displayless setup in which the display code can be driven and observed.
 * SetUp installs the clock, sleep and message-box hooks and the recording backend before it
 * creates the folders, the headless window and finally the platform. TearDown undoes them in
 * roughly reverse order, deleting the platform before the host, asset manager and window. The
 * static clock `now` is shared by Clock and OnSleep, so an injected sleep advances the time that
 * message and timer code reads. Tests that need the platform to start again with new settings call
 * `delete platform` and then MakePlatform.
 */
#pragma once
// Fixture for the display layer without a display: the recording graphics
// backend, a headless main window, a test display host in place of the
// application, an asset manager, injected time and sleeps, message boxes
// caught instead of shown, and the user and common folders in a temporary
// folder.

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "os/gfx/GfxDevice.h"
#include "os/gfx/GfxDisplay.h"
#include "os/gfx/GfxInject.h"
#include "os/gfx/GfxMessageBox.h"
#include "os/gfx/recording/GfxRecording.h"
#include "os/window/MessageQueue.h"
#include "os/window/Window.h"
#include "platform/Asset.h"
#include "platform/AssetManager.h"
#include "platform/AssetNames.h"
#include "platform/CommandLine.h"
#include "platform/Log.h"
#include "platform/Task.h"
#include "platform/TaskList.h"
#include "platform/Timer.h"
#include "render/DXContext.h"
#include "render/Platform.h"
#include "render/PlatformData.h"
#include "support/ScopedHook.h"
#include "support/TempFolder.h"
#include "support/TestDisplayHost.h"

// An asset that counts how often the display layer releases and restores it.
class CountingAsset : public TAsset {
public:
    // Release and Restore only bump counters, so a test can check that each release was matched by
    // a restore.
    void Release() override { ++released; }
    void Restore() override { ++restored; }
    int released = 0;
    int restored = 0;
};

// A restore task that counts its runs.
class CountingTask : public TTask {
public:
    // The counter belongs to the caller and must outlive the task, since Run writes through the
    // pointer.
    explicit CountingTask(int* runs) : mRuns(runs) {}
    bool Run() override
    {
        // Every run counts, and Run always reports success.
        ++*mRuns;
        return true;
    }

private:
    int* mRuns;
};

// One message box caught by the hook, kept in the order the boxes were raised.
struct SeenBox {
    OsWindow owner;
    std::string caption;
    std::string text;
    GfxBoxIcon icon;
};

class DisplayFixture : public ::testing::Test {
protected:
    // These are static because Clock and OnSleep are passed as plain function hooks and cannot
    // reach a fixture instance. SetUp resets them for each test.
    static inline uint32_t now = 1000;
    static inline std::vector<int32_t> sleeps;
    static uint32_t Clock() { return now; }
    // A sleep costs no real time: it is recorded, and it moves the clock on by the same amount.
    // For example, with now at 1000, OnSleep(250) leaves now at 1250.
    static void OnSleep(int32_t ms)
    {
        sleeps.push_back(ms);
        now += uint32_t(ms);
    }

    std::unique_ptr<TTempLogFolder> mLog;
    std::string folder;
    std::vector<SeenBox> boxes;
    std::unique_ptr<TTestDisplayHost> host;
    std::unique_ptr<TAssetManager> assets;
    std::string userFolder, commonFolder, desktopFolder;
    OsWindow window = nullptr;
    TPlatform* platform = nullptr;
    // Held in optionals so that SetUp installs each hook with emplace and TearDown ends it with
    // reset at a chosen point, rather than when the fixture is destroyed.
    std::optional<TScopedHook<TPlatform::TSleepHook>> sleepHook;
    std::optional<TScopedHook<TimerSource>> timerClock;

    void SetUp() override
    {
        mLog = std::make_unique<TTempLogFolder>("displaytest");
        folder = mLog->Path();
        ASSERT_FALSE(folder.empty());
        // Anything that looks up the data folder through XDG_DATA_HOME now lands inside the
        // temporary folder.
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        now = 1000;
        sleeps.clear();
        // The clocks go in before any window or platform exists, so every timestamp they record
        // comes from `now`.
        timerClock.emplace(&SetTimerSource, Clock);
        OsSetMessageClock(Clock);
        OsResetMessageState();
        SetCommandLineText("");
        GfxSetBackend(GfxBackend::Recording);
        GfxInjectReset();
        GfxRecordingLog().Clear();
        // LogOnly together with the hook means no box is ever shown. Each box is appended to
        // `boxes` instead.
        GfxSetMessageBoxMode(GfxBoxMode::LogOnly);
        GfxSetMessageBoxHook([this](OsWindow owner, const std::string& caption, const std::string& text,
                                    GfxBoxIcon icon) { boxes.push_back({owner, caption, text, icon}); });
        sleepHook.emplace(&TPlatform::SetSleepHook, OnSleep);

        host = std::make_unique<TTestDisplayHost>();
        assets = std::make_unique<TAssetManager>();
        SetAssetManager(assets.get());
        userFolder = folder + "/user";
        commonFolder = folder + "/common";
        desktopFolder = folder + "/desktop";
        for (const std::string& sub : {userFolder, commonFolder, desktopFolder})
            mkdir(sub.c_str(), 0700);
        SetAssetFolders(userFolder.c_str(), commonFolder.c_str(), desktopFolder.c_str());
        OsWindowParams params;
        params.headless = true;
        window = OsCreateWindow(params);
        // A fatal assertion here skips the test body, and TearDown still runs.
        ASSERT_NE(window, nullptr);
        host->mainWindow = window;
        OsSetForegroundWindow(window);
        // The platform comes last because it is given the window made just above.
        MakePlatform();
    }

    // Does not delete an existing platform, so the caller deletes the old one first. A new
    // platform reads the settings and command line as they are at that moment.
    void MakePlatform()
    {
        platform = new TPlatform();
        platform->SetWindow(window);
    }

    void TearDown() override
    {
        delete platform;
        platform = nullptr;
        host.reset();
        SetAssetManager(nullptr);
        assets.reset();
        OsDestroyWindow(window);
        OsResetMessageState();
        OsSetMessageClock(nullptr);
        timerClock.reset();
        GfxSetMessageBoxHook(nullptr);
        // The message-box mode and the backend go back to Auto and Gl, not to values saved in
        // SetUp.
        GfxSetMessageBoxMode(GfxBoxMode::Auto);
        GfxInjectReset();
        GfxSetBackend(GfxBackend::Gl);
        sleepHook.reset();
        SetCommandLineText("");
        ClearRegisteredFiles();
        unsetenv("XDG_DATA_HOME");
        mLog.reset();
    }

    // Counts the matching lines in the temporary log. Tests take a count before an action and
    // compare it afterwards.
    int LogCount(const std::string& line) const { return mLog->Count(line); }

    // The first words of each box text, in order.
    std::vector<std::string> BoxStarts(size_t length = 24) const
    {
        std::vector<std::string> out;
        for (const SeenBox& b : boxes)
            out.push_back(b.text.substr(0, length));
        return out;
    }

    // Neither accessor checks for null, so they are only valid while `platform` exists.
    TPlatformData& Data() const { return *platform->GetData(); }
    TDXContext& Context() const { return *platform->GetContext(); }

    void InjectDesktop(int32_t colours, int32_t width, int32_t height)
    {
        GfxDesktop desktop{colours, width, height};
        // The platform reads the injected desktop only when UpdateDesktopMode is called.
        GfxInjectDesktop(&desktop);
        platform->UpdateDesktopMode();
    }

    bool ModeIs(int32_t width, int32_t height, bool fullScreen) const
    {
        int32_t w = 0, h = 0;
        // `full` starts as the opposite of the expected value, and w and h start at 0. If
        // GetDisplayMode leaves them unset, the comparison fails.
        bool full = !fullScreen;
        platform->GetDisplayMode(w, h, full);
        return w == width && h == height && full == fullScreen;
    }
};
