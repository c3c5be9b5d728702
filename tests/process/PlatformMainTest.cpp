// The framework entry in this process, under an X server: the start-up
// order, what the game's main function finds, the idle pass and the
// shut-down.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "ProcessSupport.h"
#include "app/Application.h"
#include "app/PlatformApp.h"
#include "app/PlatformMain.h"
#include "os/system/Thread.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/TaskList.h"
#include "platform/Version.h"
#include "render/Renderer.h"
#include "sound/SoundManager.h"
#include "ui/WindowManager.h"

namespace {

// Makes the parent folders first, so a path deep inside a fresh temporary folder can be written;
// the stream is a temporary, so the file is closed before the next statement runs.
void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// A one-entry strings workbook: a header row naming the LABEL and TEXT columns, then one row with
// the label and its text, so StringsFile("EXTRA", "from the user folder") gives the string table
// one entry, EXTRA.
std::string StringsFile(const char* label, const char* text)
{
    return std::string("<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>\n"
                       "<Row><Cell><Data>LABEL</Data></Cell><Cell><Data>TEXT</Data></Cell></Row>\n"
                       "<Row><Cell><Data>") +
           label + "</Data></Cell><Cell><Data>" + text + "</Data></Cell></Row>\n</Table></Worksheet></Workbook>\n";
}

// Counts the passes it is run in.
class CountingTask : public TTask {
public:
    explicit CountingTask(int* idlePasses) : mIdlePasses(idlePasses) {}
    // Records which pass it is being asked about and always accepts, so Run can tell whether it is
    // running in the idle pass.
    bool IsReady(int32_t pass) override
    {
        mPass = pass;
        return true;
    }
    bool Run() override
    {
        if (mPass == kPassIdle)
            ++*mIdlePasses;
        return true;
    }

private:
    int* mIdlePasses;
    // Stays -1 until IsReady is first called, so a Run before any IsReady counts nothing.
    int32_t mPass = -1;
};

// What the game's main function saw.
struct Seen {
    int calls = 0;
    std::string commandLine;
    bool sameInstance = false;
    bool haveWindowManager = false;
    bool soundThread = false;
    bool cursorThread = false;
    bool mainWindow = false;
    std::map<std::string, std::string> config;
    std::string title;
    std::string extra;
    std::string mine;
    int idlePasses = 0;
    bool completionOnMainThread = false;
    int eventsBeforeIdle = 0;
    bool rootWindow = false;
};
// Global because the game's main function is a plain function pointer with no user data;
// TestGameMain fills it and the test reads it after PlatformMain returns.
Seen gSeen;
// Set by the test before PlatformMain, so the queued completion can compare its own thread with
// the one that started the game.
std::thread::id gMainThread;

void TestGameMain(TApplication* application, const char* commandLine)
{
    Seen& seen = gSeen;
    // Counted rather than set, so the test can tell one call from several.
    ++seen.calls;
    seen.commandLine = commandLine ? commandLine : "";
    seen.sameInstance = application == TApplication::Current();
    seen.haveWindowManager = application->GetWindowManager() != nullptr;
    seen.soundThread = application->GetSoundManager() && application->GetSoundManager()->IsThreadRunning();
    TPlatformApp* app = application->GetPlatformApp();
    seen.cursorThread = app->IsCursorThreadRunning();
    OsWindow mainWindow = app->GetMainWindow();
    // The handle must survive a round trip through its value form and back unchanged, as well as
    // being non-null.
    seen.mainWindow = mainWindow != nullptr && mainWindow == OsWindowFromValue(OsWindowValue(mainWindow));
    // Each key's winning value after every layer is merged: settings.xml, the version block, the
    // start-up folder and "options=".
    for (const char* key : {"version", "gamename", "buildtag", "startupdir", "flavour", "dup", "colour"})
        seen.config[key] = GetConfig(key).c_str();

    TString text;
    application->GetStringTable()->GetString(text, "windowtitle");
    seen.title = text.c_str();
    application->GetStringTable()->GetString(text, "EXTRA");
    seen.extra = text.c_str();
    application->GetStringTable()->GetString(text, "MINE");
    seen.mine = text.c_str();

    // The display makes the pump report events; the idle pass runs the
    // application tasks and the sound completions.
    application->CreateDisplay(800, 600, false);
    seen.rootWindow = application->GetWindowManager()->GetRootWindow() != nullptr;
    // Each time the task runs in the idle pass it bumps seen.idlePasses, which is how the test
    // knows the idle pass ran application tasks.
    application->AddTask(new CountingTask(&seen.idlePasses));
    // Queued from the main thread; the lambda records whether it later runs on that same thread.
    application->GetSoundManager()->QueueCompletion(
        [] { gSeen.completionOnMainThread = std::this_thread::get_id() == gMainThread; });

    TPlatformEvent event;
    // Capped at 10000 events, so a pump that never reports idle ends the function instead of
    // hanging; eventsBeforeIdle then appears in the failure message.
    for (int i = 0; i < 10000; ++i) {
        application->GetEvent(event);
        if (event.type == kEventIdle)
            break;
        ++seen.eventsBeforeIdle;
    }
}

TEST(PlatformMain, StartUpRunsTheGameOnceAndShutsDown)
{
    gMainThread = std::this_thread::get_id();
    // data and runtime stand in for the XDG folders, start is the current folder at launch
    // (expected as startupdir), and work is the "-wd=" target holding the assets.
    TempFolder data, runtime, start, work;
    ASSERT_FALSE(work.Path().empty());
    setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);

