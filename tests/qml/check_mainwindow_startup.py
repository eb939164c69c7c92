#!/usr/bin/python3
"""Checks what the main window keeps in the group "windowStartupStates", with configparser as an
independent reader.

Usage: check_mainwindow_startup.py TST_QML QML_FILE VERSION

Runs the steps of QML_FILE one process each, as successive runs of the application sharing one home
folder (TESS_QML_HOME, a fresh temporary folder), and reads or prepares the INI file that QSettings
writes there between the steps.
"""
import sys
import tempfile

from qml_steps import expect, read_settings, run_step, settings_file, step_env

GROUP = "windowStartupStates"
ROWS = ["connectedTransmitters", "connectedReceivers", "gateway", "groupControl", "channel", "mivoRssiMonitor",
        "sceneConfig"]


def check_states(path, version):
    parser = read_settings(path)
    expect(parser.has_section(GROUP), f"the group {GROUP} exists")
    group = dict(parser[GROUP])
    expected = {"firstInstance": "false", "quickStart": version}
    expected.update({row: "false" for row in ROWS})
    expect(group == expected, f"after exit the group holds {expected}: {group}")


def main():
    runner, qml_file, version = sys.argv[1], sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory() as home:
        env = step_env(home)

        run_step(runner, qml_file, env, "MainWindowStartup", "test_firstRun")
        path = settings_file(home)
        print(f"settings file: {path.relative_to(home)}")
        check_states(path, version)

        main_window = dict(read_settings(path)["MainWindow"]) if read_settings(path).has_section("MainWindow") else {}
        expect(main_window.get("maximized") == "true", f"the first run left the main window maximised: {main_window}")
        run_step(runner, qml_file, env, "MainWindowStartup", "test_sameVersionRun")
        check_states(path, version)

        parser = read_settings(path)
        parser[GROUP]["quickStart"] = "1.0.0.0"
        # A run that left the main window not maximised.
        parser["MainWindow"]["maximized"] = "false"
        with open(path, "w") as stream:
            parser.write(stream, space_around_delimiters=False)
        run_step(runner, qml_file, env, "MainWindowStartup", "test_otherVersionRun")
        check_states(path, version)


if __name__ == "__main__":
    main()
