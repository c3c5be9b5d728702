#!/usr/bin/env python3
"""Benchmark: the real game at its main menu and during a show.

  tools/bench/run game [BUILD_DIR] [RUNS] [BOARD_SECONDS] [SHOW_LP_THREADS]
                                          (defaults: build, 5, 10, 2)

1. Exec to the main menu's first presented frame: the game logs the
   monotonic clock when the first frame with the menu's layer in the stack
   has been presented ("Main menu on screen at N ms"); the time counts from
   just before this script spawns the process. Median of RUNS runs, each
   with fresh data folders (so the player choice opens over the menu), with
   llvmpipe's default threads and with LP_NUM_THREADS=2.
2. CPU use at the menu with nothing happening: utime + stime from
   /proc/<pid>/stat over 20 s, starting 2 s after the menu is up (the menu's
   music plays on the null audio device), as % of one core.
3. A show with LP_NUM_THREADS=SHOW_LP_THREADS ("default": llvmpipe's own
   choice): a copy of the built assets whose main
   script makes a player and starts a show at once. The opening runs by
   itself; the first classmate card is clicked (XTest) when the choice is up,
   and the board is watched for BOARD_SECONDS. The game records each frame
   (QUILLORY_FRAME_STATS): fps from present to present, the frame's own
   time from its start (after the pacing) to its present, and the main
   thread's CPU time in it; p50 / p99.
4. Peak resident memory (VmHWM) at the end of that run.

Sound goes to the null device (QUILLORY_AUDIO=null) throughout. Without
$DISPLAY the script runs itself again under xvfb-run on display :161. Use an
optimised build, not a sanitizer one.
"""
import ctypes
import math
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

MENU_LINE = re.compile(r"Main menu on screen at (\d+) ms")
START_TIMEOUT = 30.0
IDLE_SECONDS = 20.0
SHOW_TIMEOUT = 180.0
CARD = (96, 290)  # the first classmate's card on the 800 x 600 picture
PICTURE = (800, 600)

SHOW_SCRIPT = """-- Makes a player when there is none and starts a show at once.
return function()
    if GetNumUsers() == 0 then
        CreateNewUser("Bench")
    end
    PushModal("loading_window")
    ReadFile("scripts/loading.lua")
    while true do
        WaitForMessage()
    end
end
"""


def monotonic_ms():
    return int(time.clock_gettime(time.CLOCK_MONOTONIC) * 1000)


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        # The command name may hold blanks: fields count from after ")".
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def thread_ticks(pid):
    """utime + stime of the main thread and of the rasteriser's threads together."""
    main = raster = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                text = f.read()
        except FileNotFoundError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])
        if tid == str(pid):
            main = ticks
        elif name.startswith("llvmpipe"):
            raster += ticks
    return main, raster


def peak_rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


