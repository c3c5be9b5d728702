// Process entry: hands the command line and the game's main function to the
// framework. Memory that runs out where no caller handles it ends the
// program as it ends every thread of ours (OsEndOutOfMemory): "out of
// memory" on standard error and in the log, exit code 255.
#include "app/PlatformMain.h"
#include "game/show/GameMain.h"
#include "os/system/Thread.h"
#include "platform/CommandLine.h"

int main(int argc, char** argv)
{
    return OsRunOrEndOutOfMemory([&] {
        TString commandLine = JoinCommandLine(argc, argv);
        return PlatformMain(commandLine.c_str(), 1, &GameMain, false);
    });
}
