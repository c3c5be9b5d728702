#include "platform/Log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxMessage = 29999;
constexpr uint32_t kWrapAt = 102400;
constexpr uint32_t kWrapTo = 51200;
constexpr char kWrapMarker[] =
    "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";

std::mutex gLogMutex;
std::string gLogPath;       // empty: logging off
uint32_t gWritePosition = 0;
char gMessage[kMaxMessage + 1];
// "logfile.lock" beside the log. Every process that logs to the folder
// holds a read lock on its byte 0 for as long as it does, so a copy that
// starts can see whether another shares the log; byte 1 is locked while a
// line is written, so copies write one at a time. The file's bytes hold the
// last line's record (LastLine): the copies share one write position.
int gLockFd = -1;
constexpr off_t kAliveByte = 0;
constexpr off_t kWriteByte = 1;

// The line written last by any copy: its number, counted over all copies
// (0: none yet), and the file offset after it.
struct LastLine {
    uint64_t serial = 0;
    uint64_t end = 0;
};
// The record as this process left it with its last line; while it stands,
// nobody else wrote since.
uint64_t gOurSerial = 0;

bool LockByte(short type, off_t at)
{
    if (gLockFd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    while (fcntl(gLockFd, F_SETLKW, &lock) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// Whether another process logs to the same folder (a process never sees
// its own locks here).
bool SharedWithAnotherCopy()
{
    if (gLockFd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kAliveByte;
    lock.l_len = 1;
    return fcntl(gLockFd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// Per user, so that users never share (or plant) one another's file.
std::string FallbackPath()
{
    const char* tmp = getenv("TMPDIR");
    if (!tmp || !*tmp)
        tmp = "/tmp";
    return std::string(tmp) + "/kavrel-" + std::to_string(getuid()) + ".log";
}

// Opened for reading and writing, made when missing; never through a link,
// and only a regular file of this user.
FILE* OpenNoLink(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    struct stat st;
    FILE* file = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid())
        file = fdopen(fd, "r+");
    if (!file)
        close(fd);
    return file;
}

FILE* OpenLogFile()
{
    FILE* file = OpenNoLink(gLogPath);
    return file ? file : OpenNoLink(FallbackPath());
}

LastLine ReadLastLine()
{
    LastLine last;
    if (gLockFd < 0 || pread(gLockFd, &last, sizeof last, 0) != ssize_t(sizeof last))
        return LastLine();
    return last;
}

// Another copy wrote since our last line (or an earlier run did, before
// the log was made new): ours goes after that line, never past the file's
// end.
void FollowOtherCopy(FILE* file, const LastLine& last)
{
    struct stat st;
    const uint64_t size = fstat(fileno(file), &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
    gWritePosition = uint32_t(last.end < size ? last.end : size);
}

// Our line is now the last; when the record cannot be written, the old one
// still tells whether another copy writes after us.
void RecordOurLine(const LastLine& before)
{
    LastLine ours;
    ours.serial = before.serial + 1;
    ours.end = gWritePosition;
    const bool recorded = gLockFd >= 0 && pwrite(gLockFd, &ours, sizeof ours, 0) == ssize_t(sizeof ours);
    gOurSerial = recorded ? ours.serial : before.serial;
}

// mkdir -p; failures show up later when the file cannot be opened.
void MakeFolders(const std::string& folder)
{
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') {
            std::string part = folder.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                return;
        }
    }
}

} // namespace

void SetLogFolder(const char* folder)
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    if (gLockFd >= 0) {
        close(gLockFd);
        gLockFd = -1;
    }
    if (!folder || !*folder) {
        gLogPath.clear();
        return;
    }
    MakeFolders(folder);
    gLogPath = std::string(folder) + "/logfile.txt";
    gLockFd = open((std::string(folder) + "/logfile.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                   0600);
    // Another copy's log is kept: its lines go on after them. Alone, a new
    // log starts (the record an earlier run left in the lock file points
    // past its end, so the first line still goes to 0).
    LockByte(F_WRLCK, kWriteByte);
    if (!SharedWithAnotherCopy())
        remove(gLogPath.c_str());
    LockByte(F_RDLCK, kAliveByte);
    LockByte(F_UNLCK, kWriteByte);
    gWritePosition = 0;
    gOurSerial = 0;
}

void WriteLog(const char* format, ...)
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    if (gLogPath.empty() || !format)
        return;

    // The output, not the format, is cut: cutting a format could split a
    // conversion.
    va_list args;
    va_start(args, format);
    int written = vsnprintf(gMessage, sizeof gMessage, format, args);
    va_end(args);
    if (written < 0)
        gMessage[0] = 0;

    time_t now = time(nullptr);
    char stamp[64];
    if (!ctime_r(&now, stamp))
        stamp[0] = 0;
    for (char* p = stamp; *p; ++p)
        if (*p == '\n') {
            *p = 0;
            break;
        }

    LockByte(F_WRLCK, kWriteByte);
    FILE* file = OpenLogFile();
    if (!file) {
        LockByte(F_UNLCK, kWriteByte);
        return;
    }
    // A line of another copy since ours (whether or not that copy still
    // runs): ours goes after it.
    const LastLine last = ReadLastLine();
    if (last.serial != gOurSerial)
        FollowOtherCopy(file, last);
    if (gWritePosition <= kWrapAt) {
        fseek(file, long(gWritePosition), SEEK_SET);
    } else {
        fseek(file, long(kWrapTo), SEEK_SET);
        gWritePosition = kWrapTo;
        fputs(kWrapMarker, file);
    }
    fprintf(file, "%s: %s\n", stamp, gMessage);
    long end = ftell(file);
    if (end >= 0)
        gWritePosition = uint32_t(end);
    fflush(file);
    fclose(file);
    RecordOurLine(last);
    LockByte(F_UNLCK, kWriteByte);
}

void WriteError(const char* format, ...)
{
    if (!format)
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    int written = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (written < 0)
        line[0] = 0;
    fprintf(stderr, "%s\n", line);
    WriteLog("%s", line);
}

TString GetLogPath()
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    // A fresh copy: the caller may be on another thread.
    return TString(gLogPath.c_str());
}

uint32_t GetLogWritePosition()
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    return gWritePosition;
}

void SetLogWritePosition(uint32_t position)
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    gWritePosition = position;
}