class Game:
    """One run of the game with its own data folders."""

    def __init__(self, binary, folder, extra_env=None, working=None):
        env = dict(os.environ)
        env["XDG_DATA_HOME"] = os.path.join(folder, "data")
        env["XDG_RUNTIME_DIR"] = os.path.join(folder, "run")
        env["QUILLORY_AUDIO"] = "null"
        env.update(extra_env or {})
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        self.log = os.path.join(env["XDG_DATA_HOME"], "Dunmere", "Quillory", "logfile.txt")
        args = [binary] + (["-wd=" + working] if working else [])
        self.spawned = monotonic_ms()
        self.process = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def read_log(self):
        try:
            with open(self.log, errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def wait_for(self, pattern, timeout):
        """The first match of pattern in the log, polled every 5 ms."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                sys.exit(f"bench-game: the game ended with {self.process.returncode}\n{self.read_log()}")
            match = re.search(pattern, self.read_log())
            if match:
                return match
            time.sleep(0.005)
        self.kill()
        sys.exit(f"bench-game: no \"{pattern}\" within {timeout:.0f} s\n{self.read_log()}")

    def menu_ms(self):
        match = self.wait_for(MENU_LINE, START_TIMEOUT)
        return (int(match.group(1)) - self.spawned) & 0xFFFFFFFF

    def stop(self):
        # SIGTERM reaches the game as a request to close its window.
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.kill()

    def kill(self):
        self.process.kill()
        self.process.wait()


class Pointer:
    """Clicks on the game's picture through XTest."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("bench-game: cannot open the X display")

    def close(self):
        self.x11.XCloseDisplay(self.display)

    @staticmethod
    def window_area(pid):
        """(x, y, width, height) of the process's top window, from xwininfo and xprop."""
        tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
        for window in re.findall(r"^\s+(0x[0-9a-f]+) ", tree, re.M):
            prop = subprocess.run(["xprop", "-id", window, "_NET_WM_PID"], capture_output=True, text=True).stdout
            if re.search(rf"= {pid}$", prop.strip()):
                info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
                get = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
                return get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height")
        return None

    def click(self, area, x, y):
        left, top, width, height = area
        scale = min(width / PICTURE[0], height / PICTURE[1])
        sx = left + int((width - PICTURE[0] * scale) / 2) + int(x * scale)
        sy = top + int((height - PICTURE[1] * scale) / 2) + int(y * scale)
        for step, pause in (("move", 0.12), ("down", 0.12), ("up", 0.05)):
            if step == "move":
                self.xtst.XTestFakeMotionEvent(self.display, -1, sx, sy, 0)
            else:
                self.xtst.XTestFakeButtonEvent(self.display, 1, step == "down", 0)
            self.x11.XSync(self.display, 0)
            time.sleep(pause)


def startup_runs(binary, folder, runs, extra_env):
    times = []
    for run in range(runs):
        game = Game(binary, os.path.join(folder, str(run)), extra_env)
        times.append(game.menu_ms())
        game.stop()
    return times


def idle_cpu(binary, folder):
    game = Game(binary, folder)
    game.menu_ms()
    time.sleep(2.0)
    ticks_per_second = os.sysconf("SC_CLK_TCK")
    before = cpu_ticks(game.process.pid)
    started = time.monotonic()
    time.sleep(IDLE_SECONDS)
    used = (cpu_ticks(game.process.pid) - before) / ticks_per_second
    elapsed = time.monotonic() - started
    game.stop()
    return 100.0 * used / elapsed, used, elapsed


def show_folder(build, folder):
    working = os.path.join(folder, "game")
    shutil.copytree(os.path.join(build, "assets"), os.path.join(working, "assets"))
    with open(os.path.join(working, "assets", "scripts", "mainloop.lua"), "w") as f:
        f.write(SHOW_SCRIPT)
    return working


def state_seen(game, state):
    return re.search(rf"Show: state {state}(?!\d)", game.read_log()) is not None


def play_show(binary, build, folder, board_seconds, lp_threads):
    """Marks (monotonic µs) of the opening, the board and the end, peak RSS, the stats file."""
    stats = os.path.join(folder, "frames.txt")
    env = {"QUILLORY_FRAME_STATS": stats}
    if lp_threads != "default":
        env["LP_NUM_THREADS"] = lp_threads
    game = Game(binary, folder, env, show_folder(build, folder))
    game.wait_for(r"Show: state 0(?!\d)", SHOW_TIMEOUT)
    opening = time.clock_gettime(time.CLOCK_MONOTONIC)
    game.wait_for(r"Show: state 2(?!\d)", SHOW_TIMEOUT)
    choice = time.clock_gettime(time.CLOCK_MONOTONIC)
    pointer = Pointer()
    area = Pointer.window_area(game.process.pid)
    if not area:
        game.kill()
        sys.exit("bench-game: the game's window was not found")
    deadline = time.monotonic() + 60
    while not state_seen(game, 3):
        if time.monotonic() > deadline:
            game.kill()
            sys.exit("bench-game: the classmate choice did not close\n" + game.read_log())
        pointer.click(area, *CARD)
        time.sleep(0.3)
    pointer.close()
    board = time.clock_gettime(time.CLOCK_MONOTONIC)
    ticks_before = thread_ticks(game.process.pid)
    time.sleep(board_seconds)
    end = time.clock_gettime(time.CLOCK_MONOTONIC)
    ticks_after = thread_ticks(game.process.pid)
    peak = peak_rss_kb(game.process.pid)
    hz = os.sysconf("SC_CLK_TCK") * (end - board) / 100.0
    shares = tuple((b - a) / hz for a, b in zip(ticks_before, ticks_after))
    game.stop()
    marks = {"opening": (opening, choice), "board": (board, end), "whole": (opening, end)}
    return {k: (int(a * 1e6), int(b * 1e6)) for k, (a, b) in marks.items()}, peak, stats, shares


def read_frames(path):
    frames = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[0].isdigit():
                frames.append(tuple(int(p) for p in parts))
    return frames


def percentile(values, share):
    # Nearest rank.
    ordered = sorted(values)
    rank = max(1, min(len(ordered), math.ceil(share * len(ordered))))
    return ordered[rank - 1]


def frame_row(name, frames, span):
    start, end = span
    inside = [f for f in frames if start <= f[0] <= end]
    if len(inside) < 2:
        return f"{name:<28} (fewer than two frames)"
    seconds = (inside[-1][0] - inside[0][0]) / 1e6
    intervals = [(b[0] - a[0]) / 1000.0 for a, b in zip(inside, inside[1:])]
    work = [f[1] / 1000.0 for f in inside]
    cpu = [f[2] / 1000.0 for f in inside]
    return (f"{name:<26} {len(inside):5d} frames {seconds:5.1f} s {(len(inside) - 1) / seconds:5.1f} fps"
            f" | interval p50 {percentile(intervals, 0.5):5.1f} p99 {percentile(intervals, 0.99):5.1f}"
            f" | frame p50 {percentile(work, 0.5):5.1f} p99 {percentile(work, 0.99):5.1f}"
            f" | main-thread CPU p50 {percentile(cpu, 0.5):5.1f} p99 {percentile(cpu, 0.99):5.1f} ms")


def main():
    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            sys.exit("bench-game: no $DISPLAY and no xvfb-run")
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-n", "161", "-s", "-screen 0 1280x1024x24",
                               sys.executable] + sys.argv)

    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build"))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    board_seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    lp_threads = sys.argv[4] if len(sys.argv) > 4 else "2"
    binary = os.path.join(build, "quillory")
    if not os.access(binary, os.X_OK):
        sys.exit(f"bench-game: {binary} not found; build it first (cmake --build {build})")
    for tool in ("xwininfo", "xprop"):
        if not shutil.which(tool):
            sys.exit(f"bench-game: {tool} is needed (Debian package x11-utils)")

    with tempfile.TemporaryDirectory(prefix="bench-game-") as folder:
        default = startup_runs(binary, os.path.join(folder, "start"), runs, {})
        two = startup_runs(binary, os.path.join(folder, "start2"), runs, {"LP_NUM_THREADS": "2"})
        share, used, elapsed = idle_cpu(binary, os.path.join(folder, "idle"))
        marks, peak, stats, shares = play_show(binary, build, os.path.join(folder, "show"), board_seconds, lp_threads)
        frames = read_frames(stats)

    print(f"{'exec to main menu on screen':<28} median {statistics.median(default):5.0f} ms "
          f"(runs: {', '.join(str(t) for t in default)})")
    print(f"{'  with LP_NUM_THREADS=2':<28} median {statistics.median(two):5.0f} ms "
          f"(runs: {', '.join(str(t) for t in two)})")
    print(f"{'CPU at the menu, idle':<28} {share:5.2f} % of one core ({used:.2f} s over {elapsed:.1f} s)")
    print(f"show, LP_NUM_THREADS={lp_threads}:")
    print(frame_row("  opening (states 0-1)", frames, marks["opening"]))
    print(frame_row("  board (state 3)", frames, marks["board"]))
    print(frame_row("  opening to board's end", frames, marks["whole"]))
    print(f"{'  CPU at the board':<28} main thread {shares[0]:.0f} %, rasteriser threads {shares[1]:.0f} % of one core")
    print(f"{'peak resident memory':<28} {peak / 1024:.0f} MB (VmHWM)")


if __name__ == "__main__":
    main()
