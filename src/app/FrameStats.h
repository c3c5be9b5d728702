#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Frame timing for benchmarks: each paced frame's start and present times
// on the monotonic clock, and the main thread's CPU time between them, in
// microseconds. The game records them when QUILLORY_FRAME_STATS names a
// file, and writes them there at shut-down.
class TFrameStats {
public:
    // Frames kept at most (about four hours at the frame pace).
    static constexpr size_t kMaxFrames = 1u << 20;

    struct Summary {
        uint32_t frames = 0;
        double seconds = 0;     // first present to last
        double fps = 0;         // intervals over seconds
        double intervalP50 = 0; // present to present, ms
        double intervalP99 = 0;
        double intervalMax = 0;
        double workP50 = 0;     // start to present, ms
        double workP99 = 0;
        double workMax = 0;
        double cpuP50 = 0;      // main thread's CPU time in the frame, ms
        double cpuP99 = 0;
    };

    // The monotonic clock now / the calling thread's CPU time, in microseconds.
    static int64_t NowUs();
    static int64_t ThreadCpuUs();

    void Start(int64_t nowUs, int64_t cpuUs);
    // A present with no start before it since the last one is not counted.
    void Presented(int64_t nowUs, int64_t cpuUs);
    uint32_t GetFrameCount() const { return uint32_t(mFrames.size()); }
    Summary Summarise() const;

    // The summary as "# " lines, then "present_us work_us cpu_us" a frame, through
    // a temporary file renamed over path. False (logged) on failure.
    bool Write(const std::string& path) const;

private:
    struct Frame {
        int64_t presentUs;
        int64_t workUs;
        int64_t cpuUs;
    };
    std::vector<Frame> mFrames;
    int64_t mStartUs = -1;
    int64_t mStartCpuUs = 0;
    bool mFullLogged = false;
};
