#!/usr/bin/env python3
"""Measures the real shell binary against a bare Qt window on a display of
its own (Xvfb): start-up to the first painted frame and peak memory, idle
wake-ups on the main menu, CAN lines taken through a pseudo-terminal
standing in for the adapter, and the time from a controller frame to the
shell's answer on that line against a minimal serial echo.

    python3 bench/shell_bench.py --build build startup --runs 15
    python3 bench/shell_bench.py --build build idle --seconds 60
    python3 bench/shell_bench.py --build build pty --seconds 10
    python3 bench/shell_bench.py --build build roundtrip --samples 300

The first painted frame is the first time Qt flushes a painted window to the
display: Qt's own painting log ("qt.widgets.painting") says "Flushing" then,
for the shell and the bare window alike, so neither program carries a hook.
Every program is started with an argument list, never through a shell.
"""

import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

PAINT_RULES = "qt.widgets.painting.info=true"
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class Display:
    """An Xvfb server and a session bus of their own for the whole run."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24",
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], 10)
            if not ready:
                raise RuntimeError("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.env = dict(os.environ)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()
        return self

    def __exit__(self, *exc):
        for process in (self.bus, self.xvfb):
            process.terminate()
            process.wait()


def read_status(pid):
    """Peak resident memory (kB) and context switches over all threads."""
    peak = 0
    switches = 0
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                peak = int(line.split()[1])
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches:",
                                        "nonvoluntary_ctxt_switches:")):
                        switches += int(line.split()[1])
        except FileNotFoundError:
            pass
    return peak, switches


def sleeps_of(pid):
    """Voluntary context switches over all threads: each is a thread going
    to sleep, so one per wake-up. The others are preemptions, which follow
    the machine's load rather than the program."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


class Program:
    """One start of a program: the time from exec to its first flushed frame."""

    def __init__(self, argv, env, watch_paint=True):
        env = dict(env)
        # The log costs the program a write per painted widget: only the
        # start-up figures switch it on.
        if watch_paint:
            env["QT_LOGGING_RULES"] = PAINT_RULES
        self.painted = threading.Event()
        started = time.perf_counter()
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.first_paint_ms = None
        self.first_paint_cpu_ms = None
        self._started = started
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        # Keeps draining, so a chatty program never blocks on a full pipe.
        for line in self.process.stderr:
            if self.first_paint_ms is None and b"Flushing" in line:
                self.first_paint_ms = (time.perf_counter() - self._started) * 1000
                # The processor time spent until then: fairer than the wall
                # time on a machine that other work keeps busy.
                try:
                    self.first_paint_cpu_ms = cpu_seconds(self.process.pid) * 1000
                except (FileNotFoundError, ProcessLookupError):
                    pass
                self.painted.set()

    def wait_painted(self, timeout=30):
        if not self.painted.wait(timeout):
            self.stop()
            raise RuntimeError("no frame was painted")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._reader.join(5)


def write_cameras(path, count):
    """A camera list of `count` places spread over southern Germany, the
    same every run."""
    rows = ["X,Y,TYPE,SPEED,DIRTYPE,DIRECTION"]
    for i in range(count):
        lon = 9.0 + (i * 7919 % 50000) / 10000
        lat = 47.5 + (i * 104729 % 30000) / 10000
        rows.append(f"{lon:.4f},{lat:.4f},1,{30 + 10 * (i % 10)},0,0")
    with open(path, "w", newline="") as f:
        f.write("\r\n".join(rows) + "\r\n")


class Shell:
    """Where the binaries are and a fresh program folder for each start."""

    def __init__(self, build):
        self.binary = os.path.join(build, "src", "velmo")
        self.bare = os.path.join(build, "bench", "barewindow")
        self.echo = os.path.join(build, "bench", "minimalecho")
        self.data = os.path.join(build, "defaultdata")
        for path in (self.binary, self.bare, self.echo, self.data):
            if not os.path.exists(path):
                sys.exit(f"missing {path}: build the targets velmo, barewindow and minimalecho")
        self.temp = tempfile.TemporaryDirectory(prefix="velmo-bench-")

    def home(self, ini=None, cameras=0):
        home = tempfile.mkdtemp(dir=self.temp.name)
        shutil.copytree(self.data, home, dirs_exist_ok=True)
        if ini is not None:
            with open(os.path.join(home, "VelmoA.ini"), "wb") as f:
                f.write(ini)
        if cameras:
            write_cameras(os.path.join(home, "SpeedCamText.txt"), cameras)
        return home

    def argv(self, home):
        return [self.binary, "--home", home]


def median_line(name, values, unit):
    return (f"{name:<14} median {statistics.median(values):9.1f} {unit}"
            f"   min {min(values):9.1f}   max {max(values):9.1f}")


