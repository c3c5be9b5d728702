/*
 * Tests the log writer. SetLogFolder picks or switches off the log folder, WriteLog adds one
 * "<ctime stamp>: message" line, and GetLogWritePosition and SetLogWritePosition expose the offset
 * of the next line. Once that offset passes 102,400 the next line goes to 51,200 after a marker,
 * and a log that cannot be opened falls back to a per-user file in TMPDIR. The fixture points
 * TMPDIR at its temporary folder and restores it afterwards; the later tests fork and spawn
 * threads to check that lines from several writers neither overwrite nor cut into each other.
 */
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kMarker =
    "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";
// ctime form without the newline, then ": ".
const std::regex kStamp(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}: )");

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Checks "<stamp>: <message>\n" at offset and returns the offset after it.
size_t ExpectLine(const std::string& file, size_t offset, const std::string& message)
{
    // Returns the file size when no line end follows, so the caller's next check fails instead of
    // reading on.
    size_t end = file.find('\n', offset);
    EXPECT_NE(end, std::string::npos);
    if (end == std::string::npos)
        return file.size();
    std::string line = file.substr(offset, end - offset);
    std::smatch match;
    // match_continuous makes the stamp start exactly at the offset rather than anywhere in the
    // line.
    EXPECT_TRUE(std::regex_search(line, match, kStamp, std::regex_constants::match_continuous))
        << line.substr(0, 80);
    EXPECT_EQ(line.substr(match.length()), message);
    return end + 1;
}

std::string FallbackName()
{
    // The user id in the name keeps each user's fallback file apart.
    return "kavrel-" + std::to_string(getuid()) + ".log";
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mTemp.Path().empty());
        const char* tmp = getenv("TMPDIR");
        mHadTmp = tmp != nullptr;
        if (tmp)
            mOldTmp = tmp;
        // Any fallback file then lands inside the temporary folder instead of the real TMPDIR.
        setenv("TMPDIR", mRoot.c_str(), 1);
    }
    void TearDown() override
    {
        // Logging is switched off first so no later code writes into this test's folder.
        SetLogFolder(nullptr);
        if (mHadTmp)
            setenv("TMPDIR", mOldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    TTempFolder mTemp{"logtest"};
    // mTemp is declared first, so it exists by the time its path is read here.
    fs::path mRoot = mTemp.Path();
    bool mHadTmp = false;
    std::string mOldTmp;
};

} // namespace

TEST_F(LogTest, FolderIsCreatedAndOldLogDeleted)
{
    fs::path folder = mRoot / "a" / "b";
    fs::create_directories(folder);
    // A log left by an earlier run, which SetLogFolder is expected to delete.
    std::ofstream(folder / "logfile.txt") << "stale text from an earlier run\n";

    SetLogFolder((mRoot / "a" / "b").c_str());
    EXPECT_FALSE(fs::exists(folder / "logfile.txt"));
    EXPECT_STREQ(GetLogPath().c_str(), (folder / "logfile.txt").c_str());
    // The write position restarts at 0 for the new folder.
    EXPECT_EQ(GetLogWritePosition(), 0u);

    fs::path fresh = mRoot / "x" / "y" / "z";
    SetLogFolder(fresh.c_str());
    EXPECT_TRUE(fs::is_directory(fresh));
    WriteLog("value %d of %s", 42, "test");
    std::string file = ReadAll(fresh / "logfile.txt");
    // ExpectLine ending at the file size proves the file holds exactly this one line.
    EXPECT_EQ(ExpectLine(file, 0, "value 42 of test"), file.size());
    EXPECT_EQ(GetLogWritePosition(), file.size());
}

TEST_F(LogTest, NullFolderSwitchesLoggingOff)
{
    SetLogFolder(mRoot.c_str());
    SetLogFolder(nullptr);
    EXPECT_TRUE(GetLogPath().IsEmpty());
    WriteLog("dropped");
    EXPECT_FALSE(fs::exists(mRoot / "logfile.txt"));
    // Neither the log nor a file named kavrel.log in TMPDIR appears while logging is off.
    EXPECT_FALSE(fs::exists(mRoot / "kavrel.log"));
}

TEST_F(LogTest, LinesFollowEachOther)
{
    SetLogFolder(mRoot.c_str());
    WriteLog("one");
    WriteLog("two %s", "");
    WriteLog("%s", "three");
    std::string file = ReadAll(mRoot / "logfile.txt");
    size_t at = ExpectLine(file, 0, "one");
    // The trailing space from the empty argument is kept.
    at = ExpectLine(file, at, "two ");
    at = ExpectLine(file, at, "three");
    EXPECT_EQ(at, file.size());
}

