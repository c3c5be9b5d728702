/*
 * Starts the helper program for process tests, waits for it and reads its output, and provides
 * file reading and a temporary folder. StartHelper spawns the helper, optionally with its stdout
 * or stderr sent into a pipe. WaitHelper reaps it and closes that pipe. RunHelper joins the two
 * and returns the exit status: -1 if the helper did not exit normally, -2 if it could not be
 * started. TempFolder makes a unique folder under /tmp, leaves path empty on failure, and deletes
 * the folder and its contents when destroyed.
 */
#pragma once
// Runs the helper program with any argument list (the layer under test
// itself only ever passes one argument).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Patience.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

struct HelperProcess {
    pid_t pid = -1;
    int out = -1;  // read end of its captured output, when asked for
};

// Which of the helper's outputs the test reads.
enum class HelperCapture { None, Stdout, Stderr };

inline HelperProcess StartHelper(const std::vector<std::string>& args, HelperCapture capture = HelperCapture::None)
{
    std::vector<char*> argv;
    // Static, so the pointer handed to argv stays valid for the spawn.
    static std::string helper = QUILLORY_OS_HELPER;
    argv.push_back(helper.data());
    // argv needs non-const char pointers that outlive the spawn, so the arguments are copied
    // first.
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    HelperProcess p;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    int fds[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of the child. The dup2 target descriptor does not inherit
    // that flag, so only the chosen output reaches the child.
    if (capture != HelperCapture::None && pipe2(fds, O_CLOEXEC) == 0)
        posix_spawn_file_actions_adddup2(&fa, fds[1], capture == HelperCapture::Stdout ? 1 : 2);
    if (posix_spawn(&p.pid, helper.c_str(), &fa, nullptr, argv.data(), environ) != 0)
        p.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    // The parent closes its write end so that reads see end of file once the helper exits.
    if (fds[1] >= 0)
        close(fds[1]);
    p.out = fds[0];
    return p;
}

inline int WaitHelper(HelperProcess& p)
{
    int status = 0;
    while (waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (p.out >= 0)
        close(p.out);
    p.out = -1;
    // A helper ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int RunHelper(const std::vector<std::string>& args)
{
    HelperProcess p = StartHelper(args);
    if (p.pid < 0)
        return -2;
    return WaitHelper(p);
}

inline std::string ReadLine(int fd)
{
    std::string line;
    char c;
    // Reads one byte at a time so that nothing after the newline is consumed. It also stops at end
    // of file or on an error.
    while (read(fd, &c, 1) == 1 && c != '\n')
        line.push_back(c);
    return line;
}

// Everything the descriptor gives until its end.
inline std::string ReadAll(int fd)
{
    std::string text;
    char chunk[256];
    // Ends at end of file or on any error other than EINTR, which is retried.
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        text.append(chunk, size_t(n));
    }
    return text;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct TempFolder {
    std::string path;
    TempFolder()
    {
        char tmpl[] = "/tmp/quillory-os-XXXXXX";
        if (mkdtemp(tmpl))
            path = tmpl;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
};
