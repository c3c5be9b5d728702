#pragma once
#include <functional>
#include <new>
#include <thread>

// Threads of our own. A system that refuses a thread (too little memory,
// too many threads) makes std::thread throw; here that is a logged refusal
// the caller can live with.

// Starts `body` on a new thread held by `thread`, which must hold none.
// When the system refuses, the refusal is logged with what the thread is
// for ("the sound thread cannot start: ..."), `thread` stays empty and
// false is returned; nothing throws. The body runs under
// OsRunOrEndOutOfMemory.
bool OsStartThread(std::thread& thread, const char* what, std::function<void()> body);

// Tests: while set, every start is refused as a system out of threads
// refuses it.
void OsRefuseThreadStarts(bool refuse);

// The end of a program whose memory ran out where nothing handled it, on
// any thread: "out of memory" on standard error and in the log (the sink
// below, when there is one), then exit code 255 at once, without
// destructors: other threads still run and the unwound frames left objects
// half made. Never an abort. When two threads run out at once, the first
// says it and ends the program; the other waits for that.
[[noreturn]] void OsEndOutOfMemory();

// Runs body and answers what it answers; a std::bad_alloc out of it ends
// the program through OsEndOutOfMemory. Every thread of ours runs its body
// so (the main thread in src/main.cpp).
template <class Body>
decltype(auto) OsRunOrEndOutOfMemory(Body&& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        OsEndOutOfMemory();
    }
}

// Where this layer's log lines go (the framework's log); null: stderr.
// Safe to call from any thread.
void OsSetLogSink(void (*sink)(const char* line));
void OsLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
