// The players' file at the real game's start: a start that changes nothing
// writes nothing (so a full disk cannot empty it), a file that cannot be
// read is left as it is, and a second copy on the same folder never writes
// over the first's players.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/mount.h>
#include <sys/stat.h>

#include "ProcessSupport.h"
#include "game/show/GameSettings.h"
#include "platform/AssetNames.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;


std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GameUserDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mX.IsOpen()) << "no X server: run under xvfb-run";
        ASSERT_FALSE(mData.Path().empty());
        fs::create_directories(mUser);
    }
    void TearDown() override
    {
        for (pid_t pid : mChildren)
            KillChild(pid);
        if (mMounted)
            umount(mUser.c_str());
        ClearConfig();
        ClearRegisteredFiles();
        SetAssetFolders("", "", "");
    }

    // Two players, "Ann" current, stored as the game stores them.
    void StorePlayers()
    {
        SetConfig("encryptionkey", GameSettings::kPrefsKey);
        ClearRegisteredFiles();
        SetAssetFolders(mUser.c_str(), mUser.c_str(), mUser.c_str());
        TPrefs prefs(true);
        prefs.SetString("name", "Ann", 0, false);
        prefs.SetString("name", "Bob", 1, false);
        prefs.SetInt("curuser", 0, -1, true);
    }

    pid_t Start(std::vector<std::string> arguments = {})
    {
        ChildOptions options;
        options.arguments = std::move(arguments);
        options.environment = {"XDG_DATA_HOME=" + mData.Path(), "XDG_RUNTIME_DIR=" + mRuntime.Path(),
                               "TMPDIR=" + mRuntime.Path()};
        for (std::string& entry : ChildSanitizerEnvironment())
            options.environment.push_back(std::move(entry));
        const pid_t pid = StartChild(options);
        if (pid > 0)
            mChildren.push_back(pid);
        return pid;
    }
    std::string ReadLog() const { return ReadAll(mUser + "/logfile.txt"); }

    // Runs the game until its log has `awaited` (by default its first idle
    // event: its start-up is over; with none, for when the log cannot be
    // written, until its window shows its first screen) and closes it.
    void RunOnce(const char* awaited = "First idle event", std::vector<std::string> arguments = {})
    {
        const pid_t pid = Start(std::move(arguments));
        ASSERT_GT(pid, 0);
        const Window window = mX.WaitForWindowOfProcess(pid, kStartTimeout);
        ASSERT_NE(window, 0u) << "no window appeared";
        if (awaited)
            ASSERT_TRUE(WaitUntil([&] { return ReadLog().find(awaited) != std::string::npos; }, kStartTimeout))
                << ReadLog();
        else
            ASSERT_TRUE(WaitUntil([&] { return mX.ShowsAPicture(window); }, kStartTimeout)) << "nothing was drawn";
        ASSERT_TRUE(mX.SendDeleteWindow(window));
        const std::optional<int> status = WaitChild(pid, 10s);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0);
    }

    XClient mX;
    TempFolder mData;
    TempFolder mRuntime;
    const std::string mUser = mData.Path() + "/Dunmere/Quillory";
    const std::string mFile = mUser + "/prefs.dat";
    std::vector<pid_t> mChildren;
    bool mMounted = false;
};

} // namespace

TEST_F(GameUserDataTest, AStartThatChangesNothingWritesNoPlayersFile)
{
    StorePlayers();
    const std::string before = ReadAll(mFile);
    struct stat was;
    ASSERT_EQ(stat(mFile.c_str(), &was), 0);
    RunOnce();
    struct stat is;
    ASSERT_EQ(stat(mFile.c_str(), &is), 0);
    EXPECT_EQ(is.st_ino, was.st_ino) << "the players' file was replaced at start";
    EXPECT_EQ(ReadAll(mFile), before);
}

// The same on a full disk (a small tmpfs as the user folder; skipped where
// it cannot be mounted): the players are all there after the run.
TEST_F(GameUserDataTest, AFullDiskKeepsThePlayers)
{
    if (mount("tmpfs", mUser.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    mMounted = true;
    StorePlayers();
    const std::string before = ReadAll(mFile);
    {
        std::ofstream filler(mUser + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 256 && filler; ++i)
            filler.write(block.data(), std::streamsize(block.size())).flush();
    }
    RunOnce(nullptr);
    EXPECT_EQ(ReadAll(mFile), before);
    SetConfig("encryptionkey", GameSettings::kPrefsKey);
    TPrefs prefs(false);
    EXPECT_EQ(prefs.GetUserCount(), 2);
    EXPECT_STREQ(prefs.GetString("name", "", 1).c_str(), "Bob");
}

// A folder in the file's place (as after a bad copy; a file owned by root
// reads the same for the game) is reported and left as it is.
TEST_F(GameUserDataTest, AnUnreadablePlayersFileIsReportedAndLeftAlone)
{
    fs::create_directories(mFile);
    std::ofstream(mFile + "/inside") << "x";
    RunOnce();
    EXPECT_NE(ReadLog().find("Cannot read the players' file"), std::string::npos) << ReadLog();
    EXPECT_TRUE(fs::is_directory(mFile));
    EXPECT_EQ(ReadAll(mFile + "/inside"), "x");
}

// A copy started with --multiple while another runs on the same folder says
// that it saves no players, and leaves the first copy's file alone.
TEST_F(GameUserDataTest, ASecondCopyLeavesTheFirstsPlayers)
{
    StorePlayers();
    const std::string before = ReadAll(mFile);
    const pid_t first = Start();
    ASSERT_GT(first, 0);
    const Window window = mX.WaitForWindowOfProcess(first, kStartTimeout);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitUntil([&] { return ReadLog().find("First idle event") != std::string::npos; }, kStartTimeout));
    RunOnce("Another copy of the game is using", {"--multiple"});
    EXPECT_NE(ReadLog().find("Another copy of the game is using"), std::string::npos) << ReadLog();
    EXPECT_NE(ReadLog().find("Quillory, version "), std::string::npos) << "the first copy's lines were lost";
    EXPECT_EQ(ReadAll(mFile), before);
    ASSERT_TRUE(mX.SendDeleteWindow(window));
    EXPECT_TRUE(WaitChild(first, 10s).has_value());
}
