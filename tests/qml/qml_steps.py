"""Shared by the Python drivers that run the steps of one Qt Quick Test file as separate processes
(successive runs of the application) and read the settings file between them with configparser."""
import configparser
import json
import os
import subprocess
import sys
from pathlib import Path


def run_step(runner, qml_file, env, test_case, function):
    """Runs one test function of the file in a process of its own; any failure ends the driver."""
    result = subprocess.run([runner, "-input", qml_file, f"{test_case}::{function}"],
                            env=env, capture_output=True, text=True)
    sys.stdout.write(result.stdout + result.stderr)
    if result.returncode != 0:
        sys.exit(f"step {function} failed ({result.returncode})")


def read_settings(path):
    """The INI file QSettings writes, keys in their own case."""
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path)
    return parser


def step_env(home, screen=None):
    """The environment of the steps: the run's home folder, settings under it. `screen` (width, height)
    gives the offscreen platform a screen of that size in place of its default 800 x 600, for steps
    whose windows are larger: windows are kept within their screen."""
    env = dict(os.environ, TESS_QML_HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
    if screen:
        config = os.path.join(home, "offscreen.json")
        with open(config, "w") as out:
            json.dump({"screens": [{"name": "screen", "x": 0, "y": 0, "width": screen[0], "height": screen[1],
                                    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}, out)
        env["QT_QPA_PLATFORM"] = "offscreen:configfile=" + config
    return env


def settings_files(home):
    return sorted(path for path in Path(home).rglob("*.conf") if path.is_file())


def settings_file(home):
    """The one settings file below the home folder; anything else ends the driver."""
    files = settings_files(home)
    if len(files) != 1:
        sys.exit(f"FAIL: expected one settings file, found {[str(f) for f in files]}")
    return files[0]


def write_groups(path, groups):
    """Sets whole groups ({group: {key: value}}) in the settings file, keeping the others."""
    parser = read_settings(path)
    for group, values in groups.items():
        parser[group] = {key: str(value) for key, value in values.items()}
    with open(path, "w") as stream:
        parser.write(stream, space_around_delimiters=False)


def expect(condition, message):
    if not condition:
        sys.exit("FAIL: " + message)
    print("PASS: " + message)
