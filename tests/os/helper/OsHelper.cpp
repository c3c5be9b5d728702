// A second process for the stand-in layer's tests.
//
// With QUILLORY_HELPER_OUT set it appends a record of its arguments to that
// file (argument count, then each argument followed by a NUL) and exits 0: a
// stand-in URL opener. Otherwise the first argument picks a mode:
//   claim NAME              exit 10 first, 11 already running, 12 failed
//   claim-hold NAME MS      claim, print the result code and a newline, hold MS
//   claim-spawn NAME MS     claim, start "sleep"-like child (this helper
//                           holding MS), then exit at once
//   hold MS                 sleep MS
//   thread-out-of-memory LOG  log lines appended to LOG; a thread of ours
//                           whose body runs out of memory, joined (the
//                           program must end before it returns)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "os/system/Instance.h"
#include "os/system/Process.h"
#include "os/system/Thread.h"
#include "os/system/Time.h"

namespace {

int ClaimCode(const char* name)
{
    switch (OsClaimInstance(name)) {
    case OsInstanceClaim::First:
        return 10;
    case OsInstanceClaim::AlreadyRunning:
        return 11;
    case OsInstanceClaim::Failed:
        return 12;
    }
    return 13;
}

const char* gLogFile = nullptr;

void AppendToLog(const char* line)
{
    if (FILE* f = fopen(gLogFile, "ab")) {
        fprintf(f, "%s\n", line);
        fclose(f);
    }
}

int RunOutOfMemoryOnAThread(const char* logFile)
{
    gLogFile = logFile;
    OsSetLogSink(&AppendToLog);
    std::thread thread;
    if (!OsStartThread(thread, "The test thread", [] { throw std::bad_alloc(); }))
        return 4;
    thread.join();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* out = getenv("QUILLORY_HELPER_OUT")) {
        FILE* f = fopen(out, "ab");
        if (!f)
            return 2;
        fprintf(f, "%d", argc - 1);
        fputc(0, f);
        for (int i = 1; i < argc; ++i) {
            fputs(argv[i], f);
            fputc(0, f);
        }
        fclose(f);
        return 0;
    }
    if (argc >= 3 && strcmp(argv[1], "claim") == 0)
        return ClaimCode(argv[2]);
    if (argc >= 4 && strcmp(argv[1], "claim-hold") == 0) {
        int code = ClaimCode(argv[2]);
        printf("%d\n", code);
        fflush(stdout);
        OsSleepMs(atoi(argv[3]));
        return code;
    }
    if (argc >= 4 && strcmp(argv[1], "claim-spawn") == 0) {
        int code = ClaimCode(argv[2]);
        if (code != 10)
            return code;
        std::string self = OsExecutablePath();
        std::string hold = std::string("hold-") + argv[3];
        if (OsStartProgram(self.c_str(), hold.c_str()) < 0)
            return 14;
        return 10;
    }
    if (argc >= 2 && strncmp(argv[1], "hold-", 5) == 0) {
        OsSleepMs(atoi(argv[1] + 5));
        return 0;
    }
    if (argc >= 3 && strcmp(argv[1], "thread-out-of-memory") == 0)
        return RunOutOfMemoryOnAThread(argv[2]);
    return 3;
}