    WriteFile(work.Path() + "/assets/settings.xml",
              "<?xml version=\"1.0\"?>\n<settings>\n<version>1.2.3.4</version>\n<flavour>plain</flavour>\n"
              "<dup>first</dup><dup>second</dup>\n<colour>red</colour>\n</settings>\n");
    WriteFile(work.Path() + "/assets/strings.xml", StringsFile("windowtitle", "Quiz Night"));
    // The user folder under XDG_DATA_HOME, where the log is written and where stringsextra.xml is
    // expected to be found.
    std::string user = data.Path() + "/Dunmere/Quillory";
    WriteFile(user + "/stringsextra.xml", StringsFile("EXTRA", "from the user folder"));
    WriteFile(user + "/mystrings.xml", StringsFile("MINE", "never loaded"));

    // Launching from start while "-wd=" names work lets the test tell startupdir apart from the
    // folder the game switches to.
    ASSERT_EQ(chdir(start.Path().c_str()), 0);
    // "options=" takes &-separated key=value pairs; here they override flavour and gamename, both
    // of which settings.xml or the build would otherwise supply.
    std::string line = "-wd=" + work.Path() + " options=flavour=salty&gamename=Other --multiple";
    int code = PlatformMain(line.c_str(), 1, &TestGameMain, false);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(gSeen.commandLine, line);
    EXPECT_TRUE(gSeen.sameInstance);
    EXPECT_TRUE(gSeen.haveWindowManager);
    EXPECT_TRUE(gSeen.soundThread);
    EXPECT_TRUE(gSeen.cursorThread);
    EXPECT_TRUE(gSeen.mainWindow);

    // settings.xml < version block < start-up folder < "options=".
    const std::string version = std::to_string(QUILLORY_VERSION_MAJOR) + "." + std::to_string(QUILLORY_VERSION_MINOR) +
                                "." + std::to_string(QUILLORY_VERSION_PATCH) + "." +
                                std::to_string(QUILLORY_VERSION_BUILD);
    EXPECT_EQ(gSeen.config["version"], version) << "the version block overrides settings.xml";
    EXPECT_EQ(gSeen.config["buildtag"], QUILLORY_BUILD_TAG);
    EXPECT_EQ(gSeen.config["gamename"], "Other") << "options= overrides everything";
    EXPECT_EQ(gSeen.config["flavour"], "salty");
    EXPECT_EQ(gSeen.config["dup"], "second");
    EXPECT_EQ(gSeen.config["colour"], "red");
    EXPECT_EQ(gSeen.config["startupdir"], start.Path());

    EXPECT_EQ(gSeen.title, "Quiz Night");
    EXPECT_EQ(gSeen.extra, "from the user folder");
    EXPECT_EQ(gSeen.mine, "#####") << "only names beginning with \"string\" are loaded";

    EXPECT_TRUE(gSeen.rootWindow);
    EXPECT_GE(gSeen.idlePasses, 1) << gSeen.eventsBeforeIdle << " events before the first idle one";
    EXPECT_TRUE(gSeen.completionOnMainThread);

    // Everything is gone afterwards.
    EXPECT_EQ(TApplication::Current(), nullptr);
    EXPECT_EQ(GetPlatformApp(), nullptr);
    EXPECT_TRUE(GetConfig("version").IsEmpty());
    EXPECT_TRUE(gSettingsMap.empty());
    EXPECT_EQ(GetWindowManager(), nullptr);

