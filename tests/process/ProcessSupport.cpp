/*
 * Starts child processes with an environment merged from this process's own and the given entries,
 * and optionally sends their standard error to a file. It waits for, polls and kills them, and
 * uses an Xlib connection to find, close, ping, focus and inspect their windows. StartChild's pid
 * is reaped by whichever of WaitChild, IsRunning or KillChild first sees the child end, because
 * all of them call waitpid. XClient keeps one Display for its life, and its waits poll through
 * WaitUntil. Every X error is ignored, so requests about vanished windows just give empty results.
 */
#include "ProcessSupport.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

// The parent's environment is copied into every child; entries of options.environment replace
// inherited ones with the same name.
extern char** environ;

TempFolder::TempFolder()
{
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder; on failure mPath stays
    // empty, which callers check through Path().
    char pattern[] = "/tmp/quillory-process-XXXXXX";
    if (char* made = mkdtemp(pattern))
        mPath = made;
}

TempFolder::~TempFolder()
{
    // An empty path means no folder was made; the error_code overload keeps the destructor from
    // throwing.
    if (!mPath.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
}

pid_t StartChild(const ChildOptions& options)
{
    // argv[0] is the program path itself, and posix_spawn, unlike posix_spawnp, does not search
    // PATH, so a relative path is taken from the current directory.
    std::string program = options.program.empty() ? QUILLORY_BINARY : options.program;
    std::vector<std::string> args;
    args.push_back(program);
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // The name is everything before the first '='; an entry with no '=' gives npos and so
        // counts whole as its name.
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // For example, an inherited DISPLAY=:0 and an option DISPLAY=:4711 leave only
        // DISPLAY=:4711, appended after the inherited entries; duplicates among the options are
        // all kept.
        for (const std::string& extra : options.environment)
            replaced |= extra.substr(0, extra.find('=')) == name;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), options.environment.begin(), options.environment.end());

    // These pointers point into args and env, which must not be resized before posix_spawn copies
    // them; both arrays end with the null entry exec requires.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is opened and truncated in the child before exec, so each start writes a fresh
    // file; with an empty path standard error is inherited.
    if (!options.stderrPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, options.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno; any nonzero result becomes -1.
    int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// The game shuts its GL driver down before it ends; the driver's frames have
// no names after that, so the leak checker can tell the driver's own
// allocations from the game's only through the GL vendor library further
// down the stack, which takes the slow unwinder. The slow unwinder deadlocks
// in the software driver's shader compiler (it allocates while it holds the
// unwinder's lock), so the game runs with fast unwinding and without the
// leak check; the framework's start-up and shut-down are leak-checked in
// this process instead. With fast unwinding the game draws with llvmpipe,
// as a player's does, not with the softpipe this process takes for its
// own GL (XvfbSession.cpp): softpipe is several times slower, too slow
// for the game's screens to follow a click in the AddressSanitizer build.
std::vector<std::string> ChildSanitizerEnvironment()
{
    // The inherited options come first and these last; since sanitizer flags are parsed left to
    // right, for example an inherited detect_leaks=1 is overridden by detect_leaks=0.
    std::string asan = "detect_leaks=0:fast_unwind_on_malloc=1";
    if (const char* inherited = getenv("ASAN_OPTIONS"); inherited && *inherited)
        asan = std::string(inherited) + ":" + asan;
    // The empty LSAN_OPTIONS replaces any inherited leak-checker options in StartChild's merge.
    return {"ASAN_OPTIONS=" + asan, "LSAN_OPTIONS=", "GALLIUM_DRIVER=llvmpipe"};
}

std::optional<int> WaitChild(pid_t pid, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + Patient(timeout);
    for (;;) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child runs and the pid once it has ended. It
        // returns -1 when the pid is no child or was already reaped, for example by IsRunning.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0)
            return -1;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        // The deadline is checked only after a waitpid, so even a zero timeout reports a child
        // that has already ended.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool IsRunning(pid_t pid)
{
    int status = 0;
    // Returns false both for an ended child, which this call then reaps, and when waitpid fails;
    // later waits on the pid find nothing.
    return waitpid(pid, &status, WNOHANG) == 0;
}

void KillChild(pid_t pid)
{
    // Non-positive pids are skipped because kill with 0 or -1 would signal a process group or
    // every process.
    if (pid <= 0 || !IsRunning(pid))
        return;
    kill(pid, SIGKILL);
    int status = 0;
    // The blocking wait reaps the killed child so no zombie is left.
    waitpid(pid, &status, 0);
}

namespace {

// Windows of other processes come and go while we look at them; a request
// about a window that has just gone is not an error here.
int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

XClient::XClient()
{
    // The handler is process-wide and is installed before XOpenDisplay, so the first requests are
    // already covered.
    XSetErrorHandler(&IgnoreXErrors);
    // A null name means $DISPLAY; on failure mDisplay stays null and the public methods return 0,
    // false or empty.
    mDisplay = XOpenDisplay(nullptr);
}

XClient::~XClient()
{
    if (mDisplay)
        XCloseDisplay(mDisplay);
}

// Depth 0 scans the root's children, and recursion stops at depth 2, so windows three levels below
// the root are checked but their children are not.
Window XClient::Search(Window parent, unsigned long pid, int depth)
{
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(mDisplay, parent, &root, &parentOut, &children, &count))
        return 0;
    Atom pidAtom = XInternAtom(mDisplay, "_NET_WM_PID", False);
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(mDisplay, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data) {
            // Xlib returns 32-bit properties as arrays of C long, so the value is read as unsigned
            // long even on 64-bit hosts.
            unsigned long value = items == 1 && format == 32 ? *reinterpret_cast<unsigned long*>(data) : 0;
            XFree(data);
            XWindowAttributes attributes{};
            // Only a viewable window matches, so an unmapped window of the process is passed over
            // and the search continues into its children.
            if (value == pid && XGetWindowAttributes(mDisplay, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
        }
        // The search descends only while nothing is found, so the first match in depth-first order
        // wins.
        if (!found && depth < 2)
            found = Search(children[i], pid, depth + 1);
    }
    if (children)
        XFree(children);
    return found;
}

Window XClient::FindWindowOfProcess(pid_t pid)
{
    if (!mDisplay)
        return 0;
    // XSync makes the server finish this client's earlier requests before the tree is read.
    XSync(mDisplay, False);
    return Search(DefaultRootWindow(mDisplay), static_cast<unsigned long>(pid), 0);
}

Window XClient::WaitForWindowOfProcess(pid_t pid, std::chrono::milliseconds timeout)
{
    Window window = 0;
    // The predicate also stops once the child has ended, so a crash gives 0 at once; the
    // assignment keeps the last window found.
    WaitUntil([&] { return (window = FindWindowOfProcess(pid)) != 0 || !IsRunning(pid); }, timeout);
    return window;
}

bool XClient::SendDeleteWindow(Window window)
{
    if (!mDisplay || !window)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(mDisplay, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An event mask of 0 delivers the event to the client that created the window; the Status only
    // says the event was sent, not that it was acted on.
    Status sent = XSendEvent(mDisplay, window, False, NoEventMask, &event);
    XFlush(mDisplay);
    return sent != 0;
}

bool XClient::Ping(Window window, std::chrono::milliseconds timeout)
{
    if (!mDisplay || !window)
        return false;
    // The answer comes back to the root window, to whoever listens there.
    const Window root = DefaultRootWindow(mDisplay);
    const Atom protocols = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(mDisplay, "_NET_WM_PING", False);
    // The static counter gives each ping across all XClients its own token, so a late reply to an
    // earlier ping is not taken for this one.
    static long serial = 0;
    const long token = ++serial;
    // The program answers by sending the event to the root window, and selecting
    // SubstructureNotify there lets this client receive it.
    XSelectInput(mDisplay, root, SubstructureNotifyMask);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(ping);
    event.xclient.data.l[1] = token;
    event.xclient.data.l[2] = long(window);
    bool answered = XSendEvent(mDisplay, window, False, NoEventMask, &event) != 0;
    XFlush(mDisplay);
    answered = answered && WaitUntil(
        [&] {
            // Drains the queue, dropping unrelated events, until the reply with the matching atom
            // and token appears.
            while (XPending(mDisplay) > 0) {
                XEvent reply{};
                XNextEvent(mDisplay, &reply);
                if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                    reply.xclient.data.l[0] == long(ping) && reply.xclient.data.l[1] == token)
                    return true;
            }
            return false;
        },
        timeout);
    // Input is deselected, and XSync with discard True drops events that arrived after the reply,
    // so later calls start with an empty queue.
    XSelectInput(mDisplay, root, NoEventMask);
    XSync(mDisplay, True);
    return answered;
}

Window XClient::MakeFocusedWindow()
{
    if (!mDisplay)
        return 0;
    Window root = DefaultRootWindow(mDisplay);
    Window window = XCreateSimpleWindow(mDisplay, root, 900, 700, 64, 64, 0, 0, 0);
    XMapRaised(mDisplay, window);
    XSync(mDisplay, False);
    // The focus is set once the window is viewable, or in any case when the wait ends; the wait's
    // result is ignored.
    WaitUntil(
        [&] {
            XWindowAttributes attributes{};
            XGetWindowAttributes(mDisplay, window, &attributes);
            return attributes.map_state == IsViewable;
        },
        std::chrono::seconds(2));
    XSetInputFocus(mDisplay, window, RevertToParent, CurrentTime);
    XSync(mDisplay, False);
    return window;
}

Window XClient::GetFocus()
{
    if (!mDisplay)
        return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(mDisplay, &focus, &revert);
    return focus;
}

bool XClient::ShowsAPicture(Window window)
{
    XWindowAttributes attributes{};
    if (!mDisplay || !window || !XGetWindowAttributes(mDisplay, window, &attributes))
        return false;
    // A window that is not viewable makes XGetImage fail and return null.
    XImage* image = XGetImage(mDisplay, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    std::set<unsigned long> colours;
    // Every fourth pixel in both directions is sampled, stopping at 17 distinct values. For
    // example, a 640x480 window gives at most 160x120 samples, and a plain fill stays at 16 or
    // fewer and reads false.
    for (int y = 0; y < attributes.height && colours.size() <= 16; y += 4)
        for (int x = 0; x < attributes.width && colours.size() <= 16; x += 4)
            colours.insert(XGetPixel(image, x, y));
    XDestroyImage(image);
    return colours.size() > 16;
}

std::string XClient::GetTitle(Window window)
{
    if (!mDisplay || !window)
        return std::string();
    Atom utf8 = XInternAtom(mDisplay, "UTF8_STRING", False);
    Atom netName = XInternAtom(mDisplay, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // long_length counts 32-bit units, so at most 4096 bytes are read; a longer title is cut, and
    // a window with only WM_NAME gives an empty string.
    if (XGetWindowProperty(mDisplay, window, netName, 0, 1024, False, utf8, &type, &format, &items, &after,
                           &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), items);
        XFree(data);
    }
    return title;
}
