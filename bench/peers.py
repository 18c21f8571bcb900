#!/usr/bin/env python3
"""Jotwell beside the editors people compare it with, driven alike as black boxes.

Every program (Jotwell's real binary too) runs on one private Xvfb with openbox,
is started from the command line, and is driven with xdotool keys. A step is
done when its outward sign has shown (a window, a changed file) and the
process has gone quiet: no more than one clock tick of CPU in QUIET seconds,
read from /proc/PID/stat. The step's time runs from the key (or the start)
to the last tick of work before that quiet stretch, so it is good to one
tick (10 ms); its CPU seconds are the process's own (all threads).

Rounds are interleaved: each round runs every program once, in an order that
turns round by round, so that a slow moment of the shared machine falls on
all of them alike. Each figure is printed for every program (min, median,
max, CPU), then one GOAL line holds Jotwell to the best peer by the median
of the paired ratios (Jotwell / that peer in the same round); goal <= 1.0x.

Every result is checked: a save must hold the bytes opened plus the letter
typed (line ends kept), and Replace All is read back from a save (100,000
"other", no "word" left). A peer that cannot be driven for a figure (not
installed, a key that did nothing, a wrong result, a timeout) is named as
such and left out of the "best peer"; nothing is filled in for it. A program
whose session of one kind took over SLOW_S seconds gets no more rounds of
that kind, so that a full run stays near 20-25 minutes on a shared machine.

Usage: bench/peers.py [--quick] [--rounds N] [--only a,b] path/to/jotwell
(scripts/bench --peers runs it after installing the peers).
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HZ = os.sysconf("SC_CLK_TCK")
QUIET = 0.6
# Seconds after which a program's session of one kind is not repeated.
SLOW_S = 60.0
POLL = 0.01
WORK = None
DISPLAY = None
BUS = None
ORDER = ["jotwell", "kwrite", "mousepad", "gedit", "featherpad"]

# ---------------------------------------------------------------- files

FILLER = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore et dolore "


def make_text(total, every_nth, eol=b"\n"):
    """Lines of 100 bytes with their break; every every_nth line has 'word'
    once, nothing else matches it in any case."""
    width = 100 - len(eol)
    plain = (FILLER * 2)[:width].encode() + eol
    marked = (FILLER[:41] + "word " + FILLER)[:width].encode() + eol
    lines = total // 100
    block = b"".join(marked if i % every_nth == 0 else plain for i in range(every_nth))
    return block * (lines // every_nth)


def saved_whole(path, src):
    """None when path holds src's bytes with the "x" typed at the end of the
    text (before or after its final line break, as each editor places the
    caret there; a final line break added on save is allowed), else what is
    wrong. The texts have no other "x"."""
    with open(src, "rb") as f:
        original = f.read()
    with open(path, "rb") as f:
        data = f.read()
    i = data.rfind(b"x")
    rest = data[:i] + data[i + 1:]
    if i >= 0 and len(data) - i <= 3 and rest in (original, original + b"\n", original + b"\r\n"):
        return None
    crlf = b"\r\n"
    had, has = original.count(crlf), data.count(crlf)
    if had and has < had:
        return f"the editor changed the line ends: {has} CRLF of {had} left"
    return f"the saved file ({len(data)} bytes) is not the {len(original)} bytes opened plus the letter typed"


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- process and X


def ticks(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            rest = f.read().rsplit(")", 1)[1].split()
        if rest[0] in ("Z", "X"):
            return None
        return int(rest[11]) + int(rest[12])
    except (OSError, IndexError):
        return None


def memory(pid):
    """VmRSS and VmHWM in MB."""
    out = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(("VmRSS:", "VmHWM:")):
                    out[line[2:5]] = int(line.split()[1]) / 1024
    except OSError:
        return None
    return out.get("RSS"), out.get("HWM")


def xdo(*args, check=False):
    r = subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": DISPLAY},
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return r.stdout.split() if r.returncode == 0 else []


def windows_of(pid):
    return xdo("search", "--onlyvisible", "--pid", str(pid))


def start_x():
    """A private Xvfb (a display number far from the usual ones) and openbox."""
    global DISPLAY
    for n in range(300 + os.getpid() % 200, 700):
        if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=open(os.path.join(WORK, "xvfb.log"), "w"))
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{n}") or xvfb.poll() is not None:
                break
            time.sleep(0.05)
        if xvfb.poll() is None:
            DISPLAY = f":{n}"
            break
    else:
        sys.exit("no free display for Xvfb")
    time.sleep(0.3)
    # A session bus, as on a desktop: without one the GTK and KDE programs
    # wait on their attempts to reach it.
    global BUS
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    BUS = bus.stdout.readline().strip()
    wm = subprocess.Popen(["openbox"], env={**os.environ, "DISPLAY": DISPLAY, "DBUS_SESSION_BUS_ADDRESS": BUS},
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    return [wm, bus, xvfb]


class Busy(Exception):
    pass


def wait_done(pid, t0, start_ticks, sign=None, min_ticks=1, timeout=120.0):
    """Waits until sign() holds (if given), at least min_ticks of CPU have been
    spent since start_ticks and the process has then been quiet for QUIET s.
    Returns (seconds from t0 to the end of the work, CPU seconds)."""
    history = []  # (time, ticks)
    signed = sign is None
    asked = 0.0
    while True:
        now = time.monotonic()
        t = ticks(pid)
        if t is None:
            raise Busy("the program ended")
        history.append((now, t))
        # A sign costs a process (xdotool): asked every 50 ms, not every poll.
        if not signed and now - asked >= 0.05:
            asked = now
            signed = bool(sign())
        if signed and t - start_ticks >= min_ticks and now - t0 >= QUIET:
            # Quiet: at most one tick in the last QUIET seconds.
            old = next((h for h in reversed(history) if now - h[0] >= QUIET), None)
            if old is not None and t - old[1] <= 1:
                # The work ended when the count first reached its final value
                # (less the one stray tick a blinking caret may add).
                end = next((h[0] for h in history if h[1] >= t - 1 and h[1] > start_ticks), t0)
                end = max(end, t0)
                return end - t0, (t - start_ticks) / HZ
        if now - t0 > timeout:
            raise Busy(f"not done after {timeout:.0f} s")
        time.sleep(POLL)


# ---------------------------------------------------------------- programs


class Program:
    def __init__(self, name, exe, args=(), extra_env=None):
        self.name = name
        self.exe = exe
        self.args = list(args)
        self.extra_env = extra_env or {}
        self.proc = None
        self.pid = None

    def installed(self):
        return self.exe and shutil.which(self.exe) is not None

    def prepare_home(self, home):
        pass

    def launch(self, files, timeout=180.0):
        """Starts with files, waits for a window and quiet. Returns (s, cpu s)."""
        home = tempfile.mkdtemp(prefix=self.name + "-", dir=WORK)
        run = os.path.join(home, "run")
        os.makedirs(run, mode=0o700)
        self.prepare_home(home)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("DBUS_", "XDG_", "QT_", "WAYLAND"))}
        env.update({"DISPLAY": DISPLAY, "DBUS_SESSION_BUS_ADDRESS": BUS, "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                    "XDG_DATA_HOME": os.path.join(home, ".local/share"), "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                    "XDG_RUNTIME_DIR": run, "NO_AT_BRIDGE": "1", "QT_QPA_PLATFORM": "xcb", "LANG": "C.UTF-8"})
        env.update(self.extra_env)
        self.home = home
        t0 = time.monotonic()
        self.proc = subprocess.Popen([self.exe, *self.args, *files], env=env, cwd=home,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        self.pid = self.proc.pid
        mapped = {}

        def shown():
            if "t" not in mapped:
                ws = windows_of(self.pid)
                if ws:
                    mapped["t"] = time.monotonic() - t0
                    self.main = ws[0]
            return "t" in mapped

        s, cpu = wait_done(self.pid, t0, 0, sign=shown, min_ticks=1, timeout=timeout)
        self.mapped = mapped["t"]
        return s, cpu

    def window(self):
        # The main window is the first one shown; dialogs come later.
        if self.main not in windows_of(self.pid):
            raise Busy("the main window is gone")
        return self.main

    def focus(self):
        w = self.window()
        xdo("windowactivate", "--sync", w)
        time.sleep(0.15)
        return w

    def keys(self, *keys):
        xdo("key", "--clearmodifiers", *keys)

    def type(self, text):
        xdo("type", "--delay", "20", text)

    def settle(self, timeout=60.0):
        """Waits for quiet after something untimed."""
        t0 = time.monotonic()
        wait_done(self.pid, t0, ticks(self.pid) or 0, min_ticks=0, timeout=timeout)

    def timed(self, action, sign=None, min_ticks=1, timeout=180.0):
        self.settle()
        start = ticks(self.pid)
        t0 = time.monotonic()
        action()
        return wait_done(self.pid, t0, start, sign=sign, min_ticks=min_ticks, timeout=timeout)

    # One edit: a letter at the end of the text.
    def edit(self):
        self.focus()
        self.keys("ctrl+End")
        time.sleep(0.2)
        self.settle()
        return self.timed(lambda: self.type("x"), min_ticks=0, timeout=60)

    def save(self, path, timeout=180.0):
        self.focus()
        before = os.stat(path)

        def changed():
            try:
                st = os.stat(path)
            except OSError:
                return False
            return (st.st_mtime_ns, st.st_ino, st.st_size) != (before.st_mtime_ns, before.st_ino, before.st_size)

        return self.timed(lambda: self.keys("ctrl+s"), sign=changed, timeout=timeout)

    def open_replace(self, find, replace):
        raise NotImplementedError

    def press_replace_all(self):
        raise NotImplementedError

    def after_replace(self):
        pass

    def replace_all(self, find, replace, timeout=300.0):
        self.focus()
        # From the top: some replace from the caret down.
        self.keys("ctrl+Home")
        time.sleep(0.2)
        self.settle()
        self.open_replace(find, replace)
        time.sleep(0.3)
        return self.timed(self.press_replace_all, min_ticks=5, timeout=timeout)

    def stop(self):
        if self.proc:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except OSError:
                pass
            self.proc.wait()
            self.proc = None
        if getattr(self, "home", None):
            shutil.rmtree(self.home, ignore_errors=True)
            self.home = None


def fill(p, text):
    p.keys("ctrl+a")
    p.type(text)


class Jotwell(Program):
    def prepare_home(self, home):
        os.makedirs(os.path.join(home, ".config/jotwell"))
        # Grabbing off: the peers do not watch the clipboard. At most 16 windows.
        write(os.path.join(home, ".config/jotwell/jotwell.ini"),
              b"[Settings]\nClipboard%20GrabMode=0\nMax%20Open%20Files=16\n")

    def open_replace(self, find, replace):
        self.keys("ctrl+h")
        time.sleep(0.5)
        fill(self, find)
        # Not alt+w: "Replace With" and "Whole Word" share that key.
        self.keys("Tab")
        fill(self, replace)

    def press_replace_all(self):
        self.keys("alt+a")

    def after_replace(self):
        # "Find and Replace Completed", then the dialog.
        self.keys("Return")
        time.sleep(0.3)
        self.keys("Escape")
        time.sleep(0.3)


class KWrite(Program):
    def open_replace(self, find, replace):
        self.keys("ctrl+r")
        time.sleep(0.5)
        fill(self, find)
        self.keys("Tab")
        fill(self, replace)

    def press_replace_all(self):
        self.keys("alt+a")

    def after_replace(self):
        self.keys("Escape")
        time.sleep(0.3)


class Gedit(Program):
    def open_replace(self, find, replace):
        self.keys("ctrl+h")
        time.sleep(0.8)
        fill(self, find)
        self.keys("Tab")
        fill(self, replace)

    def press_replace_all(self):
        self.keys("alt+a")

    def after_replace(self):
        self.keys("Escape")
        time.sleep(0.3)


class Mousepad(Program):
    def open_replace(self, find, replace):
        self.keys("ctrl+r")
        time.sleep(0.8)
        fill(self, find)
        self.keys("Tab")
        fill(self, replace)
        self.keys("alt+a")  # "Replace all in: Document" on
        time.sleep(0.3)
        ws = xdo("search", "--all", "--onlyvisible", "--pid", str(self.pid), "--name", "Find and Replace")
        if not ws:
            raise Busy("no Find and Replace dialog")
        self.dialog = ws[0]

    def press_replace_all(self):
        # The button has no key of its own: a click on it, from the dialog's
        # lower right corner (Find | Replace All | Close).
        geo = dict(line.split("=") for line in xdo("getwindowgeometry", "--shell", self.dialog))
        xdo("mousemove", "--window", self.dialog, str(int(geo["WIDTH"]) - 157), str(int(geo["HEIGHT"]) - 20),
            "click", "1")

    def after_replace(self):
        self.keys("Escape")
        time.sleep(0.3)


class FeatherPad(Program):
    def open_replace(self, find, replace):
        self.keys("ctrl+r")
        time.sleep(0.5)
        fill(self, find)
        self.keys("Tab")
        fill(self, replace)

    def press_replace_all(self):
        self.keys("F10")

    def after_replace(self):
        self.keys("ctrl+r")
        time.sleep(0.3)


def programs(jotwell_exe):
    return {
        "jotwell": Jotwell("jotwell", jotwell_exe),
        "kwrite": KWrite("kwrite", "kwrite"),
        "mousepad": Mousepad("mousepad", "mousepad"),
        "gedit": Gedit("gedit", "gedit", ["--standalone"]),
        "featherpad": FeatherPad("featherpad", "featherpad"),
    }


# ---------------------------------------------------------------- results


class Results:
    def __init__(self):
        self.values = {}  # figure -> program -> list of (round, value, cpu)
        self.notes = {}  # figure -> program -> why not measured
        self.units = {}
        self.wrong = []

    def add(self, figure, prog, rnd, value, cpu=None, unit="s"):
        self.units[figure] = unit
        self.values.setdefault(figure, {}).setdefault(prog, []).append((rnd, value, cpu))

    def note(self, figure, prog, why):
        self.notes.setdefault(figure, {}).setdefault(prog, why)


def fmt(v):
    if v is None:
        return "-"
    return f"{v:.0f}" if abs(v) >= 100 else f"{v:.2f}" if abs(v) >= 1 else f"{v:.3f}"


def report(res, figures, present):
    goals = []
    for figure, title in figures:
        if figure not in res.values and figure not in res.notes:
            continue
        unit = res.units.get(figure, "s")
        print(f"\n-- {title}")
        per = res.values.get(figure, {})
        notes = res.notes.get(figure, {})
        medians = {}
        for prog in present:
            runs = per.get(prog, [])
            if prog in notes:
                print(f"   {prog:<11} not measured: {notes[prog]}")
                continue
            if not runs:
                continue
            vals = [v for _, v, _ in runs]
            cpus = [c for _, _, c in runs if c is not None]
            medians[prog] = statistics.median(vals)
            cpu = f"  CPU {fmt(statistics.median(cpus))} s" if cpus else ""
            print(f"   {prog:<11} median {fmt(medians[prog])} {unit} (min {fmt(min(vals))}, max {fmt(max(vals))}, n={len(vals)}){cpu}")
        peers = {p: m for p, m in medians.items() if p != "jotwell"}
        name = "peers_" + figure
        if "jotwell" not in medians:
            why = notes.get("jotwell", "no figure")
            goals.append(f"GOAL {name}: (failed: {why}) | at or under the best peer | short")
            continue
        if not peers:
            goals.append(f"GOAL {name}: {fmt(medians['jotwell'])} {unit} | no peer could be measured | short")
            continue
        best = min(peers, key=peers.get)
        mine = {r: v for r, v, _ in per["jotwell"]}
        paired = [mine[r] / v for r, v, _ in per[best] if r in mine and v > 0]
        ratio = statistics.median(paired) if paired else medians["jotwell"] / peers[best]
        spread = f"paired ratio median {ratio:.2f}x (min {min(paired):.2f}, max {max(paired):.2f}, n={len(paired)})" \
            if paired else f"ratio of medians {ratio:.2f}x"
        met = ratio <= 1.0
        kind = "INFO" if figure in INFO_ONLY else "GOAL"
        verdict = "" if kind == "INFO" else f" | {'met' if met else 'short'}"
        goals.append(f"{kind} {name}: {fmt(medians['jotwell'])} {unit} | best peer {best}: {fmt(peers[best])} {unit} | "
                     f"{spread}{'' if kind == 'INFO' else ' (goal <= 1.0x)'}{verdict}")
    print()
    for g in goals:
        print(g)
    for w in res.wrong:
        print("WRONG RESULT: " + w)


# ---------------------------------------------------------------- the runs


def session_50mb(p, res, rnd, src, counted):
    """Open 50 MB, memory, one edit, memory, save, Replace All, memory."""
    path = os.path.join(WORK, f"{p.name}-50MB.txt")
    shutil.copyfile(src, path)

    def put(figure, value, cpu=None, unit="s"):
        if counted:
            res.add(figure, p.name, rnd, value, cpu, unit)

    step = "open"
    try:
        s, cpu = p.launch([path], timeout=400)
        put("open_50MB", s, cpu)
        rss, hwm = memory(p.pid)
        put("memory_50MB_open_rss", rss, unit="MB")
        put("memory_50MB_open_hwm", hwm, unit="MB")
        step = "edit"
        p.edit()
        p.settle()
        rss, hwm = memory(p.pid)
        put("memory_50MB_edit_rss", rss, unit="MB")
        put("memory_50MB_edit_hwm", hwm, unit="MB")
        step = "save"
        s, cpu = p.save(path, timeout=300)
        wrong = saved_whole(path, src)
        if wrong:
            raise Busy(wrong)
        put("save_50MB", s, cpu)
        step = "replace_all"
        s, cpu = p.replace_all("word", "other")
        put("replace_all_50MB", s, cpu)
        rss, hwm = memory(p.pid)
        put("memory_50MB_replace_rss", rss, unit="MB")
        put("memory_50MB_replace_hwm", hwm, unit="MB")
        p.after_replace()
        # The result, read back from a save (untimed).
        step = "replace_all_check"
        p.save(path, timeout=300)
        with open(path, "rb") as f:
            data = f.read()
        n_other, n_word = data.count(b"other"), data.count(b"word")
        if (n_other, n_word) != (100000, 0):
            raise Busy(f"Replace All left {n_other} 'other' and {n_word} 'word' (100000 and 0 expected)")
    except Busy as e:
        why = f"{step}: {e}"
        figures = {"open": ["open_50MB", "memory_50MB_open_rss", "memory_50MB_open_hwm"],
                   "edit": ["memory_50MB_edit_rss", "memory_50MB_edit_hwm"], "save": ["save_50MB"],
                   "replace_all": ["replace_all_50MB", "memory_50MB_replace_rss", "memory_50MB_replace_hwm"],
                   "replace_all_check": ["replace_all_50MB", "memory_50MB_replace_rss", "memory_50MB_replace_hwm"]}
        order = list(figures)
        for later in order[order.index(step):]:
            for f in figures[later]:
                res.note(f, p.name, why)
                res.values.get(f, {}).pop(p.name, None)
        print(f"   {p.name}: {why}", flush=True)
    finally:
        p.stop()
        for name in os.listdir(WORK):
            if name.startswith((f".{p.name}-50MB", f"{p.name}-50MB")):
                os.remove(os.path.join(WORK, name))


def session_save(p, res, rnd, src, figure, counted):
    path = os.path.join(WORK, f"{p.name}-{figure}.txt")
    shutil.copyfile(src, path)
    try:
        p.launch([path])
        p.edit()
        s, cpu = p.save(path)
        wrong = saved_whole(path, src)
        if wrong:
            raise Busy(wrong)
        if counted:
            res.add(figure, p.name, rnd, s, cpu)
    except Busy as e:
        res.note(figure, p.name, str(e))
        res.values.get(figure, {}).pop(p.name, None)
        print(f"   {p.name} {figure}: {e}", flush=True)
    finally:
        p.stop()
        for name in os.listdir(WORK):
            if f"{p.name}-{figure}" in name:
                os.remove(os.path.join(WORK, name))


def session_start(p, res, rnd, counted):
    try:
        s, cpu = p.launch([])
        if counted:
            res.add("startup_shown", p.name, rnd, p.mapped)
            res.add("startup_idle", p.name, rnd, s, cpu)
    except Busy as e:
        res.note("startup_idle", p.name, str(e))
    finally:
        p.stop()


def session_many(p, res, rnd, files, counted):
    try:
        p.launch(files, timeout=240)
        rss, hwm = memory(p.pid)
        if counted:
            res.add("memory_16docs_rss", p.name, rnd, rss, unit="MB")
            res.add("memory_16docs_hwm", p.name, rnd, hwm, unit="MB")
        if rss < len(files) * 10:
            raise Busy(f"only {rss:.0f} MB resident: the files are not all open")
    except Busy as e:
        for f in ("memory_16docs_rss", "memory_16docs_hwm"):
            res.note(f, p.name, str(e))
            res.values.get(f, {}).pop(p.name, None)
    finally:
        p.stop()


def rounds_of(present, n, warmup=True):
    """(round, counted, order): a warm-up round, then n rounds in turning order."""
    out = []
    if warmup:
        out.append((-1, False, list(present)))
    for r in range(n):
        k = r % len(present)
        order = present[k:] + present[:k]
        if r % 2:
            order.reverse()
        out.append((r, True, order))
    return out


# Printed beside the others, held to no goal of their own.
INFO_ONLY = {"startup_shown"}

FIGURES = [
    ("startup_idle", "start-up to first paint, no file (until the window is shown and the program is idle)"),
    ("startup_shown", "start-up until the window is mapped"),
    ("open_50MB", "open 50 MB from the command line (until the text is shown and the program is idle)"),
    ("save_10MB", "save 10 MB after one change"),
    ("save_10MB_CRLF", "save 10 MB CRLF after one change"),
    ("save_50MB", "save 50 MB after one change"),
    ("replace_all_50MB", "Replace All, 100,000 matches in 50 MB"),
    ("memory_50MB_open_rss", "memory, 50 MB document after open: resident"),
    ("memory_50MB_open_hwm", "memory, 50 MB document after open: peak (VmHWM)"),
    ("memory_50MB_edit_rss", "memory, 50 MB document after one edit: resident"),
    ("memory_50MB_edit_hwm", "memory, 50 MB document after one edit: peak (VmHWM)"),
    ("memory_50MB_replace_rss", "memory, 50 MB document after Replace All: resident"),
    ("memory_50MB_replace_hwm", "memory, 50 MB document after Replace All: peak (VmHWM)"),
    ("memory_16docs_rss", "memory, 15 files of 10 MB (16 documents in Jotwell with its first empty one): resident"),
    ("memory_16docs_hwm", "memory, 15 files of 10 MB: peak (VmHWM)"),
]


def main():
    global WORK
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("jotwell")
    ap.add_argument("--quick", action="store_true", help="one counted round of each, no 15-file memory run")
    ap.add_argument("--rounds", type=int, default=int(os.environ.get("JOTWELL_BENCH_ROUNDS", "3")))
    ap.add_argument("--only", default="", help="comma-separated programs")
    args = ap.parse_args()
    WORK = tempfile.mkdtemp(prefix="jotwell-peers-")
    # A timeout's TERM still tidies up (programs, display, files).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
    procs = start_x()
    started = time.monotonic()
    try:
        progs = programs(os.path.realpath(args.jotwell))
        wanted = [n for n in ORDER if not args.only or n in args.only.split(",")]
        present = [n for n in wanted if progs[n].installed()]
        res = Results()
        for n in wanted:
            if n not in present:
                for f, _ in FIGURES:
                    res.note(f, n, "not installed")
        fast = 1 if args.quick else max(args.rounds, 1)
        slow = 1 if args.quick else max(min(args.rounds, 2), 1)
        print(f"INFO peers: {', '.join(present)} on display {DISPLAY}; {fast} counted round(s), "
              f"{slow} for 50 MB; 2 cores shared: trust the paired ratios over the raw times", flush=True)

        src50 = os.path.join(WORK, "src-50MB.txt")
        write(src50, make_text(50_000_000, 5))
        src10 = os.path.join(WORK, "src-10MB.txt")
        write(src10, make_text(10_000_000, 5))
        src10crlf = os.path.join(WORK, "src-10MB-CRLF.txt")
        write(src10crlf, make_text(10_000_000, 5, b"\r\n"))

        # A program whose session of a kind took longer than SLOW_S is given
        # no more rounds of that kind (its figure then rests on fewer rounds;
        # the n= of each figure says how many).
        took_long = set()

        def run_rounds(kind, rounds, session):
            for rnd, counted, order in rounds:
                for n in order:
                    if (kind, n) in took_long:
                        continue
                    t = time.monotonic()
                    session(progs[n], rnd, counted)
                    spent = time.monotonic() - t
                    if spent > SLOW_S:
                        took_long.add((kind, n))
                        print(f"   {n}: {kind} took {spent:.0f} s: no more rounds of it", flush=True)

        print("== start-up", flush=True)
        run_rounds("start", rounds_of(present, fast + 2),
                   lambda p, rnd, counted: session_start(p, res, rnd, counted))
        for figure, src in (("save_10MB", src10), ("save_10MB_CRLF", src10crlf)):
            print(f"== {figure}", flush=True)
            run_rounds(figure, rounds_of(present, fast, warmup=False),
                       lambda p, rnd, counted: session_save(p, res, rnd, src, figure, counted))
        print("== 50 MB: open, edit, save, Replace All, memory", flush=True)
        run_rounds("50MB", rounds_of(present, slow, warmup=False),
                   lambda p, rnd, counted: session_50mb(p, res, rnd, src50, counted))
        if not args.quick:
            print("== 15 files of 10 MB", flush=True)
            base = make_text(10_000_000, 5)
            files = []
            for i in range(15):
                f = os.path.join(WORK, f"many{i:02d}.txt")
                write(f, f"file {i}\n".encode() + base)
                files.append(f)
            run_rounds("many", rounds_of(present, 1, warmup=False),
                       lambda p, rnd, counted: session_many(p, res, rnd, files, counted))
        report(res, FIGURES, wanted)
        print(f"INFO peers_run_time: {time.monotonic() - started:.0f} s")
    finally:
        for p in progs.values() if "progs" in locals() else ():
            p.stop()
        for p in procs:
            p.terminate()
            p.wait()
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    main()
