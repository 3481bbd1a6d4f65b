"""scripts/launch.sh as a user meets it, with the real program.

Usage: test_launch_script.py LAUNCH_SH RAVELOND   (inside an X11 session without a tray)

A normal launch gives the terminal back once the program is up: the script
returns while the program runs on, and nothing keeps the terminal's streams
open (the output pipes reach their end). What the program says while it starts
still reaches them. A launch that ends by itself, and the smoke test, return
their own status in the foreground.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

LAUNCH = None
PROGRAM = None
# How long a step may take before it counts as hung: only a real hang reaches it.
UNTIL_HUNG = 120
NO_TRAY = "Ravelond: this desktop has no system tray"


def wait_until(condition, what):
    deadline = time.monotonic() + UNTIL_HUNG
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("hung waiting for " + what)
        time.sleep(0.05)


class LaunchScriptTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="ravelond-launch-")
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.environment = dict(os.environ, HOME=os.path.join(self.work, "home"), XDG_RUNTIME_DIR=runtime,
                                TMPDIR=self.work)
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "WAYLAND_DISPLAY"):
            self.environment.pop(name, None)

    def tearDown(self):
        for pid in self.running():
            os.kill(pid, signal.SIGTERM)
        wait_until(lambda: not self.running(), "the program to quit")
        shutil.rmtree(self.work, ignore_errors=True)

    def launch(self, *arguments, environment=None):
        """Runs launch.sh to its end; its output pipes must reach their end too."""
        return subprocess.run([LAUNCH, PROGRAM, *arguments], env=environment or self.environment,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=UNTIL_HUNG)

    def running(self):
        """The program's processes started with this test's private runtime folder."""
        marker = ("XDG_RUNTIME_DIR=" + self.environment["XDG_RUNTIME_DIR"]).encode()
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/environ" % entry, "rb") as stream:
                    if marker not in stream.read().split(b"\0"):
                        continue
                with open("/proc/%s/stat" % entry) as stream:
                    if stream.read().rsplit(")", 1)[1].split()[0] == "Z":
                        continue
                if os.path.realpath("/proc/%s/exe" % entry) == os.path.realpath(PROGRAM):
                    found.append(int(entry))
            except OSError:
                continue
        return found

    def test_the_terminal_comes_back_while_the_program_runs_on(self):
        first = self.launch()
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertIn(NO_TRAY, first.stderr, "what it says while it starts reaches the terminal")
        self.assertNotIn("ALSA", first.stderr)
        self.assertEqual(len(self.running()), 1, "the program runs on after the script returned")

        second = self.launch()
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertEqual(len(self.running()), 1, "a second launch hands over to the running copy")

    def test_a_launch_that_ends_by_itself_returns_its_status(self):
        environment = dict(self.environment)
        environment.pop("DISPLAY", None)
        completed = self.launch(environment=environment)
        self.assertEqual(completed.returncode, 1)
        self.assertIn("Ravelond needs an X11 display", completed.stderr)
        self.assertEqual(self.running(), [])

    def test_the_smoke_test_runs_in_the_foreground(self):
        report = os.path.join(self.work, "report", "smoke.json")
        completed = self.launch("--smoke-test", report)
        self.assertEqual(completed.returncode, 0, completed.stderr)
        self.assertTrue(os.path.exists(report), "the report is written before the script returns")


if __name__ == "__main__":
    LAUNCH, PROGRAM = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
