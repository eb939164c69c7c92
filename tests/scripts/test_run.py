"""Checks of scripts/run, run by CTest inside the network sandbox.

The script is started as it runs once inside its sandbox (TESS_RUN_INSIDE=1, so it builds nothing),
with the simulator built beside the tests and a stand-in app that prints its arguments. It passes
the installation's size to the simulator and the remaining arguments to the app, and it leaves no
simulator log behind in the temporary folder.

On a fresh machine (an empty cache folder, no release build, packages that dpkg has never heard
of) it first sets up what the build needs: the script runs whole, from a copy of the scripts in a
folder of its own whose scripts/build stands in for the build, against a stand-in npm registry on
loopback that serves the Font Awesome tarball; with the registry down it names in one line what it
cannot reach and how to get it.

usage: test_run.py SOURCE_ROOT SIMULATOR FONT_AWESOME_TARBALL
"""
import base64
import hashlib
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
SIMULATOR = sys.argv[2] if len(sys.argv) > 2 else ""
FONT_AWESOME = sys.argv[3] if len(sys.argv) > 3 else ""
RUN = os.path.join(ROOT, "scripts", "run")
FA_NAME = "fortawesome-fontawesome-free-5.15.4.tgz"
FA_SHA256 = "6d890608585d48f50f6434a90ed3f581e76d360edb26800dba2f782ef3e77e11"

# Stands in for scripts/build: says what it was asked to build and whether the font tarball was in
# place by then, and "builds" the app as the stand-in app.
FAKE_BUILD = """#!/bin/sh
tarball="$XDG_CACHE_HOME/tessaphon/%s"
if echo "%s  $tarball" | sha256sum --check --status; then state="font tarball in place"; else state="no font tarball"; fi
echo "build: $* ($state)"
dir=${TESS_BUILD_DIR:-build/release}
mkdir -p "$dir"
cp "$(dirname "$0")/fake-app" "$dir/tessaphon"
""" % (FA_NAME, FA_SHA256)

# Prints its arguments, one a line, then ends with code 3 so that the script's own code shows.
FAKE_APP = """#!/bin/sh
for argument in "$@"; do echo "app: $argument"; done
exit 3
"""


