/*
 * Open starts the pacing thread with a raw pointer to the new object. Run then wakes on each tick,
 * or when mQuit is set, and advances the wrapped device. The destructor sets mQuit under mMutex,
 * wakes Run and joins the thread before any member is destroyed, so mDevice outlives every Advance
 * call.
 */
#include "os/audio/AudioPacedDevice.h"

#include <chrono>

#include "os/system/Thread.h"

namespace {

// This is the wait between pacing steps. The frames for each step come from the clock, so a late
// wake-up still catches up.
constexpr auto kTick = std::chrono::milliseconds(20);

} // namespace

std::unique_ptr<AudioDevice> AudioPacedDevice::Open(std::unique_ptr<AudioDevice> device)
{
    // The constructor is private, so plain new is used. If the thread fails to start, this
    // object's destructor finds no joinable thread and deletes the wrapped device.
    std::unique_ptr<AudioPacedDevice> paced(new AudioPacedDevice(std::move(device)));
    if (!OsStartThread(paced->mThread, "The audio pacing thread", [device = paced.get()] { device->Run(); }))
        return nullptr;
    return paced;
}

AudioPacedDevice::AudioPacedDevice(std::unique_ptr<AudioDevice> device) : mDevice(std::move(device)) {}

// mQuit is set under the mutex so that the wait predicate in Run cannot miss it between its check
// and its sleep.
AudioPacedDevice::~AudioPacedDevice()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mQuit = true;
    }
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
}

AudioResult AudioPacedDevice::SetCooperativeLevel(void* window, uint32_t level)
{
    return mDevice->SetCooperativeLevel(window, level);
}

AudioResult AudioPacedDevice::SetPrimaryFormat(const AudioFormat& format)
{
    return mDevice->SetPrimaryFormat(format);
}

AudioResult AudioPacedDevice::CreateBuffer(const AudioFormat& format, uint32_t bytes,
                                           std::unique_ptr<AudioBuffer>* buffer)
{
    return mDevice->CreateBuffer(format, bytes, buffer);
}

void AudioPacedDevice::Advance(uint32_t) {}

void AudioPacedDevice::Run()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    uint64_t done = 0; // frames advanced since start
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mWake.wait_for(lock, kTick, [this] { return mQuit; })) {
        // The lock is dropped around Advance so the destructor can set mQuit without waiting for
        // device work.
        lock.unlock();
        auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        // Due frames are computed from the total elapsed time, so truncation never builds up. At a
        // rate of 44100, 20000 µs gives 882 frames, and 40500 µs gives 1786, so the second step
        // advances 904.
        uint64_t due = uint64_t(elapsed.count()) * kAudioMixFormat.rate / 1000000;
        if (due > done) {
            mDevice->Advance(uint32_t(due - done));
            done = due;
        }
        lock.lock();
    }
}
