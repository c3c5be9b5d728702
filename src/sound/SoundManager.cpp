/*
 * Keeps the audio device, a list of active streams, a list of retired streams waiting for the main
 * thread, a queue of completion callbacks, and the master and per-group volumes, all under one
 * recursive mutex. The sound thread, or DispatchCallbacks when the thread could not start, calls
 * Update. Update polls the active streams at most once per interval; a stream whose Update returns
 * false is retired (from the thread) or removed (from the main thread), and the walk then
 * restarts. DispatchCallbacks, on the main thread, destroys the retired streams, notifies the
 * active ones and runs the queued completions. The newest live manager is published as the current
 * one.
 */
#include "sound/SoundManager.h"

#include <chrono>

#include "os/audio/AudioDevice.h"
#include "os/system/Thread.h"
#include "platform/Timer.h"
#include "sound/SoundData.h"
#include "sound/SoundStream.h"

namespace {

// Minimum gap between stream polls, in PollTime units; a gap of exactly this much does not yet
// poll.
constexpr uint32_t kPollIntervalMs = 500;
// Sleep between the sound thread's Update calls, cut short when the destructor wakes it.
constexpr auto kThreadTick = std::chrono::milliseconds(50);

// Written with release and read with acquire; only the manager it points at clears it.
std::atomic<TSoundManager*> gCurrent{nullptr};

} // namespace

TSoundManager* TSoundManager::Current()
{
    return gCurrent.load(std::memory_order_acquire);
}

TSoundManager::TSoundManager()
{
    // A newer manager replaces an older one here, and the older one's destructor leaves the newer
    // one in place.
    gCurrent.store(this, std::memory_order_release);
}

TSoundManager::~TSoundManager()
{
    {
        // The flag is set under the wake mutex so that the thread cannot test it and then sleep
        // through the notification.
        std::lock_guard<std::mutex> wake(mWakeMutex);
        mQuit = true;
    }
    mWake.notify_all();
    // Joined before the streams go, because the thread runs Update under mMutex and would
    // otherwise poll streams that are being destroyed.
    if (mThread.joinable())
        mThread.join();

    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        // From here on streams are released silently: nobody waits for
        // their completions any more.
        mShuttingDown = true;
        mFinished.clear();
        // Moved out first: a stream's destruction may reach the lists.
        std::list<std::shared_ptr<TSoundStream>> finished, active;
        finished.swap(mFinishedStreams);
        active.swap(mActiveStreams);
        finished.clear();
        active.clear();
        // The device is released only after both stream lists are empty, so the streams are
        // destroyed while the device still exists.
        mDevice.reset();
    }
    TSoundManager* self = this;
    // Cleared only when this manager is still the current one.
    gCurrent.compare_exchange_strong(self, nullptr);
}

bool TSoundManager::Init(std::unique_ptr<AudioDevice> device, bool runThread)
{
    if (mInitialised)
        return true;
    if (runThread)
        StartThread();
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Sets the poll baseline, so the first poll comes a full interval after Init.
    mLastPoll = PollTime();
    if (!device)
        return false;
    // The primary format is the mixer's own; results are not checked.
    device->SetCooperativeLevel(nullptr, 2);
    device->SetPrimaryFormat(kAudioMixFormat);
    mDevice = std::move(device);
    // Set only once a device is held, so an Init that found no device can be retried.
    mInitialised = true;
    return true;
}

void TSoundManager::StartThread()
{
    if (mThread.joinable())
        return;
    // Refused (and logged): the main thread polls the streams instead.
    mMainThreadPolls = !OsStartThread(mThread, "The sound thread", [this] { ThreadProc(); });
}

void TSoundManager::ReportResult(AudioResult result)
{
    if (result != AudioResult::OutOfVideoMemory)
        return;
    // Copied under the lock and called outside it, so the handler does not run with the manager
    // locked, and a concurrent SetOutOfVideoMemoryHandler cannot destroy it mid-call.
    std::function<void()> handler;
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        handler = mOutOfVideoMemory;
    }
    if (handler)
        handler();
}

void TSoundManager::SetOutOfVideoMemoryHandler(std::function<void()> handler)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mOutOfVideoMemory = std::move(handler);
}

void TSoundManager::ThreadProc()
{
    // The wake mutex is dropped around each Update and is never held while mMutex is taken, so the
    // destructor can set mQuit while a poll runs.
    std::unique_lock<std::mutex> wake(mWakeMutex);
    while (!mQuit) {
        wake.unlock();
        {
            std::lock_guard<std::recursive_mutex> lock(mMutex);
            Update(true);
        }
        wake.lock();
        mWake.wait_for(wake, kThreadTick, [this] { return mQuit; });
    }
}

void TSoundManager::Update(bool fromThread)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    uint32_t now = PollTime();
    // Signed difference: the clock wraps.
    if (int32_t(now - mLastPoll) <= int32_t(kPollIntervalMs))
        return;
    ++mPollCount;
    // The baseline is refreshed on each pass. Streams before an ended one are updated again on the
    // restart, and the loop ends only after a full pass in which no stream ended.
    do
        mLastPoll = PollTime();
    while (!PollStreams(fromThread));
}

