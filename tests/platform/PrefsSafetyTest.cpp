// The players' file under faults: a full disk, a file that cannot be read,
// a second copy of the game on the same folder, and planted links. In each
// the players already stored are never lost.
#include "platform/AssetNames.h"
#include "platform/Prefs.h"
#include "platform/ReplaceFile.h"
#include "platform/Settings.h"
#include "support/FileBytes.h"
#include "support/ScopedHook.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

int CloseFull(int fd)
{
    ::close(fd);
    errno = ENOSPC;
    return -1;
}

class PrefsSafetyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mFolder.Path().empty());
        UseFolder(mUser);
        SetConfig("encryptionkey", "Qu1LLoRyQRRR");
    }
    void TearDown() override
    {
        ClearConfig();
        ClearRegisteredFiles();
    }
    static void UseFolder(const std::string& folder)
    {
        fs::create_directories(folder);
        ClearRegisteredFiles();
        SetAssetFolders(folder.c_str(), folder.c_str(), folder.c_str());
    }
    // Stores two players and returns the file's bytes.
    static std::string StorePlayers(const std::string& file)
    {
        TPrefs prefs(true);
        prefs.SetString("name", "Ann", 0, false);
        prefs.SetString("name", "Bob", 1, true);
        return ReadAll(file);
    }
    static void ExpectPlayers()
    {
        TPrefs prefs(false);
        ASSERT_EQ(prefs.GetUserCount(), 2);
        EXPECT_STREQ(prefs.GetString("name", "", 0).c_str(), "Ann");
        EXPECT_STREQ(prefs.GetString("name", "", 1).c_str(), "Bob");
    }

    TTempFolder mFolder{"prefssafety"};
    TLogCapture mLog{mFolder.File("log")};
    const std::string mUser = mFolder.File("user");
    const std::string mFile = mUser + "/prefs.dat";
};

} // namespace

// A disk that fills up shows at the close: the save fails and the old file
// stays.
TEST_F(PrefsSafetyTest, AFullDiskKeepsThePlayers)
{
    const std::string before = StorePlayers(mFile);
    static const TReplaceFileCalls kFull = {&::write, &::fsync, &CloseFull};
    {
        TScopedHook full(&SetReplaceFileCalls, &kFull);
        TPrefs prefs(true);
        prefs.SetString("name", "Cy", 2, true);
        EXPECT_FALSE(prefs.Save());
    }
    EXPECT_EQ(ReadAll(mFile), before);
    ExpectPlayers();
    EXPECT_EQ(mLog.Count("Could not write"), 2);
}

// The same on a real file system that is full: a 64 KB tmpfs. Mounting
// needs privileges a container may not give; the test is then skipped.
TEST_F(PrefsSafetyTest, AFullFileSystemKeepsThePlayers)
{
    const std::string disk = mFolder.File("disk");
    fs::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    UseFolder(disk);
    const std::string file = disk + "/prefs.dat";
    const std::string before = StorePlayers(file);
    ASSERT_FALSE(before.empty());
    {
        std::ofstream filler(disk + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 64 && filler; ++i)
            filler.write(block.data(), std::streamsize(block.size())).flush();
    }
    {
        TPrefs prefs(true);
        prefs.SetString("name", std::string(8000, 'C').c_str(), 2, true);
        EXPECT_FALSE(prefs.Save());
    }
    EXPECT_EQ(ReadAll(file), before);
    ExpectPlayers();
    ClearRegisteredFiles();
    SetAssetFolders(mUser.c_str(), mUser.c_str(), mUser.c_str());
    EXPECT_EQ(umount(disk.c_str()), 0);
}