TEST_F(LogTest, WrapsAroundTo51200AfterTheMarker)
{
    SetLogFolder(mRoot.c_str());
    WriteLog("first line");

    // At exactly 102,400 the line is still written in place.
    SetLogWritePosition(102400);
    WriteLog("at the limit");
    std::string file = ReadAll(mRoot / "logfile.txt");
    // The line begins at the set position even though the file is shorter; the gap before it is
    // not checked.
    size_t end = ExpectLine(file, 102400, "at the limit");
    EXPECT_EQ(GetLogWritePosition(), end);
    EXPECT_EQ(file.find(kMarker), std::string::npos);

    SetLogWritePosition(102401);
    WriteLog("after the wrap");
    file = ReadAll(mRoot / "logfile.txt");
    ASSERT_GE(file.size(), 51200 + kMarker.size());
    // A position of 102,401 is past the limit, so the line goes to 51,200, behind the marker.
    EXPECT_EQ(file.substr(51200, kMarker.size()), kMarker);
    end = ExpectLine(file, 51200 + kMarker.size(), "after the wrap");
    EXPECT_EQ(GetLogWritePosition(), end);
    // The oldest lines stay at the start.
    ExpectLine(file, 0, "first line");

    // The next line follows on without another marker.
    WriteLog("next");
    file = ReadAll(mRoot / "logfile.txt");
    ExpectLine(file, end, "next");
    // Searching from 51,201 skips the marker already there, so any match would be a second one.
    EXPECT_EQ(file.find(kMarker, 51201), std::string::npos);
}

TEST_F(LogTest, FillingTheFileWrapsOnItsOwn)
{
    SetLogFolder(mRoot.c_str());
    std::string chunk(1000, 'c');
    int wrapped = -1;
    for (int i = 0; i < 120; ++i) {
        // The state is taken before the write, so wrapped records the first line written while the
        // position was already past the limit.
        bool past = GetLogWritePosition() > 102400;
        WriteLog("%03d %s", i, chunk.c_str());
        if (past && wrapped < 0)
            wrapped = i;
    }
    // Each line holds about 1,000 characters plus the number and stamp, so roughly a hundred fit
    // before the limit is crossed.
    ASSERT_GT(wrapped, 90);
    std::string file = ReadAll(mRoot / "logfile.txt");
    // The file never grows more than about one line past the limit, because the line after it
    // wraps.
    EXPECT_LT(file.size(), 102400u + 1100u);
    EXPECT_EQ(file.substr(51200, kMarker.size()), kMarker);
    char expected[8];
    snprintf(expected, sizeof expected, "%03d ", wrapped);
    ExpectLine(file, 51200 + kMarker.size(), expected + chunk);
}

TEST_F(LogTest, LongOutputIsCutAt29999Characters)
{
    SetLogFolder(mRoot.c_str());
    std::string longFormat(40000, 'f');
    std::string longArg(40000, 'a');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    WriteLog(longFormat.c_str());
#pragma GCC diagnostic pop
    WriteLog("%s", longArg.c_str());
    // A conversion that straddles the cut is formatted, then the output is cut.
    std::string prefix(29997, 'p');
    WriteLog("%s%d", prefix.c_str(), 12345);

    std::string file = ReadAll(mRoot / "logfile.txt");
    size_t at = ExpectLine(file, 0, std::string(29999, 'f'));
    at = ExpectLine(file, at, std::string(29999, 'a'));
    // 29,997 characters plus "12345" would be 30,002, so the cut at 29,999 keeps only "12".
    at = ExpectLine(file, at, prefix + "12");
    EXPECT_EQ(at, file.size());
}

TEST_F(LogTest, FallsBackToTmpWhenTheLogCannotBeOpened)
{
    // A folder under a regular file can be neither created nor written.
    std::ofstream(mRoot / "blocker") << "x";
    // The folder under a regular file can be neither created nor opened, so the line must go to
    // the fallback file.
    SetLogFolder((mRoot / "blocker" / "sub").c_str());
    WriteLog("to the fallback");
    std::string file = ReadAll(mRoot / FallbackName());
    EXPECT_EQ(ExpectLine(file, 0, "to the fallback"), file.size());
}

// The fallback file is this user's own, and a link planted at its name or
// the log's is never written through.
TEST_F(LogTest, NoLogIsWrittenThroughALink)
{
    std::ofstream(mRoot / "target") << "not a log";
    fs::create_directories(mRoot / "user");
    fs::create_symlink(mRoot / "target", mRoot / "user" / "logfile.txt");
    fs::create_symlink(mRoot / "target", mRoot / FallbackName());
    fs::create_symlink(mRoot / "target", mRoot / "kavrel.log");
    SetLogFolder((mRoot / "user").c_str());
    // SetLogFolder removed the planted link along with any old log, so it is planted again before
    // the write.
    fs::create_symlink(mRoot / "target", mRoot / "user" / "logfile.txt");
    WriteLog("nowhere");
    // The target still holds its own text, so none of the links was written through.
    EXPECT_EQ(ReadAll(mRoot / "target"), "not a log");
}

