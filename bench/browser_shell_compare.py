#!/usr/bin/env python3
"""Compares the shell of two builds on one display of its own (Xvfb), runs
alternating: start-up to the first painted frame, processor time used by
then, and peak resident memory a moment later. Made to show what the web
browser and the globe cost the shell's start: the shell never loads the web
engine (velmo-web does, on first need), so the figures should match the
build from before they came.

    python3 bench/browser_shell_compare.py --before OLD_BUILD --after build --runs 15

Each build folder needs src/velmo and defaultdata. Programs are started with
argument lists, never through a shell.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shell_bench import Display, Program, cpu_seconds, median_line, read_status  # noqa: E402


def web_engine_libraries(binary):
    """The Qt WebEngine libraries the binary loads, from the loader's list."""
    out = subprocess.run(["ldd", binary], capture_output=True, text=True, check=False).stdout
    return [line.split()[0] for line in out.splitlines() if "WebEngine" in line]


class Build:
    def __init__(self, name, folder, temp):
        self.name = name
        self.binary = os.path.join(folder, "src", "velmo")
        self.data = os.path.join(folder, "defaultdata")
        for path in (self.binary, self.data):
            if not os.path.exists(path):
                sys.exit(f"missing {path}")
        self.temp = temp
        self.ms, self.cpu_ms, self.mb = [], [], []

    def start_once(self, display, settle):
        home = tempfile.mkdtemp(dir=self.temp)
        shutil.copytree(self.data, home, dirs_exist_ok=True)
        program = Program([self.binary, "--home", home], display.env)
        program.wait_painted()
        cpu_at_paint = cpu_seconds(program.process.pid)
        time.sleep(settle)
        peak, _ = read_status(program.process.pid)
        program.stop()
        self.ms.append(program.first_paint_ms)
        self.cpu_ms.append(cpu_at_paint * 1000)
        self.mb.append(peak / 1024)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--before", required=True, help="the build folder from before")
    parser.add_argument("--after", default="build", help="the build folder to check")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--settle", type=float, default=2.0)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="velmo-compare-") as temp:
        before = Build("before", args.before, temp)
        after = Build("after", args.after, temp)
        for build in (before, after):
            libs = web_engine_libraries(build.binary)
            print(f"{build.name}: web engine libraries linked: {', '.join(libs) or 'none'}")
        with Display() as display:
            for _ in range(args.runs):
                # Alternating, so a slow moment of the machine falls on both.
                for build in (before, after):
                    build.start_once(display, args.settle)
        print(f"exec -> first painted frame, {args.runs} alternating runs")
        for label, field, unit in (("wall", "ms", "ms"), ("processor", "cpu_ms", "ms"),
                                   ("peak memory", "mb", "MB")):
            for build in (before, after):
                print(median_line(f"{label} {build.name}", getattr(build, field), unit))
            ratio = statistics.median(getattr(after, field)) / statistics.median(
                getattr(before, field))
            print(f"  ratio after / before (medians) {ratio:.3f}")


if __name__ == "__main__":
    main()