    std::ifstream log(user + "/logfile.txt");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(std::string(QUILLORY_PRODUCT_NAME) + ", version " + version + "."), std::string::npos)
        << text;
    EXPECT_NE(text.find("Switching current directory to: " + work.Path()), std::string::npos) << text;
}

} // namespace

namespace {

int gGameCalls = 0;
void CountingGameMain(TApplication*, const char*)
{
    ++gGameCalls;
}

// Start-up ends before anything is made: there are no foreign windows to
// run inside, so every "-wnd=" value is no window.
TEST(PlatformMain, ForeignParentWindowEndsStartUpWithMinusOne)
{
    // Plain zero, a hex-looking value, one after other text, and one that is not hex at all; each
    // must give -1 without the game's main function running or any global being left behind.
    for (const char* line : {"-wnd=0", "-wnd=1A2B", "x -wnd=7fffffff", "-wnd=zz --multiple"}) {
        // Reset on every pass so each line's count stands alone.
        gGameCalls = 0;
        EXPECT_EQ(PlatformMain(line, 1, &CountingGameMain, false), -1) << line;
        EXPECT_EQ(gGameCalls, 0) << line;
        EXPECT_EQ(GetPlatformApp(), nullptr) << line;
        EXPECT_EQ(TApplication::Current(), nullptr) << line;
        EXPECT_EQ(GetWindowManager(), nullptr) << line;
    }
}

} // namespace

namespace {

// What the game's main function finds when the system refuses every thread.
struct Refused {
    // Defaults opposite to the expected results, so the test passes only if RefusedThreadsGameMain
    // really ran and overwrote them.
    bool soundThread = true;
    bool cursorThread = true;
    bool soundDevice = true;
    bool completionRan = false;
};
Refused gRefused;

void RefusedThreadsGameMain(TApplication* application, const char*)
{
    TSoundManager* sound = application->GetSoundManager();
    gRefused.soundThread = sound && sound->IsThreadRunning();
    gRefused.soundDevice = sound && sound->GetDevice();
    gRefused.cursorThread = application->GetPlatformApp()->IsCursorThreadRunning();
    application->CreateDisplay(800, 600, false);
    // Without a sound manager nothing is queued, completionRan stays false and the loop below runs
    // all 10000 events.
    if (sound)
        sound->QueueCompletion([] { gRefused.completionRan = true; });
    TPlatformEvent event;
    // Stops as soon as the completion has run, which here can only happen when the main thread's
    // pumping polls the streams.
    for (int i = 0; i < 10000 && !gRefused.completionRan; ++i)
        application->GetEvent(event);
}

// Each refusal is logged and its feature goes without the thread: the
// paced sound device gives way to none, the main thread polls the streams,
// the cursor moves with the frames.
TEST(PlatformMain, WithEveryThreadRefusedTheGameRunsAndTheLogSaysWhy)
{
    TempFolder data, runtime, work;
    setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    // Asks for the null sound device, so refusing the pacing thread is expected to leave no device
    // at all.
    setenv("QUILLORY_AUDIO", "null", 1);
    WriteFile(work.Path() + "/assets/strings.xml", StringsFile("windowtitle", "Quiz Night"));
    const std::string line = "-wd=" + work.Path() + " --multiple";
    // Refusal is switched on only around PlatformMain, and it and QUILLORY_AUDIO are reset
    // straight afterwards, so later tests in this process can start threads again.
    OsRefuseThreadStarts(true);
    const int code = PlatformMain(line.c_str(), 1, &RefusedThreadsGameMain, false);
    OsRefuseThreadStarts(false);
    unsetenv("QUILLORY_AUDIO");

    EXPECT_EQ(code, 0);
    EXPECT_FALSE(gRefused.soundThread);
    EXPECT_FALSE(gRefused.soundDevice);
    EXPECT_FALSE(gRefused.cursorThread);
    EXPECT_TRUE(gRefused.completionRan);
    std::ifstream log(data.Path() + "/Dunmere/Quillory/logfile.txt");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // One line per refused thread; each must appear in the user folder's log.
    for (const char* refused : {"The audio pacing thread cannot start", "The sound thread cannot start",
                                "The cursor thread cannot start"})
        EXPECT_NE(text.find(refused), std::string::npos) << refused << "\n" << text;
}

} // namespace
