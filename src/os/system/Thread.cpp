/*
 * Starts threads whose refusal is logged rather than thrown, and ends the program when memory runs
 * out where nothing handled it. It also routes log lines to a sink or to stderr. The sink, the
 * test refusal switch and the end-once flag are atomics shared by all threads.
 */
#include "os/system/Thread.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>

namespace {

std::atomic<bool> gRefuse{false};
std::atomic<void (*)(const char*)> gSink{nullptr};
std::atomic_flag gEnding = ATOMIC_FLAG_INIT;

constexpr int kOutOfMemoryExit = 255;

} // namespace

bool OsStartThread(std::thread& thread, const char* what, std::function<void()> body)
{
    try {
        if (gRefuse.load())
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        // The body is moved into the thread and runs under OsRunOrEndOutOfMemory.
        thread = std::thread([body = std::move(body)] { OsRunOrEndOutOfMemory(body); });
        return true;
    } catch (const std::system_error& error) {
        OsLog("%s cannot start: %s", what, error.what());
    } catch (const std::bad_alloc&) {
        OsLog("%s cannot start: out of memory", what);
    }
    return false;
}

void OsRefuseThreadStarts(bool refuse)
{
    gRefuse.store(refuse);
}

void OsEndOutOfMemory()
{
    // Only the first caller gets past this; the flag is never cleared.
    if (gEnding.test_and_set()) {
        // Another thread is saying it and ends the program.
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    std::fputs("out of memory\n", stderr);
    std::fflush(stderr);
    if (auto sink = gSink.load()) {
        try {
            sink("out of memory");
        } catch (...) {
            // Standard error has said it.
        }
    }
    // _Exit skips destructors and atexit handlers.
    std::_Exit(kOutOfMemoryExit);
}

void OsSetLogSink(void (*sink)(const char* line))
{
    gSink.store(sink);
}

void OsLog(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer lines are cut to 1023 characters, and a formatting error logs an empty line.
    if (vsnprintf(line, sizeof line, format, args) < 0)
        line[0] = 0;
    va_end(args);
    if (auto sink = gSink.load())
        sink(line);
    else
        fprintf(stderr, "%s\n", line);
}