def write_script(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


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
        write_script(self.app, FAKE_APP)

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


class Registry(http.server.ThreadingHTTPServer):
    """An npm registry on loopback that knows one package: @fortawesome/fontawesome-free 5.15.4."""

    def __init__(self, tarball):
        super().__init__(("127.0.0.1", 0), RegistryHandler)
        with open(tarball, "rb") as f:
            self.tarball = f.read()
        self.url = "http://127.0.0.1:%d/" % self.server_address[1]
        self.thread = threading.Thread(target=self.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.shutdown()
        self.server_close()
        self.thread.join()


class RegistryHandler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        registry = self.server
        if self.path.endswith(".tgz"):
            body, kind = registry.tarball, "application/octet-stream"
        elif "fontawesome-free" in self.path:
            integrity = "sha512-" + base64.b64encode(hashlib.sha512(registry.tarball).digest()).decode()
            version = {"name": "@fortawesome/fontawesome-free", "version": "5.15.4",
                       "dist": {"tarball": registry.url + "fontawesome-free-5.15.4.tgz",
                                "shasum": hashlib.sha1(registry.tarball).hexdigest(), "integrity": integrity}}
            body = json.dumps({"name": "@fortawesome/fontawesome-free", "dist-tags": {"latest": "5.15.4"},
                               "versions": {"5.15.4": version}}).encode()
            kind = "application/json"
        else:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class FreshMachineTest(unittest.TestCase):
    def setUp(self):
        if interfaces() != ["lo", "veth0", "veth1"]:
            self.skipTest("not inside scripts/netns-run: interfaces %s" % interfaces())
        if not os.path.isfile(FONT_AWESOME):
            self.skipTest("no Font Awesome tarball to serve: %r" % FONT_AWESOME)
        self.folder = tempfile.TemporaryDirectory()
        tree = os.path.join(self.folder.name, "tree")
        scripts = os.path.join(tree, "scripts")
        os.makedirs(scripts)
        for name in ("run", "bootstrap", "netns-run"):
            shutil.copy2(os.path.join(ROOT, "scripts", name), scripts)
        for name, text in (("build", FAKE_BUILD), ("fake-app", FAKE_APP)):
            write_script(os.path.join(scripts, name), text)
        with open(os.path.join(tree, "CMakeLists.txt"), "w") as f:
            f.write("add_executable(tessaphon app/main.cpp)\n")
        self.run_path = os.path.join(scripts, "run")
        self.cache = os.path.join(self.folder.name, "cache")
        self.build_dir = os.path.join(self.folder.name, "release")
        os.mkdir(self.cache)
        self.registry = Registry(FONT_AWESOME)

    def tearDown(self):
        self.registry.stop()
        self.folder.cleanup()

    def run_script(self, registry_url, **environment):
        env = dict(os.environ, **environment, XDG_CACHE_HOME=self.cache, TESS_BUILD_DIR=self.build_dir,
                   npm_config_registry=registry_url, npm_config_cache=os.path.join(self.folder.name, "npm"),
                   npm_config_fetch_retries="0", npm_config_update_notifier="false", npm_config_audit="false")
        for name in ("TESS_RUN_INSIDE", "TESS_RUN_APP", "TESS_RUN_SIMULATOR"):
            env.pop(name, None)
        return subprocess.run([self.run_path, "--no-sim", "--", "--no-shadow"], env=env, capture_output=True,
                              text=True, timeout=600)

    def test_sets_up_then_builds_then_runs(self):
        result = self.run_script(self.registry.url)
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            "bootstrap: fetching @fortawesome/fontawesome-free@5.15.4",
            "build: release tessaphon (font tarball in place)",
            "app: --no-shadow",
        ])
        with open(os.path.join(self.cache, "tessaphon", FA_NAME), "rb") as f:
            self.assertEqual(hashlib.sha256(f.read()).hexdigest(), FA_SHA256)
        # Set up once: the next run needs no registry.
        self.registry.stop()
        self.registry = Registry(FONT_AWESOME)
        result = self.run_script("http://127.0.0.1:9/")
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertEqual(result.stdout.splitlines(), ["build: release tessaphon (font tarball in place)",
                                                      "app: --no-shadow"])

    def test_installs_the_packages_a_fresh_machine_lacks(self):
        # A machine that has never heard of most packages: dpkg-query knows only cmake and ends with
        # code 1 for the rest, as Debian's does; apt-get and sudo stand in and note what they were asked.
        shims = os.path.join(self.folder.name, "shims")
        os.mkdir(shims)
        asked = os.path.join(self.folder.name, "apt-get.log")
        for name, text in (
                ("dpkg-query", '#!/bin/sh\necho "cmake install ok installed"\n'
                               'echo "dpkg-query: no packages found matching qt6-base-dev" >&2\nexit 1\n'),
                ("apt-get", '#!/bin/sh\necho "$*" >> "%s"\n' % asked),
                ("sudo", '#!/bin/sh\nexec "$@"\n')):
            write_script(os.path.join(shims, name), text)
        result = self.run_script(self.registry.url, PATH=shims + os.pathsep + os.environ["PATH"])
        self.assertEqual(result.returncode, 3, result.stderr)
        lines = result.stdout.splitlines()
        self.assertRegex(lines[0], r"^bootstrap: installing .*\bqt6-base-dev\b")
        self.assertNotIn(" cmake ", lines[0] + " ")
        self.assertEqual(lines[1:], ["bootstrap: fetching @fortawesome/fontawesome-free@5.15.4",
                                     "build: release tessaphon (font tarball in place)", "app: --no-shadow"])
        with open(asked) as f:
            calls = f.read().splitlines()
        self.assertEqual(calls[0], "update -qq")
        self.assertRegex(calls[1], r"^install -y -qq --no-install-recommends .*\bqt6-base-dev\b")

    def test_unreachable_registry_is_named_in_one_line(self):
        result = self.run_script("http://127.0.0.1:9/")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(), ["bootstrap: fetching @fortawesome/fontawesome-free@5.15.4"])
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertRegex(lines[0], r"^bootstrap: cannot get @fortawesome/fontawesome-free@5\.15\.4 from the npm "
                                   r"registry http://127\.0\.0\.1:9/: .*ECONNREFUSED.*; run scripts/bootstrap where "
                                   r"the registry is reachable, or put .*SHA-256 " + FA_SHA256 + r"\) at " +
                         os.path.join(self.cache, "tessaphon", FA_NAME) + "$")
        self.assertFalse(os.path.exists(self.build_dir))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
