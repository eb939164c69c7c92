"""Shared by the Python drivers that run the steps of one Qt Quick Test file as separate processes
(successive runs of the application) and read the settings file between them with configparser."""
import configparser
import subprocess
import sys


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