// A second copy of the program logging to the same folder neither deletes
// the first's log at its start nor writes over its lines.
TEST_F(LogTest, TwoProcessesKeepEachOthersLines)
{
    SetLogFolder(mRoot.c_str());
    WriteLog("first copy, before");
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child sets the same folder while the parent's log is open, writes, tells the parent
    // through ready, then waits on done before its second line.
    if (pid == 0) {
        SetLogFolder(mRoot.c_str());
        WriteLog("second copy, at its start");
        char c = 1;
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        WriteLog("second copy, later");
        // _exit ends the child without running the test framework's teardown a second time.
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    WriteLog("first copy, meanwhile");
    ASSERT_EQ(write(done[1], &c, 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    WriteLog("first copy, alone again");

    const std::string file = ReadAll(mRoot / "logfile.txt");
    size_t at = ExpectLine(file, 0, "first copy, before");
    // Each process's line starts at the file's shared end rather than at its own stale position,
    // so the lines interleave in the order the pipes force.
    at = ExpectLine(file, at, "second copy, at its start");
    at = ExpectLine(file, at, "first copy, meanwhile");
    at = ExpectLine(file, at, "second copy, later");
    EXPECT_EQ(ExpectLine(file, at, "first copy, alone again"), file.size());
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        close(fd);
}

// A copy that starts, logs one line and quits between two lines of the
// first: the first's next line goes after it, not over it, whether that
// line went on at the end or wrapped the log around.
TEST_F(LogTest, ACopyThatQuitBetweenTwoLinesKeepsItsLine)
{
    const std::string filler(1000, 'f');
    // The child's line is longer than the parent's next one, so any overwrite would leave part of
    // it visible.
    const std::string secondLine = "second copy, its one line, longer than the first's next";
    for (bool wraps : {false, true}) {
        SCOPED_TRACE(wraps ? "its line wraps the log" : "its line goes on at the end");
        const fs::path folder = mRoot / (wraps ? "wraps" : "ends");
        SetLogFolder(folder.c_str());
        WriteLog("first copy, before");
        // Fills the log until its position passes the limit, so the child's single line is the one
        // that wraps.
        while (wraps && GetLogWritePosition() <= 102400)
            WriteLog("%s", filler.c_str());
        const size_t secondAt = wraps ? 51200 + kMarker.size() : GetLogWritePosition();

        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SetLogFolder(folder.c_str());
            WriteLog("%s", secondLine.c_str());
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        WriteLog("first copy, after");

        const std::string file = ReadAll(folder / "logfile.txt");
        ExpectLine(file, 0, "first copy, before");
        if (wraps) {
            EXPECT_EQ(file.substr(51200, kMarker.size()), kMarker);
        }
        size_t at = ExpectLine(file, secondAt, secondLine);
        at = ExpectLine(file, at, "first copy, after");
        // The parent's position follows the file, now just past its own line, rather than its own
        // earlier value.
        EXPECT_EQ(GetLogWritePosition(), at);
        if (!wraps) {
            // Without a wrap nothing else follows; after a wrap the older lines past this point
            // remain, so no size check is made there.
            EXPECT_EQ(at, file.size());
        }
    }
}

TEST_F(LogTest, ConcurrentLinesStayWhole)
{
    SetLogFolder(mRoot.c_str());
    constexpr int kThreads = 8;
    constexpr int kLines = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            std::string body(40, char('a' + t));
            for (int i = 0; i < kLines; ++i)
                WriteLog("thread %d line %03d %s", t, i, body.c_str());
        });
    for (std::thread& thread : threads)
        thread.join();

    std::string file = ReadAll(mRoot / "logfile.txt");
    // Some 800 lines of about 85 bytes each stay below the limit, so the file holds every line in
    // place.
    ASSERT_LT(file.size(), 102400u); // no wrap in this test
    std::regex line(R"(thread ([0-9]) line ([0-9]{3}) ([a-z]{40}))");
    std::set<std::pair<int, int>> seen;
    size_t at = 0;
    while (at < file.size()) {
        size_t end = file.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        std::string text = file.substr(at, end - at);
        std::smatch stamp;
        ASSERT_TRUE(std::regex_search(text, stamp, kStamp, std::regex_constants::match_continuous))
            << text;
        std::string message = text.substr(stamp.length());
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(message, parts, line)) << message;
        int t = std::stoi(parts[1]);
        EXPECT_EQ(parts[3].str(), std::string(40, char('a' + t)));
        // The set turns a repeated thread and line pair into a failure; together with the total
        // below it proves every line appears exactly once.
        EXPECT_TRUE(seen.insert({t, std::stoi(parts[2])}).second) << message;
        at = end + 1;
    }
    EXPECT_EQ(seen.size(), size_t(kThreads * kLines));
    EXPECT_EQ(GetLogWritePosition(), file.size());
}
