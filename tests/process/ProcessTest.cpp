// The game binary as a real process under an X server (run through
// xvfb-run): its window, closing it, and the single-instance rule.
#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>
#include <sstream>

#include "ProcessSupport.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A copy of the built assets in folder/assets.
void CopyBuiltAssets(const std::string& folder)
{
    std::error_code failed;
    fs::create_directories(folder, failed);
    fs::copy(fs::path(QUILLORY_BINARY).parent_path() / "assets", fs::path(folder) / "assets",
             fs::copy_options::recursive, failed);
    EXPECT_FALSE(failed) << failed.message();
}

// Each test gets its own data and runtime folders, so the log, the
// preferences and the single-instance lock are its own.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mX.IsOpen()) << "no X server: run under xvfb-run";
        ASSERT_FALSE(mData.Path().empty());
        ASSERT_FALSE(mRuntime.Path().empty());
    }

    void TearDown() override
    {
        for (pid_t pid : mChildren)
            KillChild(pid);
    }

    pid_t Start(std::vector<std::string> arguments = {})
    {
        ChildOptions options;
        options.arguments = std::move(arguments);
        options.environment = {"XDG_DATA_HOME=" + mData.Path(), "XDG_RUNTIME_DIR=" + mRuntime.Path()};
        for (std::string& entry : ChildSanitizerEnvironment())
            options.environment.push_back(std::move(entry));
        pid_t pid = StartChild(options);
        if (pid > 0)
            mChildren.push_back(pid);
        return pid;
    }

    std::string ReadLog()
    {
        std::ifstream in(mData.Path() + "/Dunmere/Quillory/logfile.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The game logs its first idle event once start-up is over: by then its
    // window has been shown and has asked for the focus.
    bool WaitForStartUp()
    {
        return WaitUntil([&] { return ReadLog().find("First idle event") != std::string::npos; },
                         kStartTimeout);
    }

    // Closes the window as a window manager would and expects a clean end.
    // The wait only tells a hang from an exit: how long an exit takes is the
    // machine's load as much as the game's (and the sanitizers' exits are
    // slow: ThreadSanitizer lists the loaded modules again at every library
    // the GL driver unloads).
    void CloseAndExpectExit(pid_t pid, Window window)
    {
        ASSERT_TRUE(mX.SendDeleteWindow(window));
        std::optional<int> status = WaitChild(pid, 10s);
        ASSERT_TRUE(status.has_value()) << "still running well after the close";
        EXPECT_EQ(*status, 0);
    }

    // The stderr file of a child started by StartQuietly.
    std::string ErrorsPath() const { return mData.Path() + "/stderr.txt"; }
    std::string ReadErrors() const
    {
        std::ifstream in(ErrorsPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Like Start, with the child's standard error kept in ErrorsPath(); the
    // game binary unless program names another.
    pid_t StartQuietly(std::vector<std::string> arguments, std::string program = std::string())
    {
        ChildOptions options;
        options.arguments = std::move(arguments);
        options.program = std::move(program);
        options.environment = {"XDG_DATA_HOME=" + mData.Path(), "XDG_RUNTIME_DIR=" + mRuntime.Path(),
                               "QUILLORY_AUDIO=null"};
        for (std::string& entry : ChildSanitizerEnvironment())
            options.environment.push_back(std::move(entry));
        options.stderrPath = ErrorsPath();
        pid_t pid = StartChild(options);
        if (pid > 0)
            mChildren.push_back(pid);
        return pid;
    }

    XClient mX;
    TempFolder mData;
    TempFolder mRuntime;
    std::vector<pid_t> mChildren;
};

TEST_F(ProcessTest, OpensItsWindowAndEndsWhenTheWindowIsClosed)
{
    pid_t pid = Start();
    ASSERT_GT(pid, 0);
    Window window = mX.WaitForWindowOfProcess(pid, kStartTimeout);
    ASSERT_NE(window, 0u) << "no window appeared" << (IsRunning(pid) ? "" : " (ended)") << "\n" << ReadLog();
    EXPECT_FALSE(mX.GetTitle(window).empty());
    EXPECT_TRUE(WaitUntil([&] { return mX.GetFocus() == window; }, 10s))
        << "the window did not take the focus when shown";

    // It keeps running while nothing happens: its start-up over, its event
    // loop still answers.
    ASSERT_TRUE(WaitForStartUp()) << ReadLog();
    EXPECT_TRUE(mX.Ping(window, 10s)) << "the event loop does not answer";
    EXPECT_TRUE(IsRunning(pid));

    CloseAndExpectExit(pid, window);

    std::string log = ReadLog();
    EXPECT_NE(log.find("Quillory, version "), std::string::npos) << log;
}

TEST_F(ProcessTest, SecondCopyBringsTheFirstToTheFrontAndEnds)
{
    pid_t first = Start();
    ASSERT_GT(first, 0);
    Window window = mX.WaitForWindowOfProcess(first, kStartTimeout);
    ASSERT_NE(window, 0u) << ReadLog();
    // Its start-up asks for the focus (more than once); only after that is
    // over can another window keep the focus.
    ASSERT_TRUE(WaitForStartUp()) << ReadLog();
    ASSERT_TRUE(WaitUntil([&] { return mX.GetFocus() == window; }, 10s))
        << "the window did not take the focus when shown";

    // Something else has the focus when the second copy starts.
    Window other = mX.MakeFocusedWindow();
    ASSERT_TRUE(WaitUntil([&] { return mX.GetFocus() == other; }, 10s));

    pid_t second = Start();
    ASSERT_GT(second, 0);
    std::optional<int> status = WaitChild(second, kStartTimeout);
    ASSERT_TRUE(status.has_value()) << "the second copy kept running";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(mX.FindWindowOfProcess(second), 0u);

    EXPECT_TRUE(WaitUntil([&] { return mX.GetFocus() == window; }, 10s))
        << "the first copy did not come to the front";
    EXPECT_TRUE(IsRunning(first));

    CloseAndExpectExit(first, window);
}

TEST_F(ProcessTest, WithMultipleBothCopiesRun)
{
    pid_t first = Start();
    ASSERT_GT(first, 0);
    Window firstWindow = mX.WaitForWindowOfProcess(first, kStartTimeout);
    ASSERT_NE(firstWindow, 0u);

    pid_t second = Start({"--multiple"});
    ASSERT_GT(second, 0);
    Window secondWindow = mX.WaitForWindowOfProcess(second, kStartTimeout);
    ASSERT_NE(secondWindow, 0u) << "the copy with --multiple did not open a window";
    EXPECT_NE(firstWindow, secondWindow);
    EXPECT_TRUE(IsRunning(first));

    CloseAndExpectExit(second, secondWindow);
    EXPECT_TRUE(IsRunning(first));
    CloseAndExpectExit(first, firstWindow);
}

TEST_F(ProcessTest, ForeignParentWindowEndsWithMinusOne)
{
    // There are no foreign windows to run inside: every "-wnd=" value is no
    // window of ours. -1 reaches the parent as 255.
    const char* cases[] = {"-wnd=0", "-wnd=1A2B", "-wnd=zz", "--multiple -wnd=ffffffff"};
    for (const char* arguments : cases) {
        std::vector<std::string> args;
        std::istringstream words(arguments);
        for (std::string word; words >> word;)
            args.push_back(word);
        pid_t pid = Start(args);
        ASSERT_GT(pid, 0);
        std::optional<int> status = WaitChild(pid, kStartTimeout);
        ASSERT_TRUE(status.has_value()) << arguments;
        EXPECT_EQ(*status, 255) << arguments;
        EXPECT_EQ(mX.FindWindowOfProcess(pid), 0u) << arguments;
    }
}

TEST_F(ProcessTest, WithoutADisplayItSaysWhyAndEndsWithMinusOne)
{
    // No X server answers there; SDL must not fall back to a screenless driver.
    const std::string errors = mData.Path() + "/stderr.txt";
    ChildOptions options;
    options.environment = {"XDG_DATA_HOME=" + mData.Path(), "XDG_RUNTIME_DIR=" + mRuntime.Path(),
                           "DISPLAY=:4711"};
    for (std::string& entry : ChildSanitizerEnvironment())
        options.environment.push_back(std::move(entry));
    options.stderrPath = errors;
    pid_t pid = StartChild(options);
    ASSERT_GT(pid, 0);
    mChildren.push_back(pid);
    std::optional<int> status = WaitChild(pid, kStartTimeout);
    ASSERT_TRUE(status.has_value()) << "still running without a display";
    EXPECT_EQ(*status, 255);

    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("the video system cannot be started"), std::string::npos) << text.str();
    EXPECT_NE(ReadLog().find("the video system cannot be started"), std::string::npos) << ReadLog();
}

// Memory that runs out where nothing handles it (here a test hook that
// throws at start-up) ends the game with a message and exit code 255, never
// an abort.
TEST_F(ProcessTest, AnUnhandledOutOfMemorySaysSoAndEndsWith255)
{
    // The hook is found beside the executable: a copy of the game gets it.
    const fs::path folder = fs::path(mData.Path()) / "oom";
    std::error_code failed;
    fs::create_directories(folder, failed);
    fs::copy_file(QUILLORY_BINARY, folder / "quillory", failed);
    ASSERT_FALSE(failed) << failed.message();
    fs::copy_file(QUILLORY_OOM_HOOK, folder / "dnHarness.so", failed);
    ASSERT_FALSE(failed) << failed.message();

    pid_t pid = StartQuietly({}, (folder / "quillory").string());
    ASSERT_GT(pid, 0);
    std::optional<int> status = WaitChild(pid, kStartTimeout);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, 255) << "a signal, an abort among them, reads -1";
    const std::string text = ReadErrors();
    EXPECT_NE(text.find("out of memory"), std::string::npos) << text;
    EXPECT_EQ(text.find("terminate called"), std::string::npos) << text;
}

TEST_F(ProcessTest, WorkingFolderWithABlankIsQuotedThrough)
{
    // A working folder whose name holds a blank, with its own settings.
    TempFolder work;
    std::string folder = work.Path() + "/my folder";
    CopyBuiltAssets(folder);
    {
        std::ofstream settings(folder + "/assets/settings.xml");
        settings << "<settings><firstpeek>0</firstpeek><flavour>plain</flavour></settings>\n";
    }

    pid_t pid = Start({"-wd=" + folder, "--multiple"});
    ASSERT_GT(pid, 0);
    Window window = mX.WaitForWindowOfProcess(pid, kStartTimeout);
    ASSERT_NE(window, 0u);
    CloseAndExpectExit(pid, window);

    std::string log = ReadLog();
    EXPECT_NE(log.find("Switching current directory to: " + folder), std::string::npos) << log;
}

// Without its main script, or with one that ends at once, the game has no
// screen to show: it says why on standard error and in the log and ends
// with -1 instead of leaving a black window.
TEST_F(ProcessTest, AGameWhoseScriptsCannotRunSaysWhyAndEndsWithMinusOne)
{
    const struct {
        const char* name;
        const char* file;    // under assets/; null: no assets at all
        const char* text;    // null: the file is removed
        const char* why;
    } cases[] = {
        {"no main script", "scripts/mainloop.lua", nullptr, "cannot open scripts/mainloop.lua"},
        {"an empty main script", "scripts/mainloop.lua", "", "it gives no function to run"},
        {"a main script that fails", "scripts/mainloop.lua", "return function() error('out of chalk') end",
         "out of chalk"},
        {"a broken main menu", "scripts/mainmenu.lua", "MainMenu{ name = = 1 }()",
         "scripts/mainmenu.lua:1: unexpected symbol"},
        {"no main menu", "scripts/mainmenu.lua", nullptr, "cannot open assets/scripts/mainmenu.lua"},
        {"a working folder without assets", nullptr, nullptr, "cannot open scripts/mainloop.lua"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        if (c.file) {
            CopyBuiltAssets(game.Path());
            const std::string path = game.Path() + "/assets/" + c.file;
            if (c.text)
                std::ofstream(path, std::ios::trunc) << c.text;
            else
                fs::remove(path);
        }
        fs::remove(mData.Path() + "/Dunmere/Quillory/logfile.txt");
        pid_t pid = StartQuietly({"-wd=" + game.Path(), "--multiple"});
        ASSERT_GT(pid, 0);
        std::optional<int> status = WaitChild(pid, kStartTimeout);
        ASSERT_TRUE(status.has_value()) << "still running: " << ReadLog();
        EXPECT_EQ(*status, 255);
        const std::string errors = ReadErrors(), log = ReadLog();
        for (const std::string& said : {errors, log}) {
            EXPECT_NE(said.find("Quillory: cannot start: the main script"), std::string::npos) << said;
            EXPECT_NE(said.find(c.why), std::string::npos) << said;
            EXPECT_NE(said.find("the assets are read from " + game.Path() + "/assets"), std::string::npos) << said;
        }
    }
}

// A main script that ends after the start leaves no screen that answers
// the player: the game says so and ends.
TEST_F(ProcessTest, AGameWhoseMainScriptEndsSaysWhyAndEndsWithMinusOne)
{
    TempFolder game;
    CopyBuiltAssets(game.Path());
    std::ofstream(game.Path() + "/assets/scripts/mainloop.lua", std::ios::trunc)
        << "return function() Pause(300) error('the chalk broke') end";
    pid_t pid = StartQuietly({"-wd=" + game.Path(), "--multiple"});
    ASSERT_GT(pid, 0);
    std::optional<int> status = WaitChild(pid, kStartTimeout);
    ASSERT_TRUE(status.has_value()) << "still running: " << ReadLog();
    EXPECT_EQ(*status, 255);
    const std::string errors = ReadErrors(), log = ReadLog();
    for (const std::string& said : {errors, log})
        EXPECT_NE(said.find("Quillory: cannot go on: the main script scripts/mainloop.lua has ended: "
                            "scripts/mainloop.lua:1: the chalk broke"),
                  std::string::npos)
            << said;
    EXPECT_NE(log.find("First idle event"), std::string::npos) << "it ended before it started: " << log;
}

} // namespace
