#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Figures from real processes of the built app and CLI, as a user meets them: start to the first
frame, how long the process takes to exit once its window closes, `tessivo-cli --help`, the peak
memory (max RSS) of opening and saving a 12 MP photo, and the waits a user feels through a capture
and a save of the 12 MP photo played as the camera (the app's --capture-and-save, timed from its
trace), each with its parts. Every timing is the median of several runs.
The app's figures are measured in the set-up a user has after `./tessivo run`: the user's cache
folder (where the learned subject engine's model is installed) and the engine chosen by default;
the same figures with the classical engine and a throw-away cache follow under names ending in
"_classical". Settings and data are always in a temporary folder, which is removed afterwards; the
app's peak memory is also measured in a real X window when Xvfb is installed. Writes a figure file
for bench/run.

usage: process_figures.py BUILD_DIR PHOTO_JPEG OUT_JSON [RUNS]
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from contextlib import contextmanager

TIMEOUT_S = 60


def user_cache():
    return os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")


# The learned engine's model as ./tessivo run installs it (tools/subject_model/install.sh).
USER_MODEL = os.path.join(user_cache(), "Tessivo", "models", "salient_isnet_fp32.onnx")


def environment(home, classical=False):
    """Settings and data in `home`; the user's cache and the default engine, or with `classical` a
    throw-away cache and the classical engine."""
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "offscreen"
    env["HOME"] = home
    for var, sub in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache")):
        env[var] = os.path.join(home, sub)
    env.pop("TESSIVO_TRACE", None)
    env.pop("TESSIVO_SUBJECT_ENGINE", None)
    if classical:
        env["TESSIVO_SUBJECT_ENGINE"] = "classical"
    else:
        env["XDG_CACHE_HOME"] = user_cache()
    return env


@contextmanager
def x_display():
    """A real X server (Xvfb) for the duration; yields its DISPLAY, or None when Xvfb is missing or
    does not start."""
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        yield None
        return
    read_end, write_end = os.pipe()
    server = subprocess.Popen([xvfb, "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        yield f":{number}" if number else None
    finally:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


def wait_for_exit(process):
    """Waits for the process; returns its peak resident memory in MB."""
    try:
        _, status, usage = os.wait4(process.pid, 0)
    except ChildProcessError:
        process.wait()
        return 0.0
    process.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_maxrss / 1024.0


def start_to_first_frame(app, env, work, run):
    """Milliseconds from exec until the screenshot of the first frame exists. The screenshot is
    taken 1 ms after the event loop starts: at 0 ms it comes before the window's first layout and
    shows an empty (black) window; from 1 ms on it shows the launch screen."""
    shot = os.path.join(work, f"first-frame-{run}.png")
    start = time.perf_counter()
    process = subprocess.Popen([app, "--screenshot", shot, "--settle-ms", "1"], env=env, cwd=work,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = None
    while time.perf_counter() - start < TIMEOUT_S:
        if os.path.exists(shot):
            elapsed = (time.perf_counter() - start) * 1e3
            break
        if process.poll() is not None:
            break
        time.sleep(0.001)
    if process.returncode is None:
        try:
            process.wait(timeout=TIMEOUT_S)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    return elapsed if process.returncode == 0 else None


def quit_time(app, env, work, close_after_ms):
    """Milliseconds from the app closing its window (it says so on stderr at that moment) until
    the process has exited."""
    process = subprocess.Popen([app, "--close-after-ms", str(close_after_ms)], env=env, cwd=work,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, bufsize=1)
    closed_at = None
    deadline = time.perf_counter() + TIMEOUT_S
    for line in process.stderr:
        if "closing the window" in line:
            closed_at = time.perf_counter()
            break
        if time.perf_counter() > deadline:
            break
    # The rest of stderr is read away so that the app never blocks on a full pipe while exiting.
    drain = threading.Thread(target=process.stderr.read, daemon=True)
    drain.start()
    wait_for_exit(process)
    exited_at = time.perf_counter()
    drain.join(timeout=5)
    if closed_at is None or process.returncode != 0:
        return None
    return (exited_at - closed_at) * 1e3


def run_time(command, env, work):
    """Milliseconds from exec to exit; None when the command fails."""
    start = time.perf_counter()
    process = subprocess.run(command, env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             timeout=TIMEOUT_S)
    elapsed = (time.perf_counter() - start) * 1e3
    return elapsed if process.returncode == 0 else None


def peak_memory(command, env, work):
    """Peak resident memory in MB of the command; None when it fails."""
    process = subprocess.Popen(command, env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mb = wait_for_exit(process)
    return mb if process.returncode == 0 else None


# The waits a user feels, between trace events of one --capture-and-save run: (figure, label, first
# event, the event that ends the wait). Each begins at the first start event after the previous
# wait's start, and ends at the first end event after its start.
WAITS = (
    ("wait_shutter_to_editor", "shutter to editor", "ShutterPressed", "StageEditor"),
    ("wait_editor_to_subject", "editor open to subject shown in colour", "StageEditor", "EditorPreviewWithSubject"),
    ("wait_save_to_camera_live", "save tap to camera live again", "SaveStarted", "CameraLive"),
)
# The parts of a wait: the time these named intervals cover inside it (parts may overlap each other,
# as they run on several threads), and the spans between stage events.
PARTS = (
    ("module load", ("ExtendedImgprocModuleLoad",)),
    ("decode", ("PhotoDecode",)),
    ("model", ("VisionSubjectRecognition",)),
    ("render", ("PreviewRender", "InteractivePreviewRender", "SubjectStrokeBaseRender", "SaveComposition")),
)
SPANS = {
    # shutter to editor: before the developing screen, the developing screen (its animation)
    "wait_shutter_to_editor": (("to developing", "ShutterPressed", "StageDeveloping"),
                               ("developing animation", "StageDeveloping", "StageEditor")),
    # save to camera: the save with its animations, then the camera starting
    "wait_save_to_camera_live": (("save and its animation", "SaveStarted", "StageCamera"),
                                 ("camera start", "StageCamera", "CameraLive")),
}


def user_waits(app, env, work, photo, run):
    """One capture and save through the app; returns {figure: ms} for the waits and their parts and
    "peak" (MB) for the run's peak memory, or None when the run failed."""
    trace = os.path.join(work, f"trace-{run}.json")
    run_env = dict(env, TESSIVO_TRACE=trace)
    process = subprocess.Popen([app, "--stage", "camera", "--camera-source", photo, "--capture-and-save"], env=run_env,
                               cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    # stderr is read beside the wait, so that the app never blocks on a full pipe.
    errors = []
    drain = threading.Thread(target=lambda: errors.append(process.stderr.read()), daemon=True)
    drain.start()
    limit = threading.Timer(TIMEOUT_S * 3, process.kill)
    limit.start()
    peak = wait_for_exit(process)
    timed_out = not limit.is_alive()
    limit.cancel()
    drain.join(timeout=5)
    if timed_out:
        print(f"capture and save run {run}: no exit in {TIMEOUT_S * 3} s", file=sys.stderr)
        return None
    if process.returncode != 0 or not os.path.exists(trace):
        print(f"capture and save run {run} failed ({process.returncode}): {''.join(errors).strip()[-400:]}", file=sys.stderr)
        return None
    with open(trace) as f:
        events = json.load(f)
    instants = sorted((e["ts"] / 1e3, e["name"]) for e in events if e.get("ph") == "i")
    intervals = [(e["ts"] / 1e3, (e["ts"] + e["dur"]) / 1e3, e["name"]) for e in events if e.get("ph") == "X"]

    def first(name, after):
        return next((t for t, n in instants if n == name and t >= after), None)

    figures = {"peak": peak}
    after = 0.0
    for figure, _, start_name, end_name in WAITS:
        start = first(start_name, after)
        end = first(end_name, start) if start is not None else None
        if start is None or end is None:
            print(f"capture and save run {run}: no {start_name if start is None else end_name} in the trace",
                  file=sys.stderr)
            continue
        after = start
        figures[figure] = end - start
        for part, names in PARTS:
            # The time covered by the part's intervals inside the wait; nested or parallel intervals
            # of one part (a decode inside a decode) count once.
            spans = sorted((max(a, start), min(b, end)) for a, b, n in intervals if n in names and b > start and a < end)
            inside, reach = 0.0, start
            for a, b in spans:
                if b > reach:
                    inside += b - max(a, reach)
                    reach = b
            if inside >= 0.5:
                figures[f"{figure}.{part}"] = inside
        for part, a_name, b_name in SPANS.get(figure, ()):
            a = first(a_name, start)
            b = first(b_name, a) if a is not None else None
            if a is not None and b is not None and b <= end:
                figures[f"{figure}.{part}"] = b - a
    return figures


def median(label, samples, unit):
    good = [s for s in samples if s is not None]
    if len(good) < len(samples):
        print(f"{label}: {len(samples) - len(good)} of {len(samples)} runs failed", file=sys.stderr)
    if not good:
        return None
    print(f"{label}: " + ", ".join(f"{s:.0f}" for s in good) + f" {unit}", file=sys.stderr)
    return statistics.median(good)


def script_arguments():
    """BUILD_DIR PHOTO_JPEG OUT_JSON [RUNS] of the figure scripts, paths made absolute."""
    build, photo, out_path = (os.path.abspath(a) for a in sys.argv[1:4])
    return build, photo, out_path, int(sys.argv[4]) if len(sys.argv) > 4 else 7


class Figures:
    """The figures a script measures, written as bench/run reads them; a None value is left out."""

    def __init__(self):
        self.figures = []

    def add(self, name, value, label=""):
        if value is not None:
            self.figures.append({"name": name, "value": value, "label": label})

    def write(self, path):
        with open(path, "w") as f:
            json.dump({"figures": self.figures}, f)


MEMORY_RUNS = 3


def open_peak(app, env, work, photo):
    """Peak memory in MB of the app opening the photo in the editor and staying there while its
    subject is looked for."""
    return peak_memory([app, "--open", photo, "--screenshot", os.path.join(work, "editor.png"), "--settle-ms", "6000"],
                       env, work)


def app_figures(add, app, env, work, photo, runs, suffix):
    """The app's figures in one set-up, named with `suffix`."""
    # One run first: the programs' libraries are then in the page cache, as on a second start.
    # Each run's files are named with the set-up: a screenshot left by another set-up's run would end
    # the wait at once.
    start_to_first_frame(app, env, work, "warm-up" + suffix)
    add("start_to_first_frame" + suffix,
        median("start to first frame" + suffix, [start_to_first_frame(app, env, work, f"{i}{suffix}") for i in range(runs)],
               "ms"))
    # The waits a user feels: one warm-up run (first-run state, page cache), then the measured ones.
    user_waits(app, env, work, photo, "warm-up" + suffix)
    runs_of_waits = [user_waits(app, env, work, photo, f"{i}{suffix}") for i in range(runs)]
    for figure, label, _, _ in WAITS:
        parts = sorted({k[len(figure) + 1:] for r in runs_of_waits if r for k in r if k.startswith(figure + ".")})
        part_medians = []
        for part in parts:
            m = median(f"{label}{suffix}: {part}", [r.get(f"{figure}.{part}") for r in runs_of_waits if r], "ms")
            if m is not None:
                part_medians.append(f"{part} {m:.0f}")
        add(figure + suffix, median(label + suffix, [r.get(figure) if r else None for r in runs_of_waits], "ms"),
            ", ".join(part_medians))
    add("capture_and_save_peak" + suffix,
        median("app capturing and saving the 12 MP photo, peak memory" + suffix,
               [r.get("peak") if r else None for r in runs_of_waits], "MB"))
    add("app_open_peak" + suffix,
        median("app opening a 12 MP photo in the editor, peak memory" + suffix,
               [open_peak(app, env, work, photo) for _ in range(MEMORY_RUNS)], "MB"))


def main():
    build, photo, out_path, runs = script_arguments()
    app = os.path.join(build, "src", "tessivo")
    cli = os.path.join(build, "src", "cli", "tessivo-cli")
    home = tempfile.mkdtemp(prefix="tessivo-bench-")
    figures = Figures()
    add = figures.add

    try:
        env = environment(home)
        work = os.path.join(home, "work")
        os.makedirs(work)
        run_time([cli, "--help"], env, work)
        if not os.path.exists(USER_MODEL):
            print(f"the user's cache has no subject model ({USER_MODEL}): the default set-up is the classical engine "
                  "until ./tessivo run has installed it", file=sys.stderr)

        # The set-up a user has: the user's cache and the default engine.
        app_figures(add, app, env, work, photo, runs, "")
        # Closing in the first second (the warm-up still waiting) and while the warm-up works.
        add("quit_early", median("quit, window closed at 1 s", [quit_time(app, env, work, 1000) for _ in range(runs)], "ms"))
        add("quit_warming_up",
            median("quit, window closed at 2.4 s", [quit_time(app, env, work, 2400) for _ in range(runs)], "ms"))
        with x_display() as display:
            if display is None:
                print("Xvfb is missing or did not start: no peak memory in a real X window", file=sys.stderr)
            else:
                x_env = dict(env, QT_QPA_PLATFORM="xcb", DISPLAY=display)
                add("app_open_peak_x",
                    median("app opening a 12 MP photo in the editor in an X window (Xvfb), peak memory",
                           [open_peak(app, x_env, work, photo) for _ in range(MEMORY_RUNS)], "MB"))

        # Beside it, the classical engine with a throw-away cache.
        app_figures(add, app, environment(home, classical=True), work, photo, runs, "_classical")

        add("cli_help", median("tessivo-cli --help", [run_time([cli, "--help"], env, work) for _ in range(runs)], "ms"))
        add("cli_open_save_peak",
            median("tessivo-cli render 12 MP to JPEG, peak memory",
                   [peak_memory([cli, "render", photo, "-o", os.path.join(work, "saved.jpg")], env, work)
                    for _ in range(MEMORY_RUNS)], "MB"))
        add("cli_open_save_framed_peak",
            median("tessivo-cli render 12 MP framed to PNG, peak memory",
                   [peak_memory([cli, "render", photo, "--frame", "frame2", "-o", os.path.join(work, "framed.png")], env,
                                work) for _ in range(MEMORY_RUNS)], "MB"))
    finally:
        shutil.rmtree(home, ignore_errors=True)

    figures.write(out_path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
