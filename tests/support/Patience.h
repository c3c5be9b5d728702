#pragma once
// How long a test waits for another thread or process before it gives up.
// A wait that succeeds ends at once, so the deadlines are generous: a busy
// two-core machine, and more so a sanitizer build, runs everything several
// times slower than a quiet developer's machine.
#include <algorithm>
#include <chrono>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kPatience = 6;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr int kPatience = 6;
#else
inline constexpr int kPatience = 3;
#endif
#else
inline constexpr int kPatience = 3;
#endif

// The deadline for a wait a quiet machine finishes well within `quiet`.
inline std::chrono::milliseconds Patient(std::chrono::milliseconds quiet)
{
    return quiet * kPatience;
}

// Waits until the condition holds, up to Patient(quiet); false when it never
// did. The condition is checked every few milliseconds.
template <class F>
bool WaitUntil(F condition, std::chrono::milliseconds quiet)
{
    const auto deadline = std::chrono::steady_clock::now() + Patient(quiet);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The shortest of `tries` timings, each the duration `timedRun` returns. A
// check that something is prompt takes it: a busy machine stretches one run,
// a fault every one.
template <class F>
std::chrono::steady_clock::duration Shortest(int tries, F timedRun)
{
    std::chrono::steady_clock::duration best = timedRun();
    for (int i = 1; i < tries; ++i)
        best = std::min<std::chrono::steady_clock::duration>(best, timedRun());
    return best;
}
