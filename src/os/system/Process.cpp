/*
 * Starts other programs with posix_spawnp, either detached with a thread that reaps them or waited
 * for, and opens URLs through an external opener. It also finds the running executable through
 * /proc. It loads one test-hook library at a time with dlopen and keeps its handle in gHookLibrary
 * until the next load or unload. It makes random GUIDs from getrandom.
 */
#include "os/system/Process.h"

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "os/system/Thread.h"

extern char** environ;

namespace {

void* gHookLibrary = nullptr;

// Returns the child's pid, or -1. The child gets program as argv[0] and exactly one argument,
// which is empty when none is given. posix_spawnp searches PATH when program has no slash.
pid_t Spawn(const char* program, const char* argument)
{
    if (!program || !*program)
        return -1;
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument ? argument : ""), nullptr};
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0)
        return -1;
    // The child starts with default signal handling and nothing blocked,
    // whatever SDL or the sound thread changed here.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // These four signals go back to their default action in the child.
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // environ passes this process's environment unchanged.
    int rc = posix_spawnp(&pid, program, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

int WaitFor(pid_t pid)
{
    int status = 0;
    // Retries when a signal interrupts the wait; any other error gives -1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A child ended by a signal also gives -1, the same as a failed wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::string OsExecutablePath()
{
    char buffer[4096];
    // readlink adds no terminator, so the string is built from n.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // A path that fills the buffer may have been cut short.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer))
        return std::string();
    return std::string(buffer, size_t(n));
}

int32_t OsStartProgram(const char* program, const char* argument)
{
    pid_t pid = Spawn(program, argument);
    if (pid <= 0)
        return -1;
    // Without a thread to reap it (refused, and logged), the child stays
    // unreaped until we exit.
    std::thread reaper;
    // The reaper captures only the pid and is detached, so no one has to join it.
    if (OsStartThread(reaper, "The thread that waits for a started program", [pid] { WaitFor(pid); }))
        reaper.detach();
    return int32_t(pid);
}

int32_t OsRunProgram(const char* program, const char* argument)
{
    pid_t pid = Spawn(program, argument);
    if (pid <= 0)
        return -1;
    // Blocks the calling thread until the child ends.
    return WaitFor(pid);
}

bool OsOpenUrl(const char* url, const char* program)
{
    // A URL starting with '-' would reach the opener as an option, so it is refused.
    if (!url || !*url || url[0] == '-')
        return false;
    const char* opener = program;
    // An explicit program wins, then a non-empty environment variable, then xdg-open.
    if (!opener || !*opener) {
        const char* env = getenv("QUILLORY_URL_OPENER");
        opener = (env && *env) ? env : "xdg-open";
    }
    // True means only that the opener started, not that the URL was opened.
    return OsStartProgram(opener, url) > 0;
}

OsTestHookFn OsLoadTestHook(const std::string& path)
{
    // Any previous hook library is closed first, so a function pointer taken from it must not be
    // used after this call.
    OsUnloadTestHook();
    // Only a path: never a search through the library path.
    if (path.find('/') == std::string::npos)
        return nullptr;
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than at the
    // first call.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    void* symbol = dlsym(library, "TestHook");
    if (!symbol) {
        dlclose(library);
        return nullptr;
    }
    gHookLibrary = library;
    return reinterpret_cast<OsTestHookFn>(symbol);
}

void OsUnloadTestHook()
{
    if (gHookLibrary) {
        dlclose(gHookLibrary);
        gHookLibrary = nullptr;
    }
}

bool OsNewGuid(OsGuid* guid)
{
    if (!guid)
        return false;
    size_t got = 0;
    // getrandom may return fewer bytes than asked for; the loop fills the rest.
    while (got < sizeof guid->bytes) {
        ssize_t n = getrandom(guid->bytes + got, sizeof guid->bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        got += size_t(n);
    }
    // Marks the GUID as random. The high nibble of byte 6 becomes 4, and the top two bits of byte
    // 8 become 10.
    guid->bytes[6] = uint8_t((guid->bytes[6] & 0x0F) | 0x40);
    guid->bytes[8] = uint8_t((guid->bytes[8] & 0x3F) | 0x80);
    return true;
}

std::string OsGuidToString(const OsGuid& guid)
{
    // 32 hex digits, four dashes and two braces make 38 characters, which fit in 40 with the
    // terminator.
    char out[40];
    const uint8_t* b = guid.bytes;
    std::snprintf(out, sizeof out, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                  b[15]);
    return out;
}
