#!/usr/bin/env python3
"""Runs tools/check/check-layers on small source trees built in a temporary folder.

    check_layers_test.py PATH_TO_CHECK_LAYERS
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = None

# (file, its text, expected report lines). Every case also holds the files in
# BASE, so includes of them resolve.
BASE = {
    "os/window/Window.h": "",
    "os/gfx/Gfx.h": "",
    "platform/Log.h": '#include "os/system/Time.h"\n',
    "render/Renderer.h": "",
    "script/LuaState.h": "",
    "sound/Sound.h": "",
    "ui/Window.h": "",
    "app/App.h": "",
    "game/show/Game.h": "",
    "game/stage/Stage.h": "",
    "game/base/Event.h": "",
}

CASES = [
    # Allowed: own layer, lower layers, beside the file, generated headers.
    ("os/gfx/Gfx.cpp", '#include "os/window/Window.h"\n#include "Gfx.h"\n', []),
    ("platform/Store.cpp", '#include "platform/Version.h"\n#include "Log.h"\n', []),
    ("script/LuaState.cpp", '#include "lua.h"\n#include "lstate.h"\n', []),
    ("ui/Manager.cpp", '#include "render/Renderer.h"\n#include "script/LuaState.h"\n', []),
    ("ui/Button.cpp", '#include "sound/Sound.h"\n', []),
    ("app/Shell.cpp", '#include "sound/Sound.h"\n#include "ui/Window.h"\n', []),
    ("game/show/Main.cpp", '#include "app/App.h"\n#include "os/window/Window.h"\n', []),
    ("game/stage/Stage.cpp", '#include "game/base/Event.h"\n#include "app/App.h"\n', []),
    ("game/show/Show.cpp", '#include "game/stage/Stage.h"\n#include "game/base/Event.h"\n', []),
    ("main.cpp", '#include "game/show/Game.h"\n#include "game/stage/Stage.h"\n', []),
    ("script/lua/lapi.c", '#include "ui/Window.h"\n', []),
    ("ui/Quoted.cpp", '// #include "app/App.h"\n#include <app/App.h>\n', []),
    # Upward and sideways includes.
    ("os/window/Bad.cpp", '#include "os/window/Window.h"\n#include "platform/Log.h"\n',
     ["src/os/window/Bad.cpp:2: layer os includes layer platform"]),
    ("sound/Up.cpp", '#include "ui/Window.h"\n',
     ["src/sound/Up.cpp:1: layer sound includes layer ui"]),
    ("ui/Bad.h", '  #  include "app/App.h"\n',
     ["src/ui/Bad.h:1: layer ui includes layer app"]),
    ("render/Bad.cpp", '#include "lua.h"\n#include "script/LuaState.h"\n',
     ["src/render/Bad.cpp:1: layer render includes layer script",
      "src/render/Bad.cpp:2: layer render includes layer script"]),
    ("sound/Bad.cpp", '#include "../render/Renderer.h"\n',
     ["src/sound/Bad.cpp:1: layer sound includes layer render"]),
    ("app/Bad.cpp", '#include "game/show/Game.h"\n',
     ["src/app/Bad.cpp:1: layer app includes layer game/show"]),
    # The stage does not reach into the show; the base into neither.
    ("game/stage/Bad.cpp", '#include "game/stage/Stage.h"\n#include "game/show/Game.h"\n',
     ["src/game/stage/Bad.cpp:2: layer game/stage includes layer game/show"]),
    ("game/stage/Beside.cpp", '#include "../show/Game.h"\n',
     ["src/game/stage/Beside.cpp:1: layer game/stage includes layer game/show"]),
    ("game/base/Bad.cpp", '#include "game/stage/Stage.h"\n#include "game/show/Game.h"\n',
     ["src/game/base/Bad.cpp:1: layer game/base includes layer game/stage",
      "src/game/base/Bad.cpp:2: layer game/base includes layer game/show"]),
    ("game/Loose.cpp", "", ["src/game/Loose.cpp: not in any layer"]),
    ("game/other/Stray.cpp", "", ["src/game/other/Stray.cpp: not in any layer"]),
    ("platform/Bad.cpp", '#include "SDL.h"\n',
     ['src/platform/Bad.cpp:1: layer platform includes "SDL.h", which is in no layer']),
    ("tools/Stray.cpp", "", ["src/tools/Stray.cpp: not in any layer"]),
]

SDL_ONLY_OS = "which only src/os may"
POSIX_ONLY_OS = "POSIX only in src/os and the files check-layers names"

# Planted system includes: the window system, GL and POSIX stay in src/os,
# but for the files the checker names for POSIX.
SYSTEM_CASES = [
    ("os/system/Disk.cpp",
     "#include <unistd.h>\n#include <sys/stat.h>\n#include <SDL.h>\n#include <GL/gl.h>\n", []),
    ("render/Std.cpp",
     "#include <cstdio>\n#include <time.h>\n#include <stdlib.h>\n#include <locale.h>\n"
     "#include <signal.h>\n#include <png.h>\n#include <vorbis/vorbisfile.h>\n", []),
    ("platform/Prefs.cpp", "#include <fcntl.h>\n#include <sys/file.h>\n", []),
    ("game/show/GameRecordSave.cpp", "#include <unistd.h>\n", []),
    ("render/Shown.cpp", "#include <SDL.h>\n",
     [f"src/render/Shown.cpp:1: layer render includes <SDL.h>, {SDL_ONLY_OS}"]),
    ("game/show/Sdl2.cpp", "  #  include <SDL2/SDL_video.h>\n",
     [f"src/game/show/Sdl2.cpp:1: layer game/show includes <SDL2/SDL_video.h>, {SDL_ONLY_OS}"]),
    ("ui/Gl.cpp", "#include <cstdint>\n#include <GL/gl.h>\n",
     [f"src/ui/Gl.cpp:2: layer ui includes <GL/gl.h>, {SDL_ONLY_OS}"]),
    ("app/Xlib.cpp", "#include <X11/Xlib.h>\n",
     [f"src/app/Xlib.cpp:1: layer app includes <X11/Xlib.h>, {SDL_ONLY_OS}"]),
    ("platform/Log.cpp", "#include <unistd.h>\n#include <SDL.h>\n",
     [f"src/platform/Log.cpp:2: layer platform includes <SDL.h>, {SDL_ONLY_OS}"]),
    ("platform/Disk.cpp", "#include <unistd.h>\n#include <sys/stat.h>\n",
     [f"src/platform/Disk.cpp:1: layer platform includes <unistd.h>: {POSIX_ONLY_OS}",
      f"src/platform/Disk.cpp:2: layer platform includes <sys/stat.h>: {POSIX_ONLY_OS}"]),
    ("sound/Worker.cpp", "#include <pthread.h>\n",
     [f"src/sound/Worker.cpp:1: layer sound includes <pthread.h>: {POSIX_ONLY_OS}"]),
    ("game/stage/Fd.h", "#include <fcntl.h>\n",
     [f"src/game/stage/Fd.h:1: layer game/stage includes <fcntl.h>: {POSIX_ONLY_OS}"]),
    ("main.cpp", '#include <dirent.h>\n#include "game/show/Game.h"\n',
     [f"src/main.cpp:1: layer main includes <dirent.h>: {POSIX_ONLY_OS}"]),
    ("app/PlatformMain.cpp", "#include <cstdio>\n",
     ["src/app/PlatformMain.cpp: named in POSIX_USERS but includes no POSIX header"]),
]

THREAD_ONLY_OS = "starts a thread, which only OsStartThread (os/system/Thread.cpp) may"

# Planted thread starts: only OsStartThread makes threads; holding, passing
# and joining one is anyone's.
THREAD_CASES = [
    ("os/system/Thread.cpp", "    thread = std::thread([body] { body(); });\n", []),
    ("sound/Holder.h",
     "std::thread mThread;\nvoid Take(std::thread& thread);\nstd::thread::id owner;\n"
     "// std::thread(body) would throw\n", []),
    ("sound/Worker.cpp", "    mThread = std::thread(&Worker::Run, this);\n",
     [f"src/sound/Worker.cpp:1: {THREAD_ONLY_OS}"]),
    ("app/Named.cpp", "std::thread cursor([] {});\nstd::jthread other{Run};\n",
     [f"src/app/Named.cpp:1: {THREAD_ONLY_OS}", f"src/app/Named.cpp:2: {THREAD_ONLY_OS}"]),
    ("os/audio/Pace.cpp", "auto done = std::async (Run);\npthread_create(&id, 0, Run, 0);\n",
     [f"src/os/audio/Pace.cpp:1: {THREAD_ONLY_OS}", f"src/os/audio/Pace.cpp:2: {THREAD_ONLY_OS}"]),
    ("os/window/Sdl.cpp", "SDL_CreateThreadWithStackSize(Run, \"x\", 0, 0);\n",
     [f"src/os/window/Sdl.cpp:1: {THREAD_ONLY_OS}"]),
]


def write(root, rel, text):
    path = os.path.join(root, "src", rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def run(root):
    done = subprocess.run([sys.executable, CHECKER, os.path.join(root, "src")],
                          capture_output=True, text=True, check=False)
    return done.returncode, done.stdout.splitlines(), done.stderr


class CheckLayersTest(unittest.TestCase):
    def test_cases(self):
        self.run_cases(CASES)

    def test_system_headers(self):
        self.run_cases(SYSTEM_CASES)

    def test_thread_starts(self):
        self.run_cases(THREAD_CASES)

    def run_cases(self, cases):
        for rel, text, expected in cases:
            with self.subTest(file=rel), tempfile.TemporaryDirectory() as root:
                for base_rel, base_text in BASE.items():
                    write(root, base_rel, base_text)
                write(root, rel, text)
                code, lines, err = run(root)
                self.assertEqual(lines, expected, err)
                self.assertEqual(code, 1 if expected else 0, err)

    def test_reports_every_offence_in_a_tree(self):
        with tempfile.TemporaryDirectory() as root:
            for rel, text, _ in CASES:
                write(root, rel, text)
            for base_rel, base_text in BASE.items():
                write(root, base_rel, base_text)
            code, lines, err = run(root)
            expected = sorted(line for _, _, lines_ in CASES for line in lines_)
            self.assertEqual(sorted(lines), expected, err)
            self.assertEqual(code, 1)

    def test_missing_folder(self):
        with tempfile.TemporaryDirectory() as root:
            code, lines, err = run(os.path.join(root, "nothing"))
            self.assertEqual(code, 2)
            self.assertEqual(lines, [])
            self.assertIn("no folder", err)


if __name__ == "__main__":
    CHECKER = sys.argv.pop(1)
    unittest.main()
