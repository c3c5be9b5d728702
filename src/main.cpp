// Process entry: hands the command line and the game's main function to the
// framework. Memory that runs out where no caller handles it ends the
// program here: "out of memory" on standard error and in the log, exit code
// 255.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/PlatformMain.h"
#include "game/show/GameMain.h"
#include "platform/CommandLine.h"
#include "platform/Log.h"

namespace {

constexpr int kOutOfMemoryExit = 255;

[[noreturn]] void EndOutOfMemory()
{
    std::fputs("out of memory\n", stderr);
    std::fflush(stderr);
    try {
        WriteLog("out of memory");
    } catch (...) {
        // Standard error has said it.
    }
    // Other threads still run and the unwound frames left objects alive:
    // end without destructors.
    std::_Exit(kOutOfMemoryExit);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        TString commandLine = JoinCommandLine(argc, argv);
        return PlatformMain(commandLine.c_str(), 1, &GameMain, false);
    } catch (const std::bad_alloc&) {
        EndOutOfMemory();
    }
}
