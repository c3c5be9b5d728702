#pragma once
// Starting the game binary as a child process and finding, closing and
// focusing its window on the X server named by $DISPLAY.
#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/Patience.h"

// A temporary folder, removed with its contents at destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// How long a game may take to open its window and reach its first idle event
// (waits give it Patience.h's factor). A quiet machine takes a few seconds;
// two cores that start the played games beside it took over a minute.
constexpr std::chrono::seconds kStartTimeout{60};

struct ChildOptions {
    std::vector<std::string> arguments;           // after the program name
    std::vector<std::string> environment;         // "NAME=value", added or replacing
    std::string program;                          // empty: the game binary
    std::string stderrPath;                       // empty: inherited; else written there
};

// Starts the program; -1 when it could not be started.
pid_t StartChild(const ChildOptions& options);
// Environment entries that give a child running the game fast unwinding and
// no leak check in sanitizer builds, and the GL driver a player's game gets
// (see the definition for why).
std::vector<std::string> ChildSanitizerEnvironment();
// Waits for the child to end; its exit status (0..255), -1 when it ended by
// a signal, or nothing when the time ran out.
std::optional<int> WaitChild(pid_t pid, std::chrono::milliseconds timeout);
bool IsRunning(pid_t pid);
// Kills and reaps a child that is still running.
void KillChild(pid_t pid);

class XClient {
public:
    XClient();
    ~XClient();
    bool IsOpen() const { return mDisplay != nullptr; }
    Display* GetDisplay() const { return mDisplay; }

    // A viewable top-level window whose _NET_WM_PID is pid; 0 when none.
    Window FindWindowOfProcess(pid_t pid);
    Window WaitForWindowOfProcess(pid_t pid, std::chrono::milliseconds timeout);
    // Asks the window to close as a window manager does (WM_DELETE_WINDOW).
    bool SendDeleteWindow(Window window);
    // Pings the window as a window manager does (_NET_WM_PING) and waits for
    // the answer: true once the program's event loop has run since the call.
    bool Ping(Window window, std::chrono::milliseconds timeout);
    // A small window of our own that takes the input focus.
    Window MakeFocusedWindow();
    Window GetFocus();
    // True once the window shows more than a few colours: something has
    // been drawn in it.
    bool ShowsAPicture(Window window);
    std::string GetTitle(Window window);

private:
    Window Search(Window parent, unsigned long pid, int depth);

    Display* mDisplay = nullptr;
};