bool TSoundManager::PollStreams(bool fromThread)
{
    for (auto it = mActiveStreams.begin(); it != mActiveStreams.end(); ++it) {
        // Held: removing the stream may destroy it.
        std::shared_ptr<TSoundStream> stream = *it;
        if (stream->Update(false))
            continue;
        // The sound thread never destroys a stream: the main thread does,
        // at the next dispatch.
        if (fromThread)
            RetireStream(stream.get());
        else
            RemoveStream(stream.get());
        // Returns at once because the retire or remove erased the node this iterator points at.
        return false;
    }
    return true;
}

uint32_t TSoundManager::PollTime() const
{
    return mPollClock ? mPollClock() : GetTimer();
}

void TSoundManager::SetPollClock(uint32_t (*clock)())
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mPollClock = clock;
    // Rebased on the new clock so that the next difference is not taken across two clocks.
    mLastPoll = PollTime();
}

uint32_t TSoundManager::GetPollCount() const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mPollCount;
}

void TSoundManager::QueueCompletion(std::function<void()> completion)
{
    if (!completion)
        return;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Once the destructor has begun, new completions are discarded.
    if (mShuttingDown)
        return;
    mFinished.push_back(std::move(completion));
}

void TSoundManager::DispatchCallbacks()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Without a sound thread, the streams are polled here, and ended ones are removed directly.
    if (mMainThreadPolls)
        Update(false);
    // Destroyed here, on the main thread: their voices complete now.
    std::list<std::shared_ptr<TSoundStream>> finished;
    // The retired streams are swapped into a local, so their destruction finds the member list
    // already empty.
    finished.swap(mFinishedStreams);
    finished.clear();

    // Callbacks may add or remove streams: walk a copy.
    std::vector<std::shared_ptr<TSoundStream>> active(mActiveStreams.begin(), mActiveStreams.end());
    for (const std::shared_ptr<TSoundStream>& stream : active)
        if (std::shared_ptr<TStreamNotify> notify = stream->GetNotify().lock())
            notify->OnStreamNotify(stream.get());
    active.clear();

    if (mFinished.empty())
        return;
    std::vector<std::function<void()>> batch;
    batch.swap(mFinished);
    for (std::function<void()>& completion : batch)
        completion();
}

float TSoundManager::GetGroupVolume(int32_t group)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    auto it = mGroupVolumes.find(group);
    if (it == mGroupVolumes.end())
        return mMasterVolume;
    // Example: a master of 0.5 and a group volume of 0.8 give 0.4; the product is taken in double
    // and then narrowed to float.
    return float(double(mMasterVolume) * double(it->second));
}

void TSoundManager::SetMasterVolume(float volume)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mMasterVolume = volume;
    ApplyVolumes();
}

void TSoundManager::SetGroupVolume(int32_t group, float volume)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Inserts or overwrites the group's entry, then pushes the volumes to every active stream, not
    // only to that group's streams.
    mGroupVolumes[group] = volume;
    ApplyVolumes();
}

void TSoundManager::ApplyVolumes()
{
    // Callers already hold the lock; the recursive mutex allows taking it again.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (const std::shared_ptr<TSoundStream>& stream : mActiveStreams)
        ApplyStreamVolume(stream.get());
}

void TSoundManager::ApplyStreamVolume(TSoundStream* stream)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Set directly: the old device needed a nudge to another value first,
    // which would only be heard here as a glitch.
    stream->SetVolume(GetGroupVolume(stream->GetGroup()));
}

void TSoundManager::SetEnabled(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mEnabled = on;
    // Applies only to streams active now; a stream added later keeps its own pause state.
    for (const std::shared_ptr<TSoundStream>& stream : mActiveStreams)
        stream->SetPaused(!on);
    if (on)
        ApplyVolumes();
}

bool TSoundManager::IsEnabled()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mEnabled;
}

void TSoundManager::AddStream(const std::shared_ptr<TSoundStream>& stream)
{
    if (!stream)
        return;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mActiveStreams.push_back(stream);
}

void TSoundManager::RemoveStream(TSoundStream* stream)
{
    std::shared_ptr<TSoundStream> hold;
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        // Searches both lists and erases at most one match from each; the break is needed because
        // the erase invalidated the iterator.
        for (auto* list : {&mActiveStreams, &mFinishedStreams})
            for (auto it = list->begin(); it != list->end(); ++it)
                if (it->get() == stream) {
                    hold = *it;
                    list->erase(it);
                    break;
                }
    }
    // Released after the unlock (the caller may still hold the lock).
}

void TSoundManager::RetireStream(TSoundStream* stream)
{
    // Only an active stream moves, and its shared pointer is copied into the finished list before
    // the erase, so the stream stays alive. An unknown stream is ignored.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (auto it = mActiveStreams.begin(); it != mActiveStreams.end(); ++it)
        if (it->get() == stream) {
            mFinishedStreams.push_back(*it);
            mActiveStreams.erase(it);
            return;
        }
}

size_t TSoundManager::GetActiveStreamCount()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mActiveStreams.size();
}

size_t TSoundManager::GetFinishedStreamCount()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mFinishedStreams.size();
}

bool TSoundManager::Init()
{
    return Init(AudioOptionsFromEnvironment());
}

bool TSoundManager::Init(const AudioDeviceOptions& options, bool runThread)
{
    if (mInitialised)
        return true;
    std::unique_ptr<AudioDevice> device;
    AudioResult result = AudioCreateDevice(options, &device);
    // A failure is reported, which may run the out-of-video-memory handler. The Init below then
    // proceeds with no device: it still starts the thread and returns false.
    if (result != AudioResult::Ok) {
        ReportResult(result);
        device.reset();
    }
    return Init(std::move(device), runThread);
}
