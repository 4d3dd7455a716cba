#!/usr/bin/python3
"""Plays a user of the installer: starts the real installer program under
Wine, finds its windows on the X display, clicks them with real input
(xdotool), takes a screenshot of each page (ImageMagick's import) and reads
what the program wrote (its log, the install folder, the stand-in service's
journal) to tell how far the road got.

Needs a Wine session and the service stand-in around it
(tools/wine-session.sh, tools/standin/with-standin.sh): WINEPREFIX, DISPLAY
and VANTOR_STANDIN_URL come from them. Python's own library and PIL
(Debian's python3-pil) only.

The module is the demo's player (main() below, run by tools/demo.sh) and the
toolbox of the end-to-end tests (tests/downloader/app/e2e/).
"""

import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import time
import urllib.request

from PIL import Image

WINE = "/usr/lib/wine/wine64"
DEFAULT_EDITION = "vantor9_com.vantor.game_123456_789.exe"
# The folder inside the prefix's drive C where the program is placed.
PROGRAM_FOLDER = "vantor-road"

# Window sizes (the skin's layouts at a display scale of 1.0).
MAIN_SIZES = ((640, 400), (640, 444))
# Boxes are 436 wide; a message box grows with the lines of its text.
BOX_SIZES = tuple((436, height) for height in range(184, 321))

# Points inside the main window (its layout, mainframe.xml).
INSTALL_BUTTON = (220, 236, 420, 280)       # "installnowbtn", centred under the logo
AGREEMENT_BOX = (24, 300, 40, 316)          # the tick of "acceptprotocolopt"
CLOSE_BUTTON = (615, 20)                    # the middle of "closebtn", 8 px in from the right edge
MINIMISE_BUTTON = (581, 20)                 # the middle of "minbtn", left of it
FINISHED_BUTTON = (220, 282, 420, 326)      # "tastenowbtn" of the finished page
PROGRESS_BAR = (100, 270, 540, 276)         # "installprogressbar" / "apkinstallprogressbar"
CUSTOM_INSTALL_BUTTON = (562, 308)          # "userdefinitionBtn" ("自定义安装")
PATH_EDIT = (300, 352)                      # "pathedit", in the custom-install area
LOGO = (320, 140)                           # a spot that takes no input
LOGO_BOX = (272, 90, 368, 186)              # "iconControl", the product's logo
# The folder the road installs into, typed by the user: a Wine prefix has no
# drive the installer would pick by itself.
INSTALL_FOLDER = "C:\\VantorRoad"

# Points inside the boxes (downloaderbox.xml, downloaderErrorBox.xml and the
# message boxes): every title bar's close button, and the bottom row.
BOX_CLOSE_BUTTON = (399, 33)
QUIT_BOX_QUIT_BUTTON = (156, 162)           # "btnLeft" ("退出") of the quit box while downloading
ERROR_BOX_RETRY_BUTTON = (156, 168)         # "tryBtn" ("重试")
QUIT_BOX_IDLE_QUIT_BUTTON = (156, 142)      # "btnLeft" ("确定") of the quit box before the download


class PlayError(Exception):
    """The road did not go as a user would expect; the text says where."""


def unix_path(windows_path, prefix):
    """C:\\a\\b -> <prefix>/drive_c/a/b; None for a path elsewhere."""
    match = re.match(r"^([A-Za-z]):\\?(.*)$", windows_path)
    if not match or match.group(1).lower() != "c":
        return None
    rest = match.group(2).replace("\\", "/").rstrip("/")
    return os.path.join(prefix, "drive_c", rest)


def is_purple(pixel):
    """The skin's primary buttons and the progress bar: a saturated violet."""
    r, g, b = pixel[:3]
    return b >= 200 and r <= 150 and g <= 140 and b - r >= 90


def is_grey_button(pixel):
    """The skin's secondary buttons (common9/btn_cancel_*): a bluish grey."""
    r, g, b = pixel[:3]
    return 58 <= r <= 72 and 58 <= g <= 72 and 70 <= b <= 86 and b - r >= 8


def count_pixels(image, box, test):
    left, top, right, bottom = box
    pixels = image.load()
    return sum(1 for y in range(max(0, top), min(image.height, bottom))
               for x in range(max(0, left), min(image.width, right)) if test(pixels[x, y]))


def bounding_box(image, test):
    """(left, top, right, bottom) of the pixels that pass `test`, or None."""
    pixels = image.load()
    xs, ys = [], []
    for y in range(image.height):
        for x in range(image.width):
            if test(pixels[x, y]):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


