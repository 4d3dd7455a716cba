#!/usr/bin/python3
"""End-to-end tests of the installer program: the real executable under Wine,
driven like a user with real input (xdotool clicks and keys on the X
display), against the service stand-in and the stand-in product installer,
emulator and console tool. One scenario per run:

  installer_e2e.py --exe VantorInstaller.exe [--shots DIR] [--planted-dll DLL] SCENARIO

Run inside tools/wine-session.sh and tools/standin/with-standin.sh; each
ctest test starts its own of both, so every scenario has a fresh Wine prefix
(registry, install folder, log) and its own stand-in. Exits 0 when the
scenario passed, 1 with the reasons when it did not. A screenshot of every
page and box the scenario passes goes to DIR/<scenario>/.
"""

import argparse
import fnmatch
import json
import os
import shutil
import subprocess
import sys
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "tools", "demo"))
import installer_player as player  # noqa: E402
from installer_player import PlayError  # noqa: E402

SOUND_EDITION = "vantor9_com.vantor.game_123456_789.exe"
# Open ids whose per-openid configuration lists a game the installer fetches
# itself and installs with the console tool (tools/standin/README.md).
APK_EDITION = "vantor9_0_4242401_0.exe"
XAPK_EDITION = "vantor9_0_4242402_0.exe"
# Bytes per second per connection: the download takes a few seconds, long
# enough to see its page and to quit during it.
PACE = "400000"
SLOW_PACE = "60000"
# The developer switch that puts a loose skin folder beside the program
# before the embedded skin; without it such a folder is ignored.
LOOSE_SKIN_SWITCH = "--loose-skin"
# The system DLLs the program imports delay-loaded. Wine prefers its own
# builtin DLLs under these names wherever a DLL of the name lies, unlike
# Windows; planted_files has it look for them as Windows does (native
# first), so that a load that searched the program's folder would find the
# planted one.
DELAY_LOADED_DLL_NAMES = ["bcrypt.dll", "comctl32.dll", "crypt32.dll", "gdiplus.dll", "iphlpapi.dll",
                          "secur32.dll", "wininet.dll", "wldap32.dll"]
NATIVE_FIRST_OVERRIDE = ",".join(name[:-len(".dll")] for name in DELAY_LOADED_DLL_NAMES) + "=n,b"
# The DLLs the program loads while it runs, planted beside it by
# planted_files: those it loads by name and those it imports delay-loaded.
# Not shell32.dll and shcore.dll: Wine takes those from the program's folder
# for the imports resolved at process start.
PLANTED_DLL_NAMES = ["msftedit.dll", "msimg32.dll", "msi.dll", "ntdll.dll"] + DELAY_LOADED_DLL_NAMES
# The game_too_large scenario announces the game's package as this size, or
# as many times 4 GiB more as it takes to exceed the free space of the Wine
# drive by the margin (other programs may free some meanwhile): its size
# modulo 4 GiB (10^7 bytes) always fits.
GAME_ANNOUNCED_ABOVE_4_GIB = (1 << 32) + 10 ** 7
GAME_ROOM_MARGIN = 1 << 34
# The wait of an orderly end: the engine's threads get 1000 ms each, the
# reporter 5000 ms, then a fixed 1000 ms sleep.
ORDERLY_END_S = 20
# From the user's quit to the process's end, with the stand-in answering: the
# threads stop when told, the exit report and the log upload go to the
# stand-in, then the fixed 1000 ms sleep. About 1.5 s on a quiet machine; the
# bound holds on two loaded cores.
QUIT_END_S = 6


# The install folder the road chooses, below drive C as files_below names it.
INSTALL_FOLDER = player.INSTALL_FOLDER.split("\\", 1)[1].lower() + "/"
# Where the program itself writes, below drive C (lower case, '/' separated):
# the install folder (with the data folder), the program's own folder, its
# log and hand-over folders in the roaming application data, the temporary
# folders, and WinINet's own cookie, cache and history stores.
OWN_FOLDERS = (INSTALL_FOLDER, player.PROGRAM_FOLDER + "/", "users/*/appdata/roaming/downloader/",
               "users/*/appdata/roaming/kqdownloader/", "users/*/temp/", "users/*/appdata/local/temp/",
               "windows/temp/", "users/*/appdata/local/microsoft/windows/inetcookies/",
               "users/*/appdata/local/microsoft/windows/inetcache/",
               "users/*/appdata/local/microsoft/windows/temporary internet files/",
               "users/*/appdata/local/microsoft/windows/history/")


def files_below(folder):
    """{path relative to folder, lower case with '/': (size, modification time)} of every file."""
    files = {}
    for parent, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(parent, name)
            try:
                status = os.lstat(path)
            except OSError:
                continue
            files[os.path.relpath(path, folder).replace(os.sep, "/").lower()] = (status.st_size, status.st_mtime_ns)
    return files


