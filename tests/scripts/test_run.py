"""Checks of scripts/run, run by CTest inside the network sandbox.

The script is started as it runs once inside its sandbox (TESS_RUN_INSIDE=1, so it builds nothing),
with the simulator built beside the tests and a stand-in app that prints its arguments. It passes
the installation's size to the simulator and the remaining arguments to the app, and it leaves no
simulator log behind in the temporary folder.

usage: test_run.py SOURCE_ROOT SIMULATOR
"""
import os
import socket
import subprocess
import sys
import tempfile
import unittest

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
SIMULATOR = sys.argv[2] if len(sys.argv) > 2 else ""
RUN = os.path.join(ROOT, "scripts", "run")

# Prints its arguments, one a line, then ends with code 3 so that the script's own code shows.
FAKE_APP = """#!/bin/sh
for argument in "$@"; do echo "app: $argument"; done
exit 3
"""


def interfaces():
    return sorted(name for _, name in socket.if_nameindex())


class RunTest(unittest.TestCase):
    def setUp(self):
        if interfaces() != ["lo", "veth0", "veth1"]:
            self.skipTest("not inside scripts/netns-run: interfaces %s" % interfaces())
        self.folder = tempfile.TemporaryDirectory()
        self.tmp = os.path.join(self.folder.name, "tmp")
        os.mkdir(self.tmp)
        self.app = os.path.join(self.folder.name, "app")
        with open(self.app, "w") as f:
            f.write(FAKE_APP)
        os.chmod(self.app, 0o755)

    def tearDown(self):
        self.folder.cleanup()

    def run_script(self, *arguments):
        env = dict(os.environ, TESS_RUN_INSIDE="1", TESS_RUN_APP=self.app, TESS_RUN_SIMULATOR=SIMULATOR,
                   TMPDIR=self.tmp)
        return subprocess.run([RUN, *arguments], env=env, capture_output=True, text=True, timeout=120)

    def test_passes_size_to_simulator_and_the_rest_to_the_app(self):
        cases = [
            (["--gateways", "4", "--transmitters", "64", "--", "--no-shadow", "--gateways", "x"],
             "ready: 4 gateways, 64 transmitters", ["--no-shadow", "--gateways", "x"]),
            (["--transmitters=3", "--renderer=software"], "ready: 2 gateways, 3 transmitters",
             ["--renderer=software"]),
            ([], "ready: 2 gateways, 8 transmitters", []),
        ]
        for arguments, ready, app_arguments in cases:
            with self.subTest(arguments=arguments):
                result = self.run_script(*arguments)
                self.assertEqual(result.returncode, 3, result.stderr)
                lines = result.stdout.splitlines()
                self.assertEqual(lines[0], ready)
                self.assertEqual(lines[1:], ["app: " + a for a in app_arguments])
                self.assertEqual(os.listdir(self.tmp), [])

    def test_simulator_that_does_not_start_leaves_no_log(self):
        result = self.run_script("--gateways", "-1")
        self.assertEqual(result.returncode, 1)
        self.assertIn("the simulator did not get ready", result.stderr)
        self.assertNotIn("app:", result.stdout)
        self.assertEqual(os.listdir(self.tmp), [])

    def test_size_without_simulator_is_refused(self):
        result = self.run_script("--no-sim", "--gateways", "4")
        self.assertEqual(result.returncode, 2)
        self.assertIn("need the simulator", result.stderr)
        self.assertEqual(result.stdout, "")

    def test_without_simulator_runs_only_the_app(self):
        result = self.run_script("--no-sim", "--", "--no-shadow")
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertEqual(result.stdout.splitlines(), ["app: --no-shadow"])
        self.assertEqual(os.listdir(self.tmp), [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
