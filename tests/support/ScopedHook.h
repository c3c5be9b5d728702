#pragma once
#include <type_traits>

// Installs a test hook for the guard's life and puts back the one it
// replaced, so that a test that fails half-way leaves no hook set for the
// next. `set` installs a hook and answers the one before (SetTimerSource,
// SetHostBridgeClock, SetTextureLoader, SetReplaceFileCalls,
// TPrefs::SetCommitHook, TPlatform::SetSleepHook).
template <class T>
class TScopedHook {
public:
    TScopedHook(T (*set)(T), std::type_identity_t<T> hook) : mSet(set), mPrevious(set(hook)) {}
    ~TScopedHook() { mSet(mPrevious); }
    TScopedHook(const TScopedHook&) = delete;
    TScopedHook& operator=(const TScopedHook&) = delete;

private:
    T (*mSet)(T);
    T mPrevious;
};
