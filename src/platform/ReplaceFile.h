#pragma once
#include <cstdint>
#include <functional>

#include <sys/types.h>

#include "platform/TString.h"

// Replaces a file of the user or common folder as a whole: the bytes go to a
// new temporary file beside it, named `tempName` plus "." and the process
// id (made with O_EXCL, so no link or file there is followed or shared with
// another process), are written, synced and closed with every result
// checked, and the temporary file is then renamed over `name`, so that a
// crash or a full disk leaves the old file or the new one, never a part.
// Missing folders are made; a stale file at `tempName` itself is removed.
// `beforeRename`, when given, runs just before the rename; false abandons
// the write there and leaves the temporary file, as a crash would. False
// (logged) when the name is not a file on disk or any step fails; the old
// file is then untouched.
bool ReplaceFileWhole(const TString& name, const TString& tempName, const void* bytes, uint32_t size,
                      const std::function<bool()>& beforeRename = {});

// The system calls the write goes through; tests put failing ones in place
// (a full disk at the write, the sync or the close). Null: the system's.
// Answers the calls it replaces (null for the system's).
struct TReplaceFileCalls {
    ssize_t (*write)(int fd, const void* bytes, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
};
const TReplaceFileCalls* SetReplaceFileCalls(const TReplaceFileCalls* calls);
