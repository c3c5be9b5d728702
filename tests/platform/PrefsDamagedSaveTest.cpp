// A preferences file that does not load whole is kept aside before the
// first save replaces it, so that what could not be read is not lost.
#include "platform/AssetNames.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"
#include "support/FileBytes.h"
#include "support/ScopedHook.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

// The key every case reads with except the one written under another key; each pass sets it back
// at its end so the next case starts from it.
const char kKey[] = "Qu1LLoRyQRRR";

// Truncating matters: a damaged copy shorter than the whole file must not keep the old file's
// tail.
void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Each test starts from a whole file made in SetUp and derives its damaged files from those bytes.
class PrefsDamagedSaveTest : public ::testing::Test {
protected:
    // The shared slot (-1) and two users are set, and only the last call saves, so the file holds
    // one USER chunk per slot with its entries after it.
    void SetUp() override
    {
        ASSERT_FALSE(mFolder.Path().empty());
        ClearRegisteredFiles();
        SetAssetFolders(mFolder.Path().c_str(), mFolder.Path().c_str(), mFolder.Path().c_str());
        UseKey(kKey);
        TPrefs prefs(true);
        prefs.SetString("curuser", "1", -1, false);
        prefs.SetString("name", "Ann", 0, false);
        prefs.SetString("name", "Bob", 1, true);
        mWhole = ReadAll(mFile);
    }
    void TearDown() override
    {
        ClearConfig();
        ClearRegisteredFiles();
    }
    static void UseKey(const char* key) { SetConfig("encryptionkey", key); }
    // Counts lines that contain the piece, not occurrences, so a line holding it twice counts
    // once.
    int LogCount(const std::string& piece) const
    {
        int count = 0;
        for (const std::string& line : mLog.Lines())
            count += line.find(piece) != std::string::npos;
        return count;
    }

    TTempFolder mFolder{"prefsdamaged"};
    TLogCapture mLog{mFolder.File("log")};
    const std::string mFile = mFolder.File("prefs.dat");
    const std::string mKept = mFolder.File("prefs.dat.bad");
    std::string mWhole;
};

TEST_F(PrefsDamagedSaveTest, FirstSaveAfterADamagedLoadKeepsTheOldFile)
{
    // A key read failing at the first entry keeps no users. Losing the last four bytes only breaks
    // the final entry, after the slot-2 USER chunk has been read, so two users remain.
    struct Case {
        const char* what;
        const char* readKey; // the key the damaged file is read with
        std::string bytes;
        int usersRead;
    } const cases[] = {
        {"cut short", kKey, mWhole.substr(0, mWhole.size() - 4), 2},
        {"a stray byte at the end", kKey, mWhole + "!", 2},
        {"written with another key", "AnotherKeyXX", mWhole, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A kept file left by the previous case would otherwise pass the checks below.
        std::remove(mKept.c_str());
        WriteAll(mFile, c.bytes);
        // The key is set before construction because the store reads it when it is built.
        UseKey(c.readKey);
        mLog.Restart();
        TPrefs prefs(true);
        EXPECT_TRUE(prefs.IsDamaged());
        EXPECT_EQ(prefs.GetUserCount(), c.usersRead);
        // The first saving call copies the damaged bytes aside and writes the whole store, which
        // clears the damaged state.
        prefs.SetString("name", "Cy", 2, true);
        EXPECT_FALSE(prefs.IsDamaged());
        EXPECT_EQ(ReadAll(mKept), c.bytes);
        EXPECT_EQ(LogCount("is kept as"), 1);

        // Later saves leave the kept file alone.
        prefs.SetString("name", "Dee", 3, true);
        EXPECT_EQ(ReadAll(mKept), c.bytes);
        EXPECT_EQ(LogCount("is kept as"), 1);
        TPrefs reread(false);
        EXPECT_FALSE(reread.IsDamaged());
        EXPECT_STREQ(reread.GetString("name", "?", 3).c_str(), "Dee");
        // The entries saved in this case are read back with the case's key.
        UseKey(kKey);
    }
}

TEST_F(PrefsDamagedSaveTest, WholeOrMissingFilesKeepNothing)
{
    // The whole file comes first, since the second pass removes it.
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "whole file" : "no file");
        if (!present)
            std::remove(mFile.c_str());
        TPrefs prefs(true);
        EXPECT_FALSE(prefs.IsDamaged());
        prefs.SetString("name", "Cy", 2, true);
        EXPECT_FALSE(Exists(mKept));
    }
}

TEST_F(PrefsDamagedSaveTest, NewerDamageReplacesAnOlderKeptFile)
{
    WriteAll(mKept, "older damage");
    // The first USER chunk is 10 bytes (tag 4, length 4, slot 2), so 12 bytes end two bytes into
    // the next chunk's header.
    const std::string damaged = mWhole.substr(0, 12);
    WriteAll(mFile, damaged);
    TPrefs prefs(true);
    prefs.SetString("name", "Cy", 0, true);
    EXPECT_EQ(ReadAll(mKept), damaged);

    // A failed save keeps nothing and tries again next time.
    WriteAll(mFile, damaged);
    // Removed so that only the retried save can bring the kept file back.
    std::remove(mKept.c_str());
    TPrefs again(true);
    {
        // The hook ends with its scope, so the retry below commits normally.
        TScopedHook crash(&TPrefs::SetCommitHook, [] { return false; });
        EXPECT_FALSE(again.Save());
    }
    EXPECT_FALSE(Exists(mKept));
    // A failed save leaves the store damaged, so the next save still keeps the old bytes aside.
    EXPECT_TRUE(again.IsDamaged());
    EXPECT_TRUE(again.Save());
    EXPECT_EQ(ReadAll(mKept), damaged);
}

} // namespace