def run_startup(shell, display, runs, settle, cameras):
    shell_ms, bare_ms, shell_kb, bare_kb = [], [], [], []
    shell_cpu, bare_cpu = [], []
    for _ in range(runs):
        # Alternating, so a slow moment of the machine falls on both.
        for argv, times, cpus, peaks in (
                (shell.argv(shell.home(cameras=cameras)), shell_ms, shell_cpu, shell_kb),
                ([shell.bare], bare_ms, bare_cpu, bare_kb)):
            program = Program(argv, display.env)
            program.wait_painted()
            time.sleep(settle)
            peak, _ = read_status(program.process.pid)
            program.stop()
            times.append(program.first_paint_ms)
            if program.first_paint_cpu_ms is not None:
                cpus.append(program.first_paint_cpu_ms)
            peaks.append(peak / 1024)
    cams = f", {cameras} cameras in the list" if cameras else ""
    print(f"exec -> first painted frame, {runs} alternating runs{cams}")
    print(median_line("shell", shell_ms, "ms"))
    print(median_line("bare window", bare_ms, "ms"))
    print(f"ratio (medians)  {statistics.median(shell_ms) / statistics.median(bare_ms):.2f}x")
    if shell_cpu and bare_cpu:
        print("processor time until that frame")
        print(median_line("shell", shell_cpu, "ms"))
        print(median_line("bare window", bare_cpu, "ms"))
        print(f"ratio (medians)  "
              f"{statistics.median(shell_cpu) / statistics.median(bare_cpu):.2f}x")
    print(f"peak resident memory, {settle:g} s after the first frame")
    print(median_line("shell", shell_kb, "MB"))
    print(median_line("bare window", bare_kb, "MB"))
    print(f"ratio (medians)  {statistics.median(shell_kb) / statistics.median(bare_kb):.2f}x")


def run_idle(shell, display, seconds, settle):
    print(f"idle, {seconds:g} s after {settle:g} s from the start (main menu for the shell)")
    for name, argv in (("shell", shell.argv(shell.home())), ("bare window", [shell.bare])):
        program = Program(argv, display.env, watch_paint=False)
        time.sleep(settle)
        pid = program.process.pid
        _, before = read_status(pid)
        slept_before = sleeps_of(pid)
        cpu_before = cpu_seconds(pid)
        time.sleep(seconds)
        _, after = read_status(pid)
        slept = sleeps_of(pid) - slept_before
        cpu = cpu_seconds(pid) - cpu_before
        program.stop()
        print(f"{name:<14} {(after - before) / seconds:8.1f} context switches/s"
              f" ({slept / seconds:.1f} wake-ups/s)   {100 * cpu / seconds:5.2f} % of a core")


def encoder(i):
    """One detent right, one back left: every frame moves the selection."""
    return 1000 * (i % 2)


FRAMES = {
    # The steering wheel's up key, as the car repeats it while held.
    "steering": lambda i: "t1D62E000",
    # The controller turned by one detent a frame, right and left.
    "controller": lambda i: "t1B860F00%02X%02X2022" % (encoder(i) & 0xFF, encoder(i) >> 8),
    # Body-bus traffic the shell passes over.
    "other": lambda i: "t3308AABBCCDDEEFF0011",
}


class Adapter:
    """The master side of a pseudo-terminal; the shell opens the slave."""

    def __init__(self):
        self.master, slave = os.openpty()
        self.path = os.ttyname(slave)
        # The shell's serial port sets raw mode when it opens the slave.
        self._slave = slave
        self.received = bytearray()
        self._stop = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while not self._stop:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    self.received += os.read(self.master, 4096)
                except OSError:
                    time.sleep(0.05)

    def wait_for(self, text, timeout=15):
        deadline = time.monotonic() + timeout
        while text not in self.received:
            if time.monotonic() > deadline:
                raise RuntimeError("the shell did not open the adapter")
            time.sleep(0.02)

    def stop_reading(self):
        """Hands the master side to the caller, for reads timed by hand."""
        self._stop = True
        self._reader.join()
        os.set_blocking(self.master, False)

    def drain(self):
        """Whatever the program wrote and nobody has read yet."""
        data = b""
        while True:
            try:
                chunk = os.read(self.master, 4096)
            except BlockingIOError:
                return data
            if not chunk:
                return data
            data += chunk

    def read_line(self, prefix, timeout=5):
        """Reads until a whole line starting with `prefix` has come."""
        data = b""
        deadline = time.monotonic() + timeout
        while True:
            # Every piece but the last is a whole line.
            if any(piece.startswith(prefix) for piece in data.split(b"\r")[:-1]):
                return
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError("no answer on the line")
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                try:
                    data += os.read(self.master, 4096)
                except BlockingIOError:
                    pass

    def close(self):
        if not self._stop:
            self._stop = True
            self._reader.join()
        os.close(self._slave)
        os.close(self.master)


def feed(adapter, pid, kind, rate, seconds):
    """Writes lines for `seconds`, at `rate` lines/s or flat out (rate 0);
    a full pseudo-terminal blocks the writer, so what is written is what the
    shell took, less one buffer."""
    make = FRAMES[kind]
    os.set_blocking(adapter.master, True)
    cpu_before = cpu_seconds(pid)
    start = time.perf_counter()
    sent = 0
    batch = 10 if rate else 200
    while True:
        now = time.perf_counter() - start
        if now >= seconds:
            break
        if rate and sent >= rate * now:
            time.sleep(min(0.002, batch / rate))
            continue
        data = "".join(make(sent + k) + "\r" for k in range(batch)).encode()
        os.write(adapter.master, data)
        sent += batch
    elapsed = time.perf_counter() - start
    cpu = cpu_seconds(pid) - cpu_before
    return sent / elapsed, 100 * cpu / elapsed


