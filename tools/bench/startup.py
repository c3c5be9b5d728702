#!/usr/bin/env python3
"""Benchmark: start-up time and idle CPU use of the game.

  tools/bench/run startup [BUILD_DIR] [RUNS]     (defaults: build, 5)

Starts BUILD_DIR/quillory RUNS times and reports the median time from
spawning the process to its first idle event (the game logs the monotonic
clock at that moment). Then, with the window open and nothing happening,
measures the process's CPU use over 10 seconds (100 % = one core busy) and
how often its main thread went to sleep and woke again: the pace of the
event pump's idle steps.
Each run gets its own data and runtime folders. Without $DISPLAY the script
runs itself again under xvfb-run. Use an optimised build, not a sanitizer one.
"""
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

IDLE_LINE = re.compile(r"First idle event at (\d+) ms")
START_TIMEOUT = 30.0
IDLE_SECONDS = 10.0


def monotonic_ms():
    return int(time.clock_gettime(time.CLOCK_MONOTONIC) * 1000)


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        # The command name may hold blanks: fields count from after ")".
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def main_thread_sleeps(pid):
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0


def start(binary, folder):
    env = dict(os.environ)
    env["XDG_DATA_HOME"] = os.path.join(folder, "data")
    env["XDG_RUNTIME_DIR"] = os.path.join(folder, "run")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    log = os.path.join(env["XDG_DATA_HOME"], "Dunmere", "Quillory", "logfile.txt")
    spawned = monotonic_ms()
    process = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + START_TIMEOUT
    while time.monotonic() < deadline:
        if process.poll() is not None:
            sys.exit(f"bench-startup: the game ended with {process.returncode} before its first idle event")
        try:
            with open(log) as f:
                match = IDLE_LINE.search(f.read())
            if match:
                return process, (int(match.group(1)) - spawned) & 0xFFFFFFFF
        except FileNotFoundError:
            pass
        time.sleep(0.005)
    process.kill()
    sys.exit("bench-startup: no idle event within %d s" % START_TIMEOUT)


def stop(process):
    # SIGTERM reaches the game as a request to close its window.
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def main():
    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            sys.exit("bench-startup: no $DISPLAY and no xvfb-run")
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv)

    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    binary = os.path.join(build, "quillory")
    if not os.access(binary, os.X_OK):
        sys.exit(f"bench-startup: {binary} not found; build it first (cmake --build {build})")

    times = []
    with tempfile.TemporaryDirectory(prefix="bench-startup-") as folder:
        for run in range(runs):
            process, ms = start(binary, os.path.join(folder, str(run)))
            times.append(ms)
            if run < runs - 1:
                stop(process)

        # The last copy stays open for the idle measurement.
        time.sleep(1.0)
        ticks_per_second = os.sysconf("SC_CLK_TCK")
        before = cpu_ticks(process.pid)
        sleeps_before = main_thread_sleeps(process.pid)
        started = time.monotonic()
        time.sleep(IDLE_SECONDS)
        used = (cpu_ticks(process.pid) - before) / ticks_per_second
        sleeps = main_thread_sleeps(process.pid) - sleeps_before
        elapsed = time.monotonic() - started
        stop(process)

    print(f"spawn to first idle event: median {statistics.median(times)} ms "
          f"(runs: {', '.join(str(t) for t in times)})")
    print(f"idle CPU over {elapsed:.1f} s: {100.0 * used / elapsed:.1f} % of one core "
          f"({used:.2f} s of CPU time)")
    print(f"main thread woke {sleeps / elapsed:.0f} times a second")


if __name__ == "__main__":
    main()
