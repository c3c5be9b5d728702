#pragma once
// While alive, the system refuses every thread of ours (as one out of
// memory or threads does), and the stand-in layer's log lines are kept.
#include <mutex>
#include <string>
#include <vector>

#include "os/system/Thread.h"

class RefusedThreads {
public:
    RefusedThreads()
    {
        Clear();
        OsSetLogSink(&Keep);
        OsRefuseThreadStarts(true);
    }
    ~RefusedThreads()
    {
        OsRefuseThreadStarts(false);
        OsSetLogSink(nullptr);
    }
    RefusedThreads(const RefusedThreads&) = delete;
    RefusedThreads& operator=(const RefusedThreads&) = delete;

    // Whether a kept line holds the text.
    static bool Logged(const std::string& text)
    {
        std::lock_guard<std::mutex> hold(Lock());
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    static void Keep(const char* line)
    {
        std::lock_guard<std::mutex> hold(Lock());
        Lines().push_back(line);
    }
    static void Clear()
    {
        std::lock_guard<std::mutex> hold(Lock());
        Lines().clear();
    }
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
};