def file_stem(path):
    """The file name of a '/' separated path without its last extension:
    empty for ".ico" as for ""."""
    return path.rsplit("/", 1)[-1].rsplit(".", 1)[0]


def in_own_folder(path):
    return any(fnmatch.fnmatchcase(path, folder + "*") for folder in OWN_FOLDERS)


class Failures:
    def __init__(self, say):
        self.items, self.say = [], say

    def check(self, condition, text):
        if not condition:
            self.items.append(text)
            self.say("CHECK FAILED: " + text)
        return condition


class Scenario:
    def __init__(self, exe, shots, name, planted_dll=None):
        self.name = name
        self.planted_dll = planted_dll
        self.say = lambda text: print("[%s] %s" % (name, text), flush=True)
        standin = os.environ.get("VANTOR_STANDIN_URL")
        if not standin:
            raise PlayError("run inside tools/standin/with-standin.sh")
        self.service = "%s/t/e2e-%s-%d" % (standin, name, os.getpid())
        self.exe = exe
        # The stand-in emulator's build (tools/installer_standin), beside the program's in the build folder.
        self.standin_tools = os.environ.get("VANTOR_STANDIN_PACKAGES") or os.path.normpath(
            os.path.join(os.path.dirname(exe), "..", "..", "..", "tools", "installer_standin"))
        self.shots = os.path.join(shots, name) if shots else None
        if self.shots:
            shutil.rmtree(self.shots, ignore_errors=True)
        self.failures = Failures(self.say)
        self.installer = None
        player.Installer.hide_host_drive(os.environ["WINEPREFIX"])

    def settings(self, **values):
        player.standin_post(self.service, "/settings", values)

    def stored(self, path):
        """What the stand-in stored for this scenario's token at `path`."""
        with urllib.request.urlopen(self.service + path, timeout=10) as reply:
            return json.loads(reply.read().decode("utf-8"))

    def reported_events(self):
        """(event key, properties) of every analytics event the stand-in got."""
        events = []
        for batch in self.stored("/analytics/batches"):
            body = json.loads(batch["body"]) if batch.get("body_encoding") == "utf-8" else []
            events.extend((event.get("eventKey"), event.get("properties", {})) for event in body)
        return events

    def journal_paths(self):
        return [entry.get("path", "") for entry in player.standin_journal(self.service)]

    def installer_for(self, edition, env=None):
        all_env = {"VANTOR_SERVICE_URL": self.service, "VANTOR_INSTALLER_STEP_MS": "300"}
        all_env.update(env or {})
        self.installer = player.Installer(self.exe, edition, self.shots, self.say, all_env)
        self.installer.place()
        return self.installer

    def road(self, limit_s=240):
        return player.SoundRoad(self.installer, self.service, self.say, limit_s)

    def install_file(self, name):
        return os.path.join(self.installer.prefix, "drive_c", "VantorRoad", name)

    def read_install_file(self, name):
        path = self.install_file(name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as stream:
            return stream.read().decode("utf-8", "replace")

    def ended_in_order(self, process=None):
        """The program ends by itself within the bounded shutdown and leaves
        no process of the road behind."""
        inst = self.installer
        code = inst.exit_code(ORDERLY_END_S, process)
        time.sleep(0.5)
        left = inst.own_processes()
        self.failures.check(not left, "processes left behind: %s" % left)
        return code

    def road_ended(self, road):
        """The end of a sound road: the emulator started, the program gone
        with exit code 0 and nothing of the road left running."""
        record = road.end()
        time.sleep(0.5)
        left = self.installer.own_processes()
        self.failures.check(not left, "processes left behind: %s" % left)
        for name, value in road.figures.items():
            self.say("measured: %s: %.2f" % (name, value))
        return record

    def logged(self, pattern, timeout_s=15):
        """Whether a log message matching `pattern` appears in time: the log
        is written by its own thread, a moment after the line is made."""
        try:
            self.installer.wait_log(pattern, timeout_s, "the log")
            return True
        except PlayError:
            return False

    def quit_by_box(self, box, button, report_key):
        """Presses the quit box's quit button: the windows leave the screen
        before the report of the quit reaches the stand-in (the stand-in notes
        the windows its display shows as each batch arrives), every thread
        stops when told and the program ends within QUIT_END_S. Returns the
        exit code."""
        inst = self.installer
        shown = {int(window.wid) for window in inst.windows()}
        pressed = inst.click(box, button)
        gone_after = None
        end = pressed + QUIT_END_S
        while time.time() < end and inst.process.poll() is None:
            if gone_after is None and not inst.windows():
                gone_after = time.time() - pressed
                inst.screen_shot("screen_after_the_quit")
            time.sleep(0.05)
        ended_after = time.time() - pressed
        code = inst.exit_code(ORDERLY_END_S)
        self.say("after the quit: windows gone in %s, the program ended in %.2f s with exit code %d" %
                 ("%.2f s" % gone_after if gone_after is not None else "(not seen before the end)",
                  ended_after, code))
        self.failures.check(ended_after < QUIT_END_S, "the program ended %.1f s after the quit (bound %d s)" %
                            (ended_after, QUIT_END_S))
        arrived = [batch for batch in self.stored("/analytics/batches")
                   if batch.get("time", 0) >= pressed and report_key in (batch.get("body") or "")]
        if self.failures.check(bool(arrived), "no report with %s reached the stand-in after the quit" % report_key):
            on_screen = arrived[0].get("viewable_windows")
            self.failures.check(on_screen is not None, "the stand-in could not tell which windows were shown")
            still = sorted(shown & set(on_screen or []))
            self.failures.check(not still, "windows %s were still on the screen when the stand-in received %s, "
                                "%.2f s after the quit" % (still, report_key, arrived[0]["time"] - pressed))
        left = inst.own_processes()
        self.failures.check(not left, "processes left behind: %s" % left)
        # With the stand-in answering, every thread ends when it is told to.
        terminated = [m for m in inst.log_messages() if "did not stop within" in m]
        self.failures.check(not terminated, "threads had to be terminated: %s" % terminated)
        return code

    def no_emulator_started(self):
        self.failures.check(self.read_install_file("hxplayer-started.txt") is None,
                            "the emulator was started: %s" % self.read_install_file("hxplayer-started.txt"))

    def run(self):
        self.settings(rate=PACE)
        getattr(self, "scenario_" + self.name)()
        return self.failures.items

    # -- the scenarios ---------------------------------------------------------

    def scenario_sound(self):
        """The sound road; on the way, the install is refused until the
        agreement is accepted again."""
        inst = self.installer_for(SOUND_EDITION)
        road = self.road()
        window = road.open_start_page()
        # Untick the agreement: the install button turns grey and a press does nothing.
        inst.click(window, ((player.AGREEMENT_BOX[0] + player.AGREEMENT_BOX[2]) // 2,
                            (player.AGREEMENT_BOX[1] + player.AGREEMENT_BOX[3]) // 2))
        self.failures.check(not inst.agreement_ticked(window), "the agreement's box still shows a tick")
        self.failures.check(inst.install_button_pixels() < 500, "the install button stays live without the agreement")
        inst.shot("agreement_not_accepted", window)
        inst.press_install(window)
        time.sleep(3)
        self.failures.check(not any(m.startswith("multi download start") for m in inst.log_messages()),
                            "the download started without the agreement")
        road.press_install(inst.main_window())
        road.watch_download()
        road.watch_install()
        record = self.road_ended(road)
        self.failures.check("package=com.vantor.standin.game|downloadgameid=4242" in record,
                            "the emulator's start arguments name no game: %r" % record)
        paths = self.journal_paths()
        for wanted in ("/kq/tarvelex", "/player_files/openidconfig/123456.data", "/download/release/kqinst9.0.exe"):
            self.failures.check(any(wanted in path for path in paths), "the stand-in saw no request for %s" % wanted)
        self.failures.check(os.path.isfile(self.install_file("data/data.ini")), "no data.ini in the data folder")

    def game(self, edition, package, file_name, size, resolution):
        inst = self.installer_for(edition)
        road = self.road()
        road.press_install(road.open_start_page())
        road.watch_download()
        road.watch_install()
        record = self.road_ended(road)
        self.failures.check(record.strip().endswith(" package=" + package),
                            "the emulator was not started with package=%s: %r" % (package, record))
        commands = (self.read_install_file("hxconsole-commands.txt") or "").splitlines()
        install = '"%s" installapk --index 0 --filename "%s" --wait --hide' % (
            "C:\\VantorRoad\\hxconsole.exe", "C:\\VantorRoad\\" + file_name)
        self.failures.check(install in commands, "no console-tool command %r in %r" % (install, commands))
        modify = [c for c in commands if " modify " in c]
        if resolution:
            self.failures.check(modify == ['"C:\\VantorRoad\\hxconsole.exe" modify --index 0 --resolution ' +
                                           resolution], "the resolution was not set once: %r" % modify)
        else:
            self.failures.check(not modify, "a resolution was set without one in the game list: %r" % modify)
        package_file = self.install_file(file_name)
        self.failures.check(os.path.isfile(package_file) and os.path.getsize(package_file) == size,
                            "the game package %s is missing or not %d bytes" % (file_name, size))
        self.failures.check(not os.path.exists(package_file + ".tmp"), "the download target was left behind")

    def scenario_game_apk(self):
        self.game(APK_EDITION, "com.vantor.standin.apk", "Standin Apk.apk", (1 << 20) + 4096, "1280x720")

    def scenario_game_xapk(self):
        self.game(XAPK_EDITION, "com.vantor.standin.xapk", "Standin Xapk \u6d4b\u8bd5.xapk", (3 << 19) + 333, "")

    def scenario_game_too_large(self):
        """The game list's package is announced (on its HEAD) above 4 GiB and
        above what the drive of the install folder has free, though the size
        modulo 4 GiB would fit: the installer refuses it for want of room, so
        nothing of it is fetched or installed, and starts the emulator without
        a game."""
        free = shutil.disk_usage(os.environ["WINEPREFIX"]).free
        announced = GAME_ANNOUNCED_ABOVE_4_GIB
        while announced <= free + GAME_ROOM_MARGIN:
            announced += 1 << 32
        self.say("%d bytes free on the Wine drive; the game is announced as %d bytes" % (free, announced))
        self.failures.check(announced % (1 << 32) < free,
                            "the announced size modulo 4 GiB does not fit: the row would not show a wrapping check")
        self.settings(rate=PACE, **{"game-announce": str(announced)})
        # The console tool's resolution command, which follows the downloads,
        # waits for its release: the page shows the refusal meanwhile.
        inst = self.installer_for(APK_EDITION, {"VANTOR_HXCONSOLE_FAULT": "hang:modify"})
        road = self.road()
        road.press_install(road.open_start_page())
        road.watch_download()
        road.watch_install()
        try:
            message = inst.wait_log(r"^game download failed: |^apkPath:", road.left(), "the game's download")
            if self.failures.check(message == "game download failed: Standin Apk",
                                   "the game's download was not refused: %s" % message):
                inst.shot("game_refused_for_want_of_room", inst.main_window())
        finally:
            with open(self.install_file("hxconsole-release"), "w", encoding="ascii"):
                pass
        record = self.road_ended(road)
        self.failures.check(self.logged(r"^no room for Standin Apk: %d bytes$" % announced),
                            "the log does not name the want of room for the announced size")
        self.failures.check("package=" not in record, "the emulator was started with a game: %r" % record)
        commands = (self.read_install_file("hxconsole-commands.txt") or "").splitlines()
        self.failures.check(not [c for c in commands if " installapk " in c],
                            "the console tool installed a package: %r" % commands)
        package_file = self.install_file("Standin Apk.apk")
        self.failures.check(not os.path.exists(package_file) and not os.path.exists(package_file + ".tmp"),
                            "the game package or its download target is in the install folder")
        asked = [(e.get("method"), e.get("path", "")) for e in player.standin_journal(self.service)
                 if "/standin-apk.apk" in e.get("path", "")]
        self.failures.check([method for method, _ in asked] == ["HEAD"],
                            "the game package was asked for other than by one HEAD: %s" % asked)

    def scenario_routes_fail_retry(self):
        """Every route fails (both URLs answer 404, over WinINet and libcurl):
        the error box; its retry, once the service is sound again, finishes
        the road."""
        self.settings(rate=PACE, package="missing", spare="missing")
        inst = self.installer_for(SOUND_EDITION)
        road = self.road()
        window = road.open_start_page()
        road.press_install(window)
        box = inst.wait_window(((436, 240),), 120, "the download-error box")
        inst.shot("download_error_box", box)
        self.failures.check(self.logged(r"^download finished, success = 0"),
                            "the engine did not report the failed download")
        paths = self.journal_paths()
        self.failures.check(any(p.endswith("/download/missing/kqinst9.0.exe") for p in paths),
                            "the primary URL was not tried")
        self.failures.check(any("/download/missing/kqinst9.0.exe?spare=1" in p for p in paths) or
                            sum("/download/missing/kqinst9.0.exe" in p for p in paths) >= 2,
                            "the spare URL was not tried")
        self.failures.check(inst.process.poll() is None, "the program ended under the error box")
        # The service becomes sound again: the URL the installer holds, which
        # answered 404, now serves the signed package (this stand-in's root is
        # the test's own).
        served = os.path.join(os.environ["VANTOR_STANDIN_ROOT"], "download")
        os.makedirs(os.path.join(served, "missing"), exist_ok=True)
        shutil.copyfile(os.path.join(served, "release", "kqinst9.0.exe"),
                        os.path.join(served, "missing", "kqinst9.0.exe"))
        self.settings(rate=PACE)
        starts = sum(m.startswith("_threadDownloadPlayer by ") for m in inst.log_messages())
        requests = len(self.journal_paths())
        inst.click(box, player.ERROR_BOX_RETRY_BUTTON)
        self.say("retry pressed with the service sound again")
        end = time.time() + 30
        while sum(m.startswith("_threadDownloadPlayer by ") for m in inst.log_messages()) == starts:
            if time.time() > end:
                again = [w for w in inst.windows() if w.size == (436, 240)]
                if again:
                    inst.shot("download_error_box_after_the_retry", again[0])
                raise PlayError("the error box's retry started no download within 30 s (%d new requests to the "
                                "service; the error box is %s)" % (len(self.journal_paths()) - requests,
                                                                   "back" if again else "gone"))
            time.sleep(0.3)
        road.watch_download()
        road.watch_install()
        self.road_ended(road)

    def scenario_installer_error(self):
        """The product installer reports error 1603 (11124): the install-error
        notice; closing it ends the program, without the emulator's start,
        and the package goes."""
        inst = self.installer_for(SOUND_EDITION, {"VANTOR_INSTALLER_FAULT": "error"})
        road = self.road()
        road.press_install(road.open_start_page())
        road.watch_download()
        inst.wait_log(r"^install error 1603", road.left(), "the installer's error")
        inst.wait_window(player.BOX_SIZES, 20, "the install-error notice")
        time.sleep(3)
        # The engine's own failure (the installer's exit code) may add the
        # slow-disk question over the notice; "继续等待" closes it and does
        # nothing else, and the installer's error notice is the box with one button.
        box = None
        for number in range(3):
            top = inst.wait_window(player.BOX_SIZES, 10, "the install-error notice")
            inst.shot("box_after_the_install_error_%d" % number, top)
            if inst.grey_button_pixels(top) < 300:
                box = top
                break
            self.say("a two-button box over the notice; answered with its primary button")
            inst.click(top, inst.primary_button(top))
            end = time.time() + 10
            while any(w.wid == top.wid for w in inst.windows()) and time.time() < end:
                time.sleep(0.2)
            time.sleep(0.5)
        if not self.failures.check(box is not None, "no install-error notice with one button came to the top"):
            return
        self.failures.check(inst.process.poll() is None, "the program ended before the notice was answered")
        inst.click(box, player.BOX_CLOSE_BUTTON)
        code = self.ended_in_order()
        self.say("the program ended with exit code %d" % code)
        self.no_emulator_started()
        self.failures.check(not os.path.exists(self.install_file("kqinst_9.0.0.1.exe")),
                            "the package was kept after the failed install")
        self.failures.check(not any(m.startswith("shell filename") for m in inst.log_messages()),
                            "something was started after the failed install")

    def scenario_quit_during_download(self):
        """The close button during the download: the quit box; its quit ends
        the program in order and the partial package goes."""
        self.settings(rate=SLOW_PACE)
        inst = self.installer_for(SOUND_EDITION)
        road = self.road()
        road.press_install(road.open_start_page())
        inst.wait_log(r"^wininet progress", road.left(), "the download's progress")
        window = inst.main_window()
        inst.shot("download_page", window)
        inst.click(window, player.CLOSE_BUTTON)
        box = inst.wait_window(((436, 240),), 15, "the quit box")
        inst.shot("quit_box", box)
        pressed = time.time()
        code = self.quit_by_box(box, player.QUIT_BOX_QUIT_BUTTON, '"downloader_exit"')
        self.failures.check(code == 0, "exit code %d" % code)
        self.failures.check(not any(m.startswith("download finished, success = 1") for m in inst.log_messages()),
                            "the download ran to its end although the user quit")
        self.failures.check(not any(m.startswith("install player param") for m in inst.log_messages()),
                            "the installer was run although the user quit")
        # The segments stay for a later run to resume; the package itself goes.
        self.failures.check(not os.path.exists(self.install_file("kqinst_9.0.0.1.exe")),
                            "the partial package was kept")
        self.failures.check(any(m.startswith("need delete file:") for m in inst.log_messages()),
                            "the engine was not asked to delete the package")
        # Leaving during the download is reported: the log goes up and the
        # exit event names the download as the reason.
        exits = [properties for key, properties in self.reported_events() if key == "downloader_exit"]
        self.failures.check([p.get("failure_reason") for p in exits] == ["downloading"],
                            "exit reports: %s" % exits)
        puts = sum(slot.get("puts", 0) for slot in self.stored("/uploads"))
        self.failures.check(puts >= 1, "the log was not uploaded")
        if exits:
            self.failures.check(exits[0].get("fail_url", "") != "", "the exit report names no uploaded log")
        cleared = inst.log_times(r"clear end")
        now = time.localtime(pressed)
        pressed_of_day = now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec + (pressed % 1)
        if self.failures.check(bool(cleared), "the engine's shutdown did not end"):
            # The quit handler hides the windows and wakes the reporter; then
            # the message loop ends and the engine is stopped.
            woken = [t for t in inst.log_times(r"event comming") if t >= pressed_of_day] or [pressed_of_day]
            stopped = cleared[-1] - woken[0]
            self.say("the quit was handled %.1f s after the click; the engine's threads and transfers were stopped "
                     "%.2f s later" % (woken[0] - pressed_of_day, stopped))
            # Each engine thread may take 1000 ms before it is terminated; one
            # that wakes on its stop request takes a few milliseconds.
            self.failures.check(stopped < 3.0, "the engine took %.1f s to stop after the quit: a thread waited out "
                                "its time-out" % stopped)
            quit_at = [t for t in inst.log_times(r".") if t >= pressed_of_day - 3]
            lines = [line for line in inst.log_text().splitlines() if line[:2].isdigit()]
            for line in lines[-60:]:
                parts = line.split("\t")
                if len(parts) >= 5 and quit_at:
                    h, m, sec = parts[1].split(":")
                    if int(h) * 3600 + int(m) * 60 + float(sec) >= quit_at[0]:
                        self.say("  around the quit: %s %s %s" % (parts[1], parts[3], parts[4][:120]))
        self.no_emulator_started()

    def scenario_quit_start_page(self):
        """The close button on the start page: the quit box; its "确定" takes
        the windows off the screen at once, reports the cancel and ends the
        program."""
        inst = self.installer_for(SOUND_EDITION)
        window = self.road().open_start_page()
        inst.click(window, player.CLOSE_BUTTON)
        box = inst.wait_window(((436, 220),), 15, "the quit box")
        inst.shot("quit_box_idle", box)
        code = self.quit_by_box(box, player.QUIT_BOX_IDLE_QUIT_BUTTON, '"user_cancel"')
        self.failures.check(code == 0, "exit code %d" % code)
        cancels = [properties for key, properties in self.reported_events() if key == "user_cancel"]
        self.failures.check([p.get("cancel_reason") for p in cancels] == ["normal"], "cancel reports: %s" % cancels)
        self.no_emulator_started()

    def scenario_second_instance(self):
        """A second start while the first runs under another program's
        window: it ends at once, shows nothing, and brings the first to the
        front."""
        inst = self.installer_for(SOUND_EDITION)
        road = self.road()
        window = road.open_start_page()
        cover = subprocess.Popen([player.WINE, "notepad"], cwd=inst.folder, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            covering = inst.wait_window(None, 30, "another program's window", program="notepad.exe")
            subprocess.run(["xdotool", "windowraise", covering.wid], check=True)
            time.sleep(1)
            self.failures.check(inst.is_above(covering, window), "the other program's window did not come over the installer")
            inst.screen_shot("covered_by_another_window")
            second = inst.start()
            code = inst.exit_code(ORDERLY_END_S, second)
            self.failures.check(code == 0, "the second start exited with %d" % code)
            time.sleep(1)
            window = inst.main_window(10)
            self.failures.check(inst.is_above(window, covering), "the first instance's window was not brought to the front")
            inst.screen_shot("brought_to_front")
            self.failures.check(sum(1 for m in inst.log_messages() if m == "It's exist") == 1,
                                "the second start did not find the first")
            self.failures.check(inst.process.poll() is None, "the first instance ended")
        finally:
            cover.kill()
            cover.wait(10)
        # The first goes on: close it through the quit box.
        inst.click(window, player.CLOSE_BUTTON)
        box = inst.wait_window(((436, 220),), 15, "the quit box")
        inst.shot("quit_box_idle", box)
        inst.click(box, player.QUIT_BOX_IDLE_QUIT_BUTTON)
        self.ended_in_order()

    def scenario_emulator_running(self):
        """An emulator runs already: the installer asks to end it before it
        shows the install button; "继续安装" ends it and the road goes on to
        the new emulator's start."""
        inst = self.installer_for(SOUND_EDITION)
        old = os.path.join(inst.prefix, "drive_c", "OldVantor")
        os.makedirs(old, exist_ok=True)
        shutil.copyfile(os.path.join(self.standin_tools, "hxplayer.exe"), os.path.join(old, "hxplayer.exe"))
        env = dict(os.environ, VANTOR_HXPLAYER_LINGER_MS="300000")
        running = subprocess.Popen([player.WINE, "C:\\OldVantor\\hxplayer.exe"], cwd=old, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            end = time.time() + 30
            while not os.path.exists(os.path.join(old, "hxplayer-started.txt")) and time.time() < end:
                time.sleep(0.2)
            road = self.road()
            inst.start()
            inst.main_window(60)
            box = inst.wait_window(player.BOX_SIZES, 60, "the question about the running emulator")
            inst.shot("emulator_running_question", box)
            self.failures.check(inst.install_button_pixels() < 2000, "the install button shows before the answer")
            inst.click(box, inst.primary_button(box))
            window = inst.wait_start_page(30)
            # The engine ends it with "taskkill /F /IM hxplayer.exe /T"; Wine's
            # taskkill refuses /T, so here the attempt is what can be seen.
            self.failures.check(self.logged(r"^hxplayer\.exe running$"),
                                "the running emulator was not named for ending")
            inst.shot("start_page_after_the_emulator_ended", window)
            road.deadline = time.time() + 240
            road.press_install(window)
            road.watch_download()
            road.watch_install()
            road.end()
        finally:
            if running.poll() is None:
                running.kill()

    def scenario_hostile_names(self):
        """A configuration whose version and names climb out of the install
        and data folders and end in a NUL (tools/standin/service/hostile.py):
        the installer refuses them as missing values and walks the road, and
        writes or deletes nothing outside its own folders; the file the
        version names survives."""
        self.settings(rate=PACE, config="hostile-names", openid="hostile-names")
        inst = self.installer_for(SOUND_EDITION)
        drive = os.path.join(inst.prefix, "drive_c")
        victim = os.path.join(drive, "vantor-victim.txt")
        with open(victim, "w", encoding="ascii") as stream:
            stream.write("the hostile version names this file\n")
        before = files_below(drive)
        road = self.road()
        road.press_install(road.open_start_page())
        road.watch_download()
        road.watch_install()
        self.road_ended(road)
        after = files_below(drive)
        touched = sorted(path for path in set(before) | set(after) if before.get(path) != after.get(path))
        outside = [path for path in touched if not in_own_folder(path)]
        self.say("%d files written, changed or deleted below drive C, %d of them outside the program's folders: %s"
                 % (len(touched), len(outside), ", ".join(touched)))
        self.failures.check(not outside, "files written, changed or deleted outside the program's folders: %s"
                            % outside)
        self.failures.check(os.path.isfile(victim) and before.get("vantor-victim.txt") == after.get("vantor-victim.txt"),
                            "the file the hostile version names was deleted or changed")
        self.failures.check(not [path for path in after if path.endswith("pwn.bat")],
                            "a pwn.bat was written: %s" % [path for path in after if path.endswith("pwn.bat")])
        # A refused name is a missing one: nothing is written under an empty
        # name ("data/.ico") in the install folder or its data folder.
        installed = [path for path in after if path.startswith(INSTALL_FOLDER)]
        nameless = [path for path in installed if not file_stem(path)]
        self.failures.check(installed and not nameless,
                            "files whose name is empty or only an extension: %s (of %d files in the install folder)"
                            % (nameless, len(installed)))
        refusals = [m for m in inst.log_messages() if "refused as a file name" in m]
        for member in ("ver", "desktopGameName"):
            self.failures.check(any(m.startswith(member + " refused") for m in refusals),
                                "no refusal of %s in the log: %s" % (member, refusals))
        self.failures.check(os.path.isfile(self.install_file("kqinst_.exe")),
                            "the package is not under the name without version in the install folder")

    def plant_broken_skin(self, folder):
        """A "skin" folder beside the program whose main layout cannot be read."""
        skin = os.path.join(folder, "skin")
        os.makedirs(skin, exist_ok=True)
        with open(os.path.join(skin, "mainframe.xml"), "w", encoding="utf-8") as layout:
            layout.write('<?xml version="1.0" encoding="UTF-8"?>\n<Window size="640,400">\n  <VerticalLayout>\n'
                         '    <Label name="cut" text="a layout cut in the middle')

    def scenario_broken_skin(self):
        """A skin whose main layout cannot be read, which the developer
        switch puts before the embedded one: the error box, then an orderly
        end without a main window."""
        inst = self.installer_for(SOUND_EDITION)
        self.plant_broken_skin(inst.folder)
        inst.start(arguments=[LOOSE_SKIN_SWITCH])
        box = inst.wait_window(None, 60, "the skin's error box", name="SkinUI")
        inst.shot("skin_error_box", box)
        self.failures.check(not any(w.size in player.MAIN_SIZES for w in inst.windows()),
                            "a main window shows beside the error box")
        inst.key("Return")
        code = self.ended_in_order()
        self.say("the program ended with exit code %d" % code)
        self.failures.check(code == 1, "exit code %d: a start that failed for want of a main window ends with 1" % code)
        self.failures.check(any(m.startswith("main window not created") for m in inst.log_messages()),
                            "the log does not tell that the main window could not be made")
        self.failures.check(not any(m.startswith("multi download start") for m in inst.log_messages()),
                            "a download started without a window")
        self.no_emulator_started()

    # -- transfers without end ---------------------------------------------------

    def road_through(self, env=None):
        """The whole road to the emulator's start; returns the installer."""
        inst = self.installer_for(SOUND_EDITION, env)
        road = self.road()
        road.press_install(road.open_start_page())
        road.watch_download()
        road.watch_install()
        self.road_ended(road)
        return inst

    def configuration_without_end(self, mode, most_requests):
        """The configuration's URL answers with a transfer that never ends on
        its own: WinINet and then libcurl give up at their bounds, and the
        installer takes its built-in package URL and finishes the road."""
        inst = self.road_through({"VANTOR_SERVICE_URL": self.service + "/set/config=" + mode})
        self.failures.check(self.logged(r"^error 1$"), "WinINet's failed configuration fetch is not in the log")
        self.failures.check(any(m == "KQCurlDownloader::downloadMemory start" for m in inst.log_messages()),
                            "libcurl was not tried after WinINet")
        paths = self.journal_paths()
        asked = sum("/kq/tarvelex" in p for p in paths)
        times = [e.get("time", 0) for e in player.standin_journal(self.service) if "/kq/tarvelex" in e.get("path", "")]
        self.say("the configuration was asked for %d times" % asked)
        if times:
            self.say("measured: seconds from the first configuration request to the last: %.2f" %
                     (max(times) - min(times)))
        self.failures.check(0 < asked <= most_requests, "%d configuration requests, more than the bounds allow "
                            "(%d)" % (asked, most_requests))
        self.failures.check(any(p.endswith("/set/config=%s/download/release/kqinst9.0.exe" % mode) for p in paths),
                            "the built-in package URL was not downloaded")

    def scenario_config_redirect_loop(self):
        # The first request and ten hops, on each stack.
        self.configuration_without_end("redirect-loop", 2 * 11)

    def scenario_config_endless(self):
        self.configuration_without_end("endless", 2)

    def scenario_package_redirect_loop(self):
        """The package URL of the configuration redirects without end: the
        route gives up after ten hops and the spare URL brings the package."""
        self.settings(rate=PACE, package="redirect-loop")
        inst = self.road_through()
        self.failures.check(self.logged(r"^download by spare$"), "the spare URL was not tried")
        self.failures.check(not any(m == "download by curl" for m in inst.log_messages()),
                            "the spare URL failed too: the libcurl route was taken")
        paths = self.journal_paths()
        looped = sum("/fault/redirect-loop/download/release/kqinst9.0.exe" in p for p in paths)
        self.say("the looping package URL was asked for %d times" % looped)
        self.failures.check(0 < looped <= 11, "%d requests to the looping URL: the redirects were not bounded" %
                            looped)
        self.failures.check(any(p.endswith("/download/release/kqinst9.0.exe?spare=1") for p in paths),
                            "the spare URL was not downloaded")

    def scenario_planted_files(self):
        """A Downloads folder where someone dropped a broken skin folder and
        DLLs under the names of the system DLLs the program loads: the
        installer shows its own skin, walks the sound road, and no planted DLL
        is ever loaded (each leaves a marker beside itself when loaded)."""
        if not self.planted_dll:
            raise PlayError("no planted DLL given (--planted-dll)")
        overrides = ";".join(part for part in (os.environ.get("WINEDLLOVERRIDES"), NATIVE_FIRST_OVERRIDE) if part)
        inst = self.installer_for(SOUND_EDITION, env={"WINEDLLOVERRIDES": overrides})
        self.plant_broken_skin(inst.folder)
        for name in PLANTED_DLL_NAMES:
            shutil.copyfile(self.planted_dll, os.path.join(inst.folder, name))
        road = self.road()
        window = road.open_start_page()
        inst.shot("own_skin_beside_a_planted_one", window)
        road.press_install(window)
        road.watch_download()
        road.watch_install()
        self.road_ended(road)
        loaded = sorted(name for name in PLANTED_DLL_NAMES
                        if os.path.exists(os.path.join(inst.folder, name + ".loaded")))
        self.failures.check(not loaded, "planted DLLs were loaded: %s" % ", ".join(loaded))
        self.failures.check(not any(m.startswith("main window not created") for m in inst.log_messages()),
                            "the planted skin was read")


SCENARIOS = ["sound", "game_apk", "game_xapk", "routes_fail_retry", "installer_error", "quit_during_download",
             "quit_start_page", "second_instance", "emulator_running", "broken_skin", "hostile_names",
             "game_too_large", "config_redirect_loop", "config_endless", "package_redirect_loop", "planted_files"]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True, help="the installer program")
    parser.add_argument("--shots", help="folder for the screenshots (a subfolder per scenario; default "
                        "$VANTOR_SHOT_DIR/e2e, else screenshots/e2e in the program's build folder)")
    parser.add_argument("--planted-dll", help="a DLL that leaves <its path>.loaded when loaded (planted_files)")
    parser.add_argument("scenario", choices=SCENARIOS)
    args = parser.parse_args(argv)
    if not args.shots:
        build = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(args.exe)), "..", "..", ".."))
        args.shots = os.path.join(os.environ.get("VANTOR_SHOT_DIR") or os.path.join(build, "screenshots"), "e2e")
    scenario, failures = None, None
    try:
        scenario = Scenario(args.exe, args.shots, args.scenario, args.planted_dll)
        failures = scenario.run()
    except PlayError as error:
        failures = [str(error)]
        print("[%s] FAILED: %s" % (args.scenario, error), flush=True)
    finally:
        if scenario is not None and scenario.installer is not None:
            inst = scenario.installer
            if failures is None or failures:
                inst.screen_shot("failure")
                inst.keep_log("failure")
                tail = inst.log_messages()[-20:]
                print("[%s] the log's last lines:\n  %s" % (args.scenario, "\n  ".join(tail)), flush=True)
            inst.stop()
    if failures:
        print("[%s] FAILED: %d check(s): %s" % (args.scenario, len(failures), "; ".join(failures)), flush=True)
        return 1
    print("[%s] passed" % args.scenario, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