def run_pty(shell, display, seconds, rate):
    print(f"CAN lines through a pseudo-terminal, {seconds:g} s each")
    for kind in FRAMES:
        program, adapter = start_on_adapter(shell, display)
        try:
            pid = program.process.pid
            paced, paced_cpu = feed(adapter, pid, kind, rate, seconds)
            time.sleep(0.5)
            flat, flat_cpu = feed(adapter, pid, kind, 0, seconds)
        finally:
            program.stop()
            adapter.close()
        print(f"{kind:<11} at {paced:6.0f} lines/s: {paced_cpu:5.1f} % of a core;"
              f"   flat out: {flat:9.0f} lines/s at {flat_cpu:5.1f} %")


def start_on_adapter(shell, display):
    """The shell on a pseudo-terminal as its adapter, showing the car's main
    menu, so that the controller is the shell's."""
    adapter = Adapter()
    ini = ("[CAN2ComPort]\r\nEnabled=1\r\nRadioGroup4.ItemIndex=0\r\n"
           "[Ports]\r\nCOM1=" + adapter.path + "\r\n").encode()
    program = Program(shell.argv(shell.home(ini)), display.env, watch_paint=False)
    try:
        adapter.wait_for(b"\rO\r")
        os.write(adapter.master, b"t1AA8F07F000000000000\r")
        time.sleep(1.5)
    except BaseException:
        program.stop()
        adapter.close()
        raise
    return program, adapter


def overflow_turn(i):
    """A controller frame whose counter lies past the overflow bound, right
    and left in turn: the shell moves the selection and answers with its
    haptic frame, which also puts its count back to zero."""
    counter = 30001 if i % 2 == 0 else -30001
    # The car's one's-complement form of a negative count.
    word = counter if counter >= 0 else 0xFFFF + counter
    return ("t1B860F00%02X%02X2022" % (word & 0xFF, word >> 8)).encode()


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def run_roundtrip(shell, display, samples, gap):
    print(f"controller frame in -> answer out through a pseudo-terminal,"
          f" {samples} alternating pairs, {gap * 1000:g} ms apart")
    program, adapter = start_on_adapter(shell, display)
    echo_line = Adapter()
    echo = Program([shell.echo, echo_line.path], display.env, watch_paint=False)
    try:
        echo_line.wait_for(b"\rO\r")
        adapter.stop_reading()
        echo_line.stop_reading()
        times = {"shell": [], "minimal echo": []}
        for i in range(samples):
            frame = overflow_turn(i)
            # Alternating, so a slow moment of the machine falls on both.
            for name, line, answer in (("shell", adapter, b"t1AA8F"),
                                       ("minimal echo", echo_line, frame)):
                time.sleep(gap)
                line.drain()
                started = time.perf_counter()
                os.write(line.master, frame + b"\r")
                line.read_line(answer)
                times[name].append((time.perf_counter() - started) * 1000)
    finally:
        program.stop()
        echo.stop()
        adapter.close()
        echo_line.close()
    for name, values in times.items():
        print(f"{name:<14} median {statistics.median(values):7.3f} ms"
              f"   p99 {percentile(values, 0.99):7.3f} ms   max {max(values):7.3f} ms")
    ratio = statistics.median(times["shell"]) / statistics.median(times["minimal echo"])
    print(f"ratio (medians)  {ratio:.2f}x")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build", help="the build folder")
    sub = parser.add_subparsers(dest="what", required=True)
    startup = sub.add_parser("startup")
    startup.add_argument("--runs", type=int, default=15)
    startup.add_argument("--settle", type=float, default=2.0)
    startup.add_argument("--cameras", type=int, default=0,
                         help="a generated camera list of this many instead of the bundled one")
    idle = sub.add_parser("idle")
    idle.add_argument("--seconds", type=float, default=60)
    idle.add_argument("--settle", type=float, default=5.0)
    pty = sub.add_parser("pty")
    pty.add_argument("--seconds", type=float, default=10)
    pty.add_argument("--rate", type=int, default=1000)
    roundtrip = sub.add_parser("roundtrip")
    roundtrip.add_argument("--samples", type=int, default=300)
    roundtrip.add_argument("--gap", type=float, default=0.02,
                           help="seconds between frames, slower than the fade of a step")
    args = parser.parse_args()

    shell = Shell(os.path.abspath(args.build))
    with Display() as display:
        if args.what == "startup":
            run_startup(shell, display, args.runs, args.settle, args.cameras)
        elif args.what == "idle":
            run_idle(shell, display, args.seconds, args.settle)
        elif args.what == "pty":
            run_pty(shell, display, args.seconds, args.rate)
        else:
            run_roundtrip(shell, display, args.samples, args.gap)


if __name__ == "__main__":
    main()
