#include "platform/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/system/Folders.h"
#include "platform/AssetNames.h"
#include "platform/Log.h"

namespace {

const TReplaceFileCalls kSystemCalls = {&::write, &::fsync, &::close};
const TReplaceFileCalls* gCalls = &kSystemCalls;

bool SyncFolder(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// A new file at `path`, never one that is there already nor a link's
// target. A file of this name can only be left by a dead process of ours
// with the same id: it is removed once.
int CreateNewFile(const std::string& path)
{
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST && unlink(path.c_str()) == 0)
        fd = open(path.c_str(), flags, 0666);
    return fd;
}

bool WriteAll(int fd, const uint8_t* bytes, uint32_t size)
{
    while (size > 0) {
        const ssize_t done = gCalls->write(fd, bytes, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        size -= uint32_t(done);
    }
    return true;
}

// Writes, syncs and closes, checking the size on the disk as well: a full
// disk may show only at the sync or the close.
bool WriteAndClose(int fd, const void* bytes, uint32_t size)
{
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(bytes), size);
    ok = ok && gCalls->fsync(fd) == 0;
    struct stat st;
    if (ok && fstat(fd, &st) == 0 && uint64_t(st.st_size) != size) {
        errno = EIO;
        ok = false;
    }
    const int saved = errno;
    const bool closed = gCalls->close(fd) == 0;
    if (ok)
        return closed;
    errno = saved;
    return false;
}

} // namespace

const TReplaceFileCalls* SetReplaceFileCalls(const TReplaceFileCalls* calls)
{
    const TReplaceFileCalls* previous = std::exchange(gCalls, calls ? calls : &kSystemCalls);
    return previous == &kSystemCalls ? nullptr : previous;
}

bool ReplaceFileWhole(const TString& name, const TString& tempName, const void* bytes, uint32_t size,
                      const std::function<bool()>& beforeRename)
{
    const TString resolved = ResolveAssetPath(name, false);
    const TString resolvedTemp = ResolveAssetPath(tempName, false);
    if (!IsDiskPath(resolved) || !IsDiskPath(resolvedTemp)) {
        WriteLog("%s is not a file on disk; not written", name.c_str());
        return false;
    }
    const std::string path(resolved.c_str());
    const std::string tempPath = std::string(resolvedTemp.c_str()) + "." + std::to_string(getpid());
    OsMakeFolders(FolderOf(path));
    // Left by an older writer that used the name as it stands.
    unlink(resolvedTemp.c_str());

    const int fd = CreateNewFile(tempPath);
    if (fd < 0) {
        WriteLog("Could not open %s for writing (%s); %s left as it was", tempPath.c_str(), std::strerror(errno),
                 path.c_str());
        return false;
    }
    if (!WriteAndClose(fd, bytes, size)) {
        WriteLog("Could not write %s (%s); %s left as it was", tempPath.c_str(), std::strerror(errno),
                 path.c_str());
        unlink(tempPath.c_str());
        return false;
    }
    if (beforeRename && !beforeRename())
        return false;
    if (std::rename(tempPath.c_str(), path.c_str()) != 0) {
        WriteLog("Could not replace %s (%s)", path.c_str(), std::strerror(errno));
        unlink(tempPath.c_str());
        return false;
    }
    SyncFolder(FolderOf(path));
    return true;
}