class Window:
    def __init__(self, wid, x, y, width, height, name):
        self.wid, self.x, self.y, self.width, self.height, self.name = wid, x, y, width, height, name

    @property
    def size(self):
        return (self.width, self.height)

    def __repr__(self):
        return "window %s %r %dx%d at %d,%d" % (self.wid, self.name, self.width, self.height, self.x, self.y)


class Installer:
    """One installer process under Wine, and the user at its windows."""

    def __init__(self, exe, edition=DEFAULT_EDITION, shots=None, say=print, env=None, program_folder=None):
        self.prefix = os.environ.get("WINEPREFIX")
        if not self.prefix or not os.environ.get("DISPLAY"):
            raise PlayError("run inside tools/wine-session.sh (no WINEPREFIX or DISPLAY)")
        if not os.path.isfile(exe):
            raise PlayError("no installer program at %s" % exe)
        self.exe = exe
        self.edition = edition
        self.shots = shots
        self.say = say
        self.env = dict(env or {})
        self.folder_name = program_folder or PROGRAM_FOLDER
        self.folder = os.path.join(self.prefix, "drive_c", self.folder_name)
        self.process = None
        self.started_at = None
        self.peak_rss_kib = 0
        self.shot_count = 0
        if shots:
            os.makedirs(shots, exist_ok=True)

    # -- the machine -------------------------------------------------------

    @staticmethod
    def hide_host_drive(prefix):
        """Wine maps the build machine's whole file system as drive Z:; the
        installer would take it for the best drive and install there. A
        Windows machine with one drive C: is what the road wants."""
        link = os.path.join(prefix, "dosdevices", "z:")
        if os.path.islink(link):
            os.unlink(link)

    def place(self):
        """Copies the program into drive C under its edition name: the
        installer reads its edition from its own file name."""
        os.makedirs(self.folder, exist_ok=True)
        shutil.copyfile(self.exe, os.path.join(self.folder, self.edition))
        return self.folder

    def windows_path(self):
        return "C:\\%s\\%s" % (self.folder_name, self.edition)

    def start(self, extra_env=None, arguments=()):
        """Starts one more process of the program (the first, or a second
        instance); returns its Popen."""
        env = dict(os.environ)
        env.update(self.env)
        env.update(extra_env or {})
        started = time.time()
        process = subprocess.Popen([WINE, self.windows_path()] + list(arguments), cwd=self.folder, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if self.process is None:
            self.process, self.started_at = process, started
        return process

    def exit_code(self, timeout_s, process=None):
        """Waits for the process to end; its exit code, or PlayError."""
        process = process or self.process
        end = time.time() + timeout_s
        while time.time() < end:
            self.sample_memory()
            if process.poll() is not None:
                return process.returncode
            time.sleep(0.1)
        raise PlayError("the installer did not end within %d s" % timeout_s)

    def sample_memory(self):
        """Keeps the process's peak resident size (VmHWM) seen so far."""
        if self.process is None or self.process.poll() is not None:
            return
        try:
            with open("/proc/%d/status" % self.process.pid) as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        self.peak_rss_kib = max(self.peak_rss_kib, int(line.split()[1]))
        except OSError:
            pass

    def cpu_seconds(self):
        """User and system CPU time of the process so far."""
        with open("/proc/%d/stat" % self.process.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        ticks = os.sysconf("SC_CLK_TCK")
        return (int(fields[11]) + int(fields[12])) / ticks

    def thread_cpu_seconds(self):
        """CPU time of the process's live threads from the scheduler's
        nanosecond clock: cpu_seconds counts in clock ticks of 10 ms, too
        coarse for a process that should hardly run. A thread that ends
        takes its time with it."""
        total_ns = 0
        folder = "/proc/%d/task" % self.process.pid
        for task in os.listdir(folder):
            try:
                with open(os.path.join(folder, task, "schedstat")) as stat:
                    total_ns += int(stat.read().split()[0])
            except (OSError, ValueError, IndexError):
                continue
        return total_ns / 1e9

    def idle_cpu_percents(self, seconds):
        """Share of one core the process uses while nobody touches it:
        (from the clock ticks, from the scheduler's nanoseconds)."""
        ticks, threads, started = self.cpu_seconds(), self.thread_cpu_seconds(), time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - started
        return (100.0 * (self.cpu_seconds() - ticks) / elapsed,
                100.0 * (self.thread_cpu_seconds() - threads) / elapsed)

    def idle_cpu_percent(self, seconds):
        """Share of one core the process uses while nobody touches it."""
        return self.idle_cpu_percents(seconds)[0]

    def own_processes(self):
        """(pid, command line) of the processes still running in this prefix
        that belong to the installer's road: the program itself, the package
        it runs, the emulator and its console tool."""
        found = []
        wanted = (self.edition.lower(), "hxplayer.exe", "hxconsole.exe", "vantor_", "kqinst")
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open("/proc/%s/environ" % entry, "rb") as environ:
                    if ("WINEPREFIX=%s" % self.prefix).encode() not in environ.read().split(b"\0"):
                        continue
                with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                    arguments = cmdline.read().split(b"\0")
            except OSError:
                continue
            # A Windows program under Wine shows its Windows path as its name;
            # the scripts around it (which name the edition too) do not.
            if not arguments[0].lower().endswith(b".exe"):
                continue
            command = b" ".join(arguments).decode("utf-8", "replace")
            if any(name in command.lower() for name in wanted):
                found.append((int(entry), command.strip()))
        return found

    # -- what the program wrote ---------------------------------------------

    def log_path(self):
        matches = glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", "AppData", "Roaming", "downloader",
                                         "downloader.log"))
        return matches[0] if matches else None

    def log_text(self):
        path = self.log_path()
        if not path:
            return ""
        with open(path, "rb") as log:
            return log.read().decode("utf-8", "replace")

    def log_messages(self):
        """The message part of every log line (after "(line):")."""
        messages = []
        for line in self.log_text().splitlines():
            parts = line.split("\t")
            if len(parts) >= 5:
                message = parts[4]
                colon = message.find("):")
                messages.append(message[colon + 2:] if colon >= 0 else message)
        return messages

    def log_times(self, message_pattern):
        """Time of day in seconds of every log line whose message matches."""
        times, stamp = [], None
        for line in self.log_text().splitlines():
            parts = line.split("\t")
            if len(parts) >= 5:
                h, m, s = parts[1].split(":")
                stamp = int(h) * 3600 + int(m) * 60 + float(s)
                line = parts[4]
            # A message may run over several lines; they carry its line's stamp.
            if stamp is not None and re.search(message_pattern, line):
                times.append(stamp)
        return times

    def startup_steps(self):
        """(step, milliseconds after the process start) of every start-up step
        the program logged, in the log's order."""
        steps = []
        for message in self.log_messages():
            match = re.match(r"startup step (.+): (-?\d+) ms after the process start$", message.strip())
            if match:
                steps.append((match.group(1), int(match.group(2))))
        return steps

    def wait_log(self, pattern, timeout_s, what):
        """The first log message matching `pattern` (a regex), waited for."""
        end = time.time() + timeout_s
        while True:
            for message in self.log_messages():
                if re.search(pattern, message):
                    return message
            self.check_running(what)
            if time.time() > end:
                raise PlayError("%s: no log line /%s/ within %d s" % (what, pattern, timeout_s))
            self.sample_memory()
            time.sleep(0.2)

    def install_path(self):
        """The folder the installer chose (its log names it), as a Unix path."""
        for message in reversed(self.log_messages()):
            match = re.search(r"install player param: .*-path=\"([^\"]+)\"", message)
            if match:
                return unix_path(match.group(1).strip(), self.prefix)
        return None

    def check_running(self, what):
        if self.process is not None and self.process.poll() is not None:
            raise PlayError("%s: the installer ended early with exit code %d" % (what, self.process.returncode))

    # -- the screen ----------------------------------------------------------

    def windows(self, process=None, program=None):
        """The visible top-level windows of one process of the program, or of
        every process of another program (its file name)."""
        if program:
            query = ["--classname", "^%s$" % re.escape(program)]
        else:
            query = ["--pid", str((process or self.process).pid)]
        listed = subprocess.run(["xdotool", "search", "--onlyvisible"] + query, capture_output=True, text=True)
        found = []
        for wid in listed.stdout.split():
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True, text=True)
            values = dict(line.split("=", 1) for line in geometry.stdout.split() if "=" in line)
            name = subprocess.run(["xdotool", "getwindowname", wid], capture_output=True, text=True).stdout.strip()
            try:
                found.append(Window(wid, int(values["X"]), int(values["Y"]), int(values["WIDTH"]),
                                    int(values["HEIGHT"]), name))
            except (KeyError, ValueError):
                continue
        return found

    def wait_window(self, sizes, timeout_s, what, process=None, name=None, program=None):
        end = time.time() + timeout_s
        while True:
            matches = [window for window in self.windows(process, program)
                       if (sizes is None or window.size in sizes) and (name is None or window.name == name)]
            if matches:
                # The one on top, as the user sees it.
                order = self.stacking()
                return min(matches, key=lambda w: order.index(int(w.wid)) if int(w.wid) in order else len(order))
            self.check_running(what)
            if time.time() > end:
                wanted = " or ".join("%dx%d" % s for s in sizes) if sizes else "any size"
                raise PlayError("%s: no window of %s%s within %d s (visible: %s)" %
                                (what, wanted, " named %r" % name if name else "", timeout_s, self.windows(process)))
            self.sample_memory()
            time.sleep(0.2)

    def wait_no_window(self, sizes, timeout_s, what):
        end = time.time() + timeout_s
        while any(window.size in sizes for window in self.windows()):
            self.check_running(what)
            if time.time() > end:
                raise PlayError("%s: a window of %s is still shown after %d s" % (what, sizes, timeout_s))
            time.sleep(0.2)

    def main_window(self, timeout_s=60, process=None):
        return self.wait_window(MAIN_SIZES, timeout_s, "the main window", process)

    @staticmethod
    def stacking():
        """Top-level X windows from the top of the stack down."""
        listed = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
        return [int(match, 16) for match in re.findall(r"^\s+(0x[0-9a-f]+) ", listed, re.M)]

    def is_above(self, upper, lower):
        order = self.stacking()
        return int(upper.wid) in order and int(lower.wid) in order and \
            order.index(int(upper.wid)) < order.index(int(lower.wid))

    def grab(self, window):
        """The window's pixels as the screen shows them."""
        path = os.path.join(self.prefix, "grab.png")
        subprocess.run(["import", "-window", "root", "-crop",
                        "%dx%d+%d+%d" % (window.width, window.height, window.x, window.y), "+repage", path],
                       check=True, capture_output=True)
        with Image.open(path) as image:
            return image.convert("RGB")

    def shot(self, name, window):
        """Saves the window as <shots>/<nn>_<name>.png, to be looked at."""
        if not self.shots:
            return None
        self.shot_count += 1
        path = os.path.join(self.shots, "%02d_%s.png" % (self.shot_count, name))
        subprocess.run(["import", "-window", "root", "-crop",
                        "%dx%d+%d+%d" % (window.width, window.height, window.x, window.y), "+repage", path],
                       check=True, capture_output=True)
        return path

    def screen_shot(self, name):
        if not self.shots:
            return None
        path = os.path.join(self.shots, "%s.png" % name)
        subprocess.run(["import", "-window", "root", path], capture_output=True)
        return path

    def keep_log(self, name):
        """A copy of the program's whole log beside the screenshots."""
        source = self.log_path()
        if not self.shots or not source:
            return None
        path = os.path.join(self.shots, "%s.log" % name)
        shutil.copyfile(source, path)
        return path

    def move_pointer(self, x, y):
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True, capture_output=True)

    def click(self, window, point):
        """A real click (XTEST through xdotool) at a point of the window;
        returns the time just before the button went down."""
        x, y = window.x + point[0], window.y + point[1]
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True, capture_output=True)
        time.sleep(0.15)  # the hover state first, as under a hand
        pressed = time.time()
        subprocess.run(["xdotool", "click", "1"], check=True, capture_output=True)
        time.sleep(0.2)
        return pressed

    def wait_pixels(self, window, box, test, minimum, timeout_s, what):
        """Waits until at least `minimum` pixels of `box` pass `test`."""
        end = time.time() + timeout_s
        while True:
            if count_pixels(self.grab(window), box, test) >= minimum:
                return
            self.check_running(what)
            if time.time() > end:
                raise PlayError("%s: not seen on the screen within %d s" % (what, timeout_s))
            self.sample_memory()
            time.sleep(0.25)

    def primary_button(self, window):
        """Centre of the box's primary (violet) button, as a user finds it."""
        image = self.grab(window)
        box = bounding_box(image.crop((0, 120, image.width, image.height)), is_purple)
        if box is None:
            raise PlayError("no primary button in %r" % window)
        return ((box[0] + box[2]) // 2, 120 + (box[1] + box[3]) // 2)

    # -- the road, as a user walks it -----------------------------------------

    def wait_start_page(self, timeout_s=90):
        """The main window with its install button (the environment check done)."""
        window = self.main_window(timeout_s)
        self.wait_pixels(window, INSTALL_BUTTON, is_purple, 2000, timeout_s, "the install button")
        return self.main_window()

    def install_button_pixels(self):
        """How much of the install button the main window shows."""
        return count_pixels(self.grab(self.main_window()), INSTALL_BUTTON, is_purple)

    def grey_button_pixels(self, window):
        """How much secondary-button grey a box shows below its title bar."""
        return count_pixels(self.grab(window), (0, 60, window.width, window.height), is_grey_button)

    def agreement_ticked(self, window):
        # The ticked box is drawn violet; the empty one grey.
        return count_pixels(self.grab(window), AGREEMENT_BOX, is_purple) >= 40

    def accept_agreement(self, window):
        if not self.agreement_ticked(window):
            self.click(window, ((AGREEMENT_BOX[0] + AGREEMENT_BOX[2]) // 2, (AGREEMENT_BOX[1] + AGREEMENT_BOX[3]) // 2))
        if not self.agreement_ticked(window):
            raise PlayError("the agreement's box does not show a tick after clicking it")

    def type_text(self, text):
        subprocess.run(["xdotool", "type", "--delay", "30", text], check=True, capture_output=True)
        time.sleep(0.2)

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "50"] + list(keys), check=True, capture_output=True)
        time.sleep(0.2)

    def choose_folder(self, window, folder):
        """Opens the custom-install area, types the folder into its edit and
        leaves the edit, as a user does; the main window afterwards."""
        self.click(window, CUSTOM_INSTALL_BUTTON)
        window = self.wait_window(((640, 444),), 10, "the custom-install area")
        self.click(window, PATH_EDIT)
        self.key("ctrl+a", "BackSpace")
        self.type_text(folder)
        self.click(window, LOGO)
        # Below 17 GB free the installer advises another drive; the user
        # keeps the folder ("不，谢谢" is also the box's close button).
        end = time.time() + 5
        while time.time() < end:
            advice = [w for w in self.windows() if w.size in BOX_SIZES]
            if advice:
                time.sleep(0.5)
                self.shot("drive_advice", advice[0])
                self.say("drive advice shown (little free space here); declined with its close button")
                self.click(advice[0], BOX_CLOSE_BUTTON)
                self.wait_no_window(BOX_SIZES, 10, "the drive advice")
                break
            time.sleep(0.25)
        return self.main_window()

    def decline_advice(self):
        """Closes a drive advice that stands over the main window."""
        for advice in [w for w in self.windows() if w.size in BOX_SIZES]:
            self.shot("drive_advice", advice)
            self.say("drive advice shown (little free space here); declined with its close button")
            self.click(advice, BOX_CLOSE_BUTTON)
            self.wait_no_window(BOX_SIZES, 10, "the drive advice")

    def press_install(self, window):
        self.click(window, ((INSTALL_BUTTON[0] + INSTALL_BUTTON[2]) // 2, (INSTALL_BUTTON[1] + INSTALL_BUTTON[3]) // 2))

    def emulator_record(self):
        folder = self.install_path()
        if not folder:
            return None
        path = os.path.join(folder, "hxplayer-started.txt")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as record:
            return record.read().decode("utf-8", "replace")

    def wait_emulator(self, timeout_s, what="the emulator's start"):
        end = time.time() + timeout_s
        while True:
            record = self.emulator_record()
            if record and record.endswith("\n"):
                return record
            if self.process.poll() is not None and time.time() > end - timeout_s + 5:
                # Ended: the record is either there now or never comes.
                record = self.emulator_record()
                if record:
                    return record
                raise PlayError("%s: the installer ended (exit code %d) and no emulator was started" %
                                (what, self.process.returncode))
            if time.time() > end:
                raise PlayError("%s: no emulator started within %d s" % (what, timeout_s))
            self.sample_memory()
            time.sleep(0.2)

    def stop(self):
        """Ends what is left of this road: the wineserver of the session kills
        the processes (tools/wine-session.sh), this only waits a bounded time."""
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()


def standin_post(url, path, value):
    request = urllib.request.Request(url + path, data=json.dumps(value).encode("utf-8"), method="POST",
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=10) as reply:
        return reply.read()


def standin_journal(url):
    with urllib.request.urlopen(url + "/requests", timeout=10) as reply:
        return json.loads(reply.read().decode("utf-8"))


class SoundRoad:
    """The road a user walks when nothing goes wrong: start page, agreement,
    install, the download and install pages, the game pages when the edition
    brings a game, until the emulator is started and the installer has gone.
    Prints one line per step."""

    def __init__(self, installer, service, say=print, limit_s=240, play=True):
        self.installer, self.service, self.say, self.limit_s, self.play = installer, service, say, limit_s, play
        self.figures = {}
        self.deadline = time.time() + limit_s

    def left(self):
        """Seconds left of the road's time limit (at least a few)."""
        return max(5, self.deadline - time.time())

    def run(self):
        self.deadline = time.time() + self.limit_s
        window = self.open_start_page()
        self.press_install(window)
        self.watch_download()
        self.watch_install()
        return self.end()

    def open_start_page(self):
        """Starts the program and waits for its start page, ready to install."""
        inst = self.installer
        inst.start()
        window = inst.main_window(self.left())
        inst.wait_pixels(window, LOGO_BOX, lambda p: max(p[:3]) >= 90, 3000, self.left(), "the painted main window")
        painted = time.time()
        self.figures["seconds from the process start to the painted main window"] = painted - inst.started_at
        started = inst.log_times(r"start run")
        if started:
            # The log's time stamps are the local time of day, as time.localtime gives it here.
            now = time.localtime(painted)
            of_day = now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec + (painted % 1)
            self.figures["seconds from the log's first line to the painted main window"] = of_day - started[-1]
        self.say("main window painted %.2f s after the start" %
                 self.figures["seconds from the process start to the painted main window"])
        window = inst.wait_start_page(self.left())
        inst.shot("start_page", window)
        self.say("start page: the environment check is done, the install button is shown")
        inst.wait_log(r"^startup step environment check done", self.left(), "the start-up steps")
        self.report_startup_steps(inst.startup_steps())
        ticks, scheduler = inst.idle_cpu_percents(5)
        self.figures["CPU while the start page sits idle (% of one core)"] = ticks
        self.figures["CPU while the start page sits idle (% of one core, the scheduler's clock)"] = scheduler
        message = inst.wait_log(r"^version:", self.left(), "the configuration")
        self.say("configuration received: " + message)
        return window

    def report_startup_steps(self, steps):
        """One line of the program's own start-up time line (each step's
        milliseconds after the process start, and since the step before)."""
        parts, previous = [], 0
        for step, ms in steps:
            parts.append("%s %d ms (+%d)" % (step, ms, ms - previous))
            previous = ms
            if step.startswith("first paint"):
                self.figures["milliseconds from the process start to the first paint (the program's clock)"] = ms
        self.say("start-up steps: " + "; ".join(parts))

    def decline_advice(self):
        """Closes a drive advice that stands over the main window."""
        for advice in [w for w in self.windows() if w.size in BOX_SIZES]:
            self.shot("drive_advice", advice)
            self.say("drive advice shown (little free space here); declined with its close button")
            self.click(advice, BOX_CLOSE_BUTTON)
            self.wait_no_window(BOX_SIZES, 10, "the drive advice")

    def press_install(self, window):
        inst = self.installer
        if not self.play:
            self.say("waiting for you: open the custom install, type the folder %s, accept the agreement and "
                     "press the install button" % INSTALL_FOLDER)
        else:
            window = inst.choose_folder(window, INSTALL_FOLDER)
            inst.shot("custom_install_folder", window)
            self.say("install folder %s typed in the custom-install area" % INSTALL_FOLDER)
            inst.accept_agreement(window)
            # The drive advice may come late on a loaded machine and cover the
            # button: a user declines it and presses again.
            for attempt in range(3):
                inst.decline_advice()
                inst.press_install(inst.main_window())
                try:
                    inst.wait_log(r"^multi download start|^_threadDownloadPlayer by ", 15, "the package download")
                    break
                except PlayError:
                    if attempt == 2:
                        raise
            self.say("agreement accepted, install pressed")
        inst.wait_log(r"^multi download start|^_threadDownloadPlayer by ", self.left(), "the package download")
        self.say("download page: the package is being downloaded")

    def watch_download(self):
        inst = self.installer
        if self.play:
            inst.wait_log(r"^wininet progress|^curl progress", self.left(), "the download's progress")
            window = inst.main_window()
            inst.wait_pixels(window, PROGRESS_BAR, is_purple, 40, self.left(), "the download page's progress bar")
            inst.shot("download_page", window)
        inst.wait_log(r"^download finished, success = 1", self.left(), "the package download")
        self.say("package downloaded: %s over %s" % (self.package_size(), self.route()))

    def watch_install(self):
        inst = self.installer
        message = inst.wait_log(r"^install player param: ", self.left(), "the installer's run")
        self.say("signature verified: the package was accepted and run")
        self.say("installer run: " + message.split(": ", 1)[1])
        if self.play:
            inst.wait_log(r"^install progress: [1-9]", self.left(), "the installer's progress")
            inst.shot("install_page", inst.main_window())
        inst.wait_log(r"^install sucess", self.left(), "the installer's result")
        steps = [m.split(": ", 1)[1] for m in inst.log_messages() if m.startswith("install progress: ")]
        self.say("installer reported success after progress %s" % ", ".join(steps))

    def end(self):
        """The emulator's start and the program's orderly end."""
        inst = self.installer
        record = self.finish(self.left)
        self.say("emulator started: %s" % record.strip())
        data = os.path.join(inst.install_path() or "", "data")
        if not os.path.isdir(data) or not os.listdir(data):
            raise PlayError("the emulator's data folder is missing or empty: %s" % data)
        self.say("data folder written: %s" % ", ".join(sorted(os.listdir(data))))
        code = inst.exit_code(self.left())
        self.figures["peak resident size of the process (MiB)"] = inst.peak_rss_kib / 1024.0
        if code != 0:
            raise PlayError("the installer exited with code %d" % code)
        self.say("installer ended with exit code 0")
        return record

    def finish(self, left):
        """After the install: the game pages when the edition brings a game to
        fetch, then the emulator starts by itself, or the finished page's
        button starts it. The emulator stand-in's record, once it is there."""
        inst = self.installer
        end = time.time() + left()
        seen = set()
        while time.time() < end:
            messages = inst.log_messages()
            if "game download" not in seen and any(m.startswith("apkPath:") for m in messages):
                seen.add("game download")
                self.say("game page: downloading the game list's packages")
                if self.play:
                    self.shot_of_passing_page("game_download_page")
            if "game install" not in seen and any(m.startswith("setup resolution ") or
                                                  m.startswith("console tool exitcode") for m in messages):
                seen.add("game install")
                self.say("game page: installing the games with the emulator's console tool")
                if self.play:
                    self.shot_of_passing_page("game_install_page")
            record = inst.emulator_record()
            if record:
                return inst.wait_emulator(left())
            if inst.process.poll() is not None:
                return inst.wait_emulator(5)
            if "finished" not in seen:
                for window in inst.windows():
                    if window.size in MAIN_SIZES and count_pixels(inst.grab(window), FINISHED_BUTTON, is_purple) > 2000:
                        seen.add("finished")
                        inst.shot("finished_page", window)
                        self.say("finished page shown")
                        if self.play:
                            inst.click(window, ((FINISHED_BUTTON[0] + FINISHED_BUTTON[2]) // 2,
                                                (FINISHED_BUTTON[1] + FINISHED_BUTTON[3]) // 2))
                        else:
                            self.say("waiting for you: press the button of the finished page")
            inst.sample_memory()
            time.sleep(0.3)
        raise PlayError("the emulator was not started within the time limit")

    def shot_of_passing_page(self, name):
        """A screenshot of a page the installer may already have left: once
        the emulator has started, the installer ends by itself, and a loaded
        machine can let that happen before the page is caught."""
        inst = self.installer
        try:
            inst.shot(name, inst.main_window())
        except PlayError:
            if inst.process.poll() is None:
                raise
            self.say("%s: the installer had already finished, no screenshot" % name)

    def package_size(self):
        sizes = [m.split(":", 1)[1] for m in self.installer.log_messages() if m.startswith("file size:")]
        return "%s bytes" % sizes[-1] if sizes else "size not in the log"

    def route(self):
        """The download route the log names (the last one tried)."""
        routes = (("_threadDownloadPlayer by ie", "WinINet, primary URL"), ("download by spare", "WinINet, spare URL"),
                  ("download by curl", "libcurl, primary URL"), ("download by curl spare", "libcurl, spare URL"))
        chosen = "route not in the log"
        for message in self.installer.log_messages():
            for line, route in routes:
                if message.startswith(line):
                    chosen = route
        return chosen


class StartupRuns:
    """Starts the program several times up to its start page sitting idle,
    without installing: the start-up steps of each run, their medians, and
    the CPU the idle start page uses once the configuration has arrived."""

    def __init__(self, installer, runs, idle_s, say=print, time_limit_s=120):
        self.installer, self.runs, self.idle_s, self.say = installer, runs, idle_s, say
        self.time_limit_s = time_limit_s

    def run(self):
        step_times, step_costs, idle = {}, {}, []
        order = []
        for number in range(1, self.runs + 1):
            steps, cpu = self.run_once()
            previous = 0
            for step, ms in steps:
                if step not in step_times:
                    order.append(step)
                step_times.setdefault(step, []).append(ms)
                step_costs.setdefault(step, []).append(ms - previous)
                previous = ms
            idle.append(cpu)
            self.say("run %d: %s; idle CPU, pointer over the window %.2f %% (clock ticks) %.3f %% (scheduler), "
                     "pointer away %.2f %% %.3f %%" % ((number, "; ".join("%s %d" % step for step in steps)) + cpu))
        self.say("medians of %d runs (ms after the process start, and the step's own ms):" % self.runs)
        for step in order:
            self.say("  %-58s %6d  %+6d" % (step, median(step_times[step]), median(step_costs[step])))
        for where, first in (("over the window", 0), ("away from it", 2)):
            self.say("idle CPU with the pointer %s, %% of one core, median of %d runs of %d s: %.2f (clock ticks), "
                     "%.3f (scheduler); the scheduler's runs: %s" %
                     (where, self.runs, self.idle_s, median([c[first] for c in idle]),
                      median([c[first + 1] for c in idle]), ", ".join("%.3f" % c[first + 1] for c in idle)))

    def run_once(self):
        inst = self.installer
        log = inst.log_path()
        if log:
            os.remove(log)
        inst.process = None
        inst.start()
        try:
            inst.wait_start_page(self.time_limit_s)
            inst.wait_log(r"^startup step environment check done", self.time_limit_s, "the start-up steps")
            # Idle means after the configuration's fetch too.
            inst.wait_log(r"^version:", self.time_limit_s, "the configuration")
            steps = inst.startup_steps()
            # Under Wine the mouse tracking of a window polls the pointer
            # while it rests over the window: both cases, measured apart.
            window = inst.main_window()
            inst.move_pointer(window.x + LOGO[0], window.y + LOGO[1])
            over = inst.idle_cpu_percents(self.idle_s)
            inst.move_pointer(0, 0)
            # The window learns of the leave at the tracking's next poll and
            # repaints what was hovered: not part of sitting idle.
            time.sleep(2)
            away = inst.idle_cpu_percents(self.idle_s)
            return steps, over + away
        finally:
            inst.stop()


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("exe", help="the installer program (build/<arch>/downloader/app/program/VantorInstaller.exe)")
    parser.add_argument("--edition", default=DEFAULT_EDITION, help="the file name it runs as")
    parser.add_argument("--shots", help="folder for a screenshot of each page")
    parser.add_argument("--time-limit", type=int, default=240, help="seconds the whole road may take")
    parser.add_argument("--user", action="store_true", help="a person clicks; the script only watches")
    parser.add_argument("--pace", type=int, default=400000,
                        help="bytes per second per connection the stand-in serves the packages at (0: full speed)")
    parser.add_argument("--startup-runs", type=int, default=0,
                        help="instead of the road: start the program this many times up to its idle start page "
                             "and print the medians of its start-up steps and idle CPU")
    parser.add_argument("--idle-seconds", type=int, default=10, help="seconds of idle CPU measured per start-up run")
    args = parser.parse_args(argv)

    say = lambda text: print("[demo] " + text, flush=True)
    standin = os.environ.get("VANTOR_STANDIN_URL")
    if not standin:
        print("run inside tools/standin/with-standin.sh", file=sys.stderr)
        return 2
    token = "demo-%d" % os.getpid()
    service = "%s/t/%s" % (standin, token)
    env = {"VANTOR_SERVICE_URL": service, "VANTOR_INSTALLER_STEP_MS": "600"}
    if args.pace:
        standin_post(service, "/settings", {"rate": str(args.pace)})
    installer = None
    try:
        Installer.hide_host_drive(os.environ["WINEPREFIX"])
        installer = Installer(args.exe, args.edition, args.shots, say, env)
        installer.place()
        say("%s as %s, service %s%s" % (args.exe, installer.windows_path(), service,
                                         ", screenshots in " + args.shots if args.shots else ""))
        if args.startup_runs > 0:
            StartupRuns(installer, args.startup_runs, args.idle_seconds, say, args.time_limit).run()
            return 0
        road = SoundRoad(installer, service, say, args.time_limit, play=not args.user)
        road.run()
        for name, value in road.figures.items():
            say("measured: %s: %.2f" % (name, value))
        left = installer.own_processes()
        if left:
            raise PlayError("processes left behind: %s" % left)
        say("done: the install road ran end to end")
        return 0
    except PlayError as error:
        say("FAILED: %s" % error)
        if installer is not None:
            installer.screen_shot("failure")
            tail = installer.log_messages()[-15:]
            if tail:
                say("the log's last lines:\n  " + "\n  ".join(tail))
        return 1
    finally:
        if installer is not None:
            installer.stop()


if __name__ == "__main__":
    sys.exit(main())
