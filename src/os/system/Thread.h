#pragma once
#include <functional>
#include <thread>

// Threads of our own. A system that refuses a thread (too little memory,
// too many threads) makes std::thread throw; here that is a logged refusal
// the caller can live with.

// Starts `body` on a new thread held by `thread`, which must hold none.
// When the system refuses, the refusal is logged with what the thread is
// for ("the sound thread cannot start: ..."), `thread` stays empty and
// false is returned; nothing throws.
bool OsStartThread(std::thread& thread, const char* what, std::function<void()> body);

// Tests: while set, every start is refused as a system out of threads
// refuses it.
void OsRefuseThreadStarts(bool refuse);

// Where this layer's log lines go (the framework's log); null: stderr.
// Safe to call from any thread.
void OsSetLogSink(void (*sink)(const char* line));
void OsLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
