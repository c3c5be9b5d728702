/*
 * Records per-frame timings in microseconds and writes them out with a summary. Start stores a
 * frame's start time and CPU time. Presented turns them into one Frame and clears the start, so
 * each start counts for at most one present. Summarise sorts copies of the work, CPU and
 * present-to-present series and reads nearest-rank percentiles from them in milliseconds. Write
 * puts the summary and the raw rows into a temporary file and renames it over the target.
 */
#include "app/FrameStats.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Log.h"

namespace {

// Nearest rank: the smallest value with at least `share` of them at or
// below it. The values are sorted; none makes 0.
double Percentile(const std::vector<int64_t>& sorted, double share)
{
    if (sorted.empty())
        return 0;
    // For example, 10 values at 0.5 give rank ceil(5) = 5, the fifth smallest, and 3 values give
    // ceil(1.5) = 2.
    size_t rank = size_t(std::ceil(share * double(sorted.size())));
    // Clamping maps a share of 0 to the first value and never reads past the end.
    rank = std::clamp<size_t>(rank, 1, sorted.size());
    return double(sorted[rank - 1]) / 1000.0;
}

} // namespace

int64_t TFrameStats::NowUs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // tv_nsec / 1000 truncates to whole microseconds.
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int64_t TFrameStats::ThreadCpuUs()
{
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return int64_t(used.tv_sec) * 1000000 + used.tv_nsec / 1000;
}

void TFrameStats::Start(int64_t nowUs, int64_t cpuUs)
{
    mStartUs = nowUs;
    mStartCpuUs = cpuUs;
}

void TFrameStats::Presented(int64_t nowUs, int64_t cpuUs)
{
    // A present is dropped when no start is pending (-1 after the previous present) or when its
    // time lies before the start.
    if (mStartUs < 0 || nowUs < mStartUs)
        return;
    // Once the store is full, later frames are dropped and the log line is written only once.
    if (mFrames.size() >= kMaxFrames) {
        if (!mFullLogged)
            WriteLog("Frame stats: %u frames kept, later ones dropped", unsigned(kMaxFrames));
        mFullLogged = true;
        return;
    }
    // Negative CPU time is clamped to 0. For example, start 1000/500 and present 17000/9000 give
    // work 16000 and cpu 8500.
    mFrames.push_back({nowUs, nowUs - mStartUs, std::max<int64_t>(0, cpuUs - mStartCpuUs)});
    mStartUs = -1;
}

TFrameStats::Summary TFrameStats::Summarise() const
{
    Summary s;
    s.frames = uint32_t(mFrames.size());
    std::vector<int64_t> work, cpu, intervals;
    work.reserve(mFrames.size());
    cpu.reserve(mFrames.size());
    intervals.reserve(mFrames.size());
    for (size_t i = 0; i < mFrames.size(); ++i) {
        work.push_back(mFrames[i].workUs);
        cpu.push_back(mFrames[i].cpuUs);
        // Each interval needs a previous frame, so n frames give n-1 intervals.
        if (i > 0)
            intervals.push_back(mFrames[i].presentUs - mFrames[i - 1].presentUs);
    }
    std::sort(work.begin(), work.end());
    std::sort(cpu.begin(), cpu.end());
    std::sort(intervals.begin(), intervals.end());
    if (mFrames.size() > 1) {
        // fps is intervals over seconds; for example, 61 presents spanning 1.0 s give 60 fps.
        s.seconds = double(mFrames.back().presentUs - mFrames.front().presentUs) / 1e6;
        if (s.seconds > 0)
            s.fps = double(intervals.size()) / s.seconds;
    }
    s.intervalP50 = Percentile(intervals, 0.50);
    s.intervalP99 = Percentile(intervals, 0.99);
    // The maximum is the last sorted value; an empty series gives 0.
    s.intervalMax = intervals.empty() ? 0 : double(intervals.back()) / 1000.0;
    s.workP50 = Percentile(work, 0.50);
    s.workP99 = Percentile(work, 0.99);
    s.workMax = work.empty() ? 0 : double(work.back()) / 1000.0;
    s.cpuP50 = Percentile(cpu, 0.50);
    s.cpuP99 = Percentile(cpu, 0.99);
    return s;
}

bool TFrameStats::Write(const std::string& path) const
{
    // Writing to path + ".tmp" and renaming means path is only replaced by a complete file.
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "w");
    if (!f) {
        WriteLog("Frame stats: cannot write \"%s\"", temp.c_str());
        return false;
    }
    const Summary s = Summarise();
    std::fprintf(f, "# frames %u seconds %.3f fps %.2f\n", s.frames, s.seconds, s.fps);
    std::fprintf(f, "# interval_ms p50 %.3f p99 %.3f max %.3f\n", s.intervalP50, s.intervalP99, s.intervalMax);
    std::fprintf(f, "# work_ms p50 %.3f p99 %.3f max %.3f\n", s.workP50, s.workP99, s.workMax);
    std::fprintf(f, "# cpu_ms p50 %.3f p99 %.3f\n", s.cpuP50, s.cpuP99);
    std::fprintf(f, "present_us work_us cpu_us\n");
    for (const Frame& frame : mFrames)
        std::fprintf(f, "%lld %lld %lld\n", static_cast<long long>(frame.presentUs),
                     static_cast<long long>(frame.workUs), static_cast<long long>(frame.cpuUs));
    const bool written = !std::ferror(f);
    // A close failure, a stream error or a failed rename all remove the temporary file and return
    // false.
    if (std::fclose(f) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        WriteLog("Frame stats: writing \"%s\" failed", path.c_str());
        std::remove(temp.c_str());
        return false;
    }
    WriteLog("Frame stats: %u frames written to %s", s.frames, path.c_str());
    return true;
}