// Setting what is stored already writes nothing: a start-up that changes
// nothing leaves the file alone.
TEST_F(PrefsSafetyTest, NothingChangedWritesNothing)
{
    StorePlayers(mFile);
    struct stat before;
    ASSERT_EQ(stat(mFile.c_str(), &before), 0);
    {
        TPrefs prefs(true);
        prefs.SetString("name", "Bob", 1, true);
        prefs.SetString("name", "Ann", 0, true);
    }
    struct stat after;
    ASSERT_EQ(stat(mFile.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";

    // A change made without saving is saved by the next saving call.
    {
        TPrefs prefs(true);
        prefs.SetString("name", "Cy", 2, false);
        prefs.SetString("name", "Ann", 0, true);
    }
    TPrefs prefs(false);
    EXPECT_STREQ(prefs.GetString("name", "", 2).c_str(), "Cy");
}

// Only a missing file means "no players"; a file that is there and does not
// read is logged and never written over.
TEST_F(PrefsSafetyTest, AnUnreadableFileIsNeverWrittenOver)
{
    {
        TPrefs prefs(true);
        EXPECT_FALSE(prefs.IsUnreadable());
        EXPECT_EQ(prefs.GetUserCount(), 0);
    }
    EXPECT_EQ(mLog.Count("Cannot read"), 0);

    ASSERT_EQ(mkdir(mFile.c_str(), 0755), 0);
    std::ofstream(mFile + "/inside") << "x";
    {
        TPrefs prefs(true);
        EXPECT_TRUE(prefs.IsUnreadable());
        prefs.SetString("name", "Ann", 0, true);
        EXPECT_FALSE(prefs.Save());
    }
    EXPECT_TRUE(fs::is_directory(mFile));
    EXPECT_EQ(ReadAll(mFile + "/inside"), "x");
    EXPECT_EQ(mLog.Count("Cannot read the players' file"), 1);
    fs::remove_all(mFile);

    // A file this user may not read (only where the tests do not run as
    // root, who reads it anyway).
    const std::string before = StorePlayers(mFile);
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(mFile.c_str(), 0), 0);
        {
            TPrefs prefs(true);
            EXPECT_TRUE(prefs.IsUnreadable());
            prefs.SetString("name", "Cy", 0, true);
        }
        ASSERT_EQ(chmod(mFile.c_str(), 0600), 0);
        EXPECT_EQ(ReadAll(mFile), before);
    }
}

// A second copy of the game on the same folder reads the players but never
// writes its stale copy over the first's, and says so.
TEST_F(PrefsSafetyTest, ASecondCopyNeverWritesOverTheFirst)
{
    const std::string before = StorePlayers(mFile);
    // The first copy: the lock taken through a file description of its own,
    // as another process has.
    const int first = open((mFile + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(first, 0);
    ASSERT_EQ(flock(first, LOCK_EX | LOCK_NB), 0);
    {
        TPrefs second(true);
        EXPECT_FALSE(second.OwnsFile());
        EXPECT_EQ(second.GetUserCount(), 2);
        second.DeleteUser(0);
        second.SetString("name", "Cy", 1, true);
        EXPECT_FALSE(second.Save());
    }
    EXPECT_EQ(ReadAll(mFile), before);
    EXPECT_EQ(mLog.Count("Another copy of the game is using"), 1);

    close(first);
    TPrefs alone(true);
    EXPECT_TRUE(alone.OwnsFile());
    alone.SetString("name", "Cy", 2, true);
    TPrefs reread(false);
    EXPECT_STREQ(reread.GetString("name", "", 2).c_str(), "Cy");
}

// Links planted at the temporary names are never written through, and the
// file stays a file.
TEST_F(PrefsSafetyTest, PlantedLinksAreNotFollowed)
{
    StorePlayers(mFile);
    const std::string target = mFolder.File("target");
    std::ofstream(target) << "not ours";
    fs::create_symlink(target, mFile + ".tmp");
    fs::create_symlink(target, mFile + ".tmp." + std::to_string(getpid()));
    {
        TPrefs prefs(true);
        prefs.SetString("name", "Cy", 2, true);
    }
    EXPECT_EQ(ReadAll(target), "not ours");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(mFile)));
    TPrefs prefs(false);
    EXPECT_STREQ(prefs.GetString("name", "", 2).c_str(), "Cy");
}
